/*
 * Keeps the bot's history in a PostgreSQL database named by a libpq URI. Open drops any earlier
 * connection, then Connect reads the address and opens a Qt connection under this object's own
 * name, and Migrate checks the schema or brings it up to date. Each write goes through WriteWith
 * as one transaction: the bot's id (cached in botIds_), the rows through multi-row INSERTs
 * prepared once per row count (cached in inserts_), and for an import the log's line count.
 * Search, Seen, KeptLines and ImportedLines only read. Every failure passes through Failed, which
 * sets outage_ when the error or the connection's state shows the server was lost.
 */
#include "history/PostgresHistory.h"

#include <libpq-fe.h>

#include <QSqlDriver>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringBuilder>
#include <QVariant>
#include <algorithm>
#include <atomic>

namespace zarivok {
namespace {

// Held while a bot makes or migrates the schema: every bot of the fleet takes the same one.
constexpr qint64 kSchemaLock = 0x7a61726976'6f6b01;  // "zarivok", 1
// Rows in one INSERT: a round trip to the server for every row would bound the writer's speed.
constexpr int kRowsPerInsert = 100;
// The parameters each row binds. It must equal the nine '?' of each tuple in InsertSql and the
// size of the values array in InsertRows, since placeholders are bound by index.
constexpr int kColumns = 9;
// Each step takes the schema from the version before it to its own; a database is brought up to
// date in one transaction. The search's index holds every three characters of the case-folded
// copy of each line, so that a LIKE on any part of a word finds it in any letter case.
const char* const kVersion1[] = {
    "CREATE EXTENSION IF NOT EXISTS pg_trgm",
    "CREATE TABLE bots (id bigserial PRIMARY KEY, account text NOT NULL, server text NOT NULL, "
    "UNIQUE (account, server))",
    "CREATE TABLE lines (id bigserial PRIMARY KEY, time bigint NOT NULL, "
    "bot bigint NOT NULL REFERENCES bots (id), channel text NOT NULL, kind text NOT NULL, "
    "\"user\" text NOT NULL, user_key text NOT NULL, flags text NOT NULL, text text NOT NULL, "
    "folded text NOT NULL)",
    "CREATE INDEX lines_by_user ON lines (user_key, time)",
    "CREATE INDEX lines_by_bot ON lines (bot, time)",
    "CREATE INDEX lines_by_time ON lines (time, id)",
    "CREATE INDEX lines_folded ON lines USING gin (folded gin_trgm_ops)",
    "CREATE TABLE imported_logs (bot bigint NOT NULL REFERENCES bots (id), log text NOT NULL, "
    "lines bigint NOT NULL, PRIMARY KEY (bot, log))",
};

// One schema version's statements. Migrate runs kSteps[v] to take version v to v + 1, so kSteps
// must hold an entry for every version below kSchemaVersion.
struct Step {
    const char* const* statements;
    size_t count;
};
const Step kSteps[] = {{kVersion1, std::size(kVersion1)}};

// libpq's messages run over several indented lines, and the driver adds the server's code in
// brackets, empty when the connection failed rather than a statement; the pane and stderr get
// one line, which the sentence around it ends.
QString Reason(const QSqlError& error) {
    // The server's own message is preferred to the driver's wrapper text; simplified() folds
    // libpq's indented lines into one, with single spaces.
    QString text =
        (error.databaseText().isEmpty() ? error.text() : error.databaseText()).simplified();
    // An empty code from a failed connection, as in "Connection refused ()", becomes "Connection
    // refused".
    if (text.endsWith(QLatin1String("()"))) text = text.chopped(2).trimmed();
    while (text.endsWith(u'.')) text.chop(1);
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

// The server's codes for a connection that failed or was ended under the client: class 08, and
// a server shutting down, crashed or starting.
bool OutageCode(const QString& sqlState) {
    return sqlState.startsWith(QLatin1String("08")) || sqlState == QLatin1String("57P01") ||
           sqlState == QLatin1String("57P02") || sqlState == QLatin1String("57P03");
}

// PostgreSQL's text cannot hold U+0000, and the driver sends each value inside the statement's
// text, which a NUL would cut short: the row would fail at every try. A null text is a missing
// one, as SQL's NULL would not do for a NOT NULL column.
QString Storable(const QString& text) {
    // Only a text holding a NUL is copied: "a\0b" is stored as "a", U+FFFD, "b".
    if (text.isNull()) return QStringLiteral("");
    if (!text.contains(QChar(0))) return text;
    QString copy = text;
    copy.replace(QChar(0), QChar(0xfffd));
    return copy;
}

// Stored rows and Search's words are folded the same way, so the LIKE on the folded column matches
// in any letter case.
QString Folded(const QString& text) { return Storable(text).toCaseFolded(); }

// A word inside LIKE's pattern: every character of it stands for itself.
QString LikeLiteral(const QString& word) {
    QString literal;
    literal.reserve(word.size());
    for (const QChar c : word) {
        // The backslash is escaped as well, because Search names it as LIKE's escape character:
        // "5%_x" becomes "5\%\_x".
        if (c == u'\\' || c == u'%' || c == u'_') literal += u'\\';
        literal += c;
    }
    return literal;
}

// For two rows this gives "... VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?),(?, ...)", eighteen placeholders
// bound in order.
QString InsertSql(int rows) {
    QString sql = QStringLiteral(
        "INSERT INTO lines (time, bot, channel, kind, \"user\", user_key, flags, text, folded) "
        "VALUES ");
    for (int i = 0; i < rows; ++i) {
        if (i > 0) sql += u',';
        sql += QLatin1String("(?, ?, ?, ?, ?, ?, ?, ?, ?)");
    }
    return sql;
}

}  // namespace

PostgresHistory::PostgresHistory(QString uri, Mode mode) : uri_(std::move(uri)), mode_(mode) {
    // Qt keeps connections by name for the whole process, and adding one under a name already in
    // use would replace another object's connection, so each object takes the next number.
    static std::atomic<int> made{0};
    connectionName_ = QStringLiteral("zarivok-postgres-%1").arg(made.fetch_add(1));
}

PostgresHistory::~PostgresHistory() { Close(); }

void PostgresHistory::Close() {
    // Ids belong to the database just left; a later Open may reach another one.
    botIds_.clear();
    if (db_.isValid()) {
        // db_ is emptied before removeDatabase, since Qt warns about a connection removed while a
        // QSqlDatabase still refers to it.
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
    // After the driver: the session's prepared statements ended with it, and a query that
    // outlives its driver asks nothing of it (a lost server would only earn a warning).
    inserts_.clear();
}

bool PostgresHistory::ConnectionLost() const {
    // With no driver there is nothing to ask, so the connection counts as lost.
    if (!db_.isValid() || !db_.driver()) return true;
    const QVariant handle = db_.driver()->handle();
    // Qt names the type by the struct that libpq's PGconn stands for.
    if (!handle.isValid() || (qstrcmp(handle.typeName(), "pg_conn*") != 0 &&
                              qstrcmp(handle.typeName(), "PGconn*") != 0)) {
        return true;
    }
    // PQstatus reports CONNECTION_BAD once libpq's socket to the server has failed, even when the
    // error's code said nothing of it.
    const PGconn* connection = *static_cast<PGconn* const*>(handle.constData());
    return !connection || PQstatus(connection) == CONNECTION_BAD;
}

QString PostgresHistory::Failed(const QSqlError& error) {
    // outage_ is only set here; Open and WriteWith clear it as they begin.
    if (OutageCode(error.nativeErrorCode()) || ConnectionLost()) outage_ = true;
    return Reason(error);
}

bool PostgresHistory::Connect(QString* problem) {
    address_ = PostgresAddress::Read(uri_, problem);
    if (!address_) return false;
    // An invalid connection comes back when the QPSQL plugin cannot be loaded.
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName_);
    if (!db_.isValid()) {
        *problem = QStringLiteral("Qt's PostgreSQL driver is missing (libqt6sql6-psql)");
        return false;
    }
    address_->Configure(db_);
    if (!db_.open()) {
        *problem = Reason(db_.lastError());
        // The ping tells a server that is down or cut off from one that turned this bot away, so
        // the caller can wait and retry instead of giving up.
        outage_ = address_->Unreachable();
        return false;
    }
    // libpq prints the server's notices on stderr, the headless bot's status texts.
    QSqlQuery quiet(db_);
    if (!quiet.exec(QStringLiteral("SET client_min_messages = warning"))) {
        *problem = Failed(quiet.lastError());
        return false;
    }
    return true;
}

// Returns the schema's version, 0 when none exists and the mode only searches. In write mode
// everything runs in one transaction holding an advisory lock, so bots starting together do not
// both create the tables; the lock ends with the commit or rollback.
std::optional<int> PostgresHistory::Migrate(QString* problem) {
    QSqlQuery query(db_);
    const auto fail = [&](const QSqlError& error) -> std::optional<int> {
        *problem = Failed(error);
        if (mode_ == Mode::kWrite) db_.rollback();
        return std::nullopt;
    };
    if (mode_ == Mode::kWrite) {
        if (!db_.transaction()) return fail(db_.lastError());
        query.prepare(QStringLiteral("SELECT pg_advisory_xact_lock(?)"));
        query.addBindValue(kSchemaLock);
        if (!query.exec()) return fail(query.lastError());
    }
    // to_regclass yields NULL for a missing table, where selecting from it would fail the
    // statement and the transaction.
    if (!query.exec(QStringLiteral("SELECT to_regclass('history_schema') IS NOT NULL")) ||
        !query.next()) {
        return fail(query.lastError());
    }
    const bool made = query.value(0).toBool();
    int version = 0;
    if (made) {
        // coalesce makes an empty history_schema read as version 0.
        if (!query.exec(QStringLiteral("SELECT coalesce(max(version), 0) FROM history_schema")) ||
            !query.next()) {
            return fail(query.lastError());
        }
        version = query.value(0).toInt();
    }
    if (version > kSchemaVersion) {
        *problem = QStringLiteral("its schema (version %1) is newer than this program's (%2)")
                       .arg(version)
                       .arg(kSchemaVersion);
        if (mode_ == Mode::kWrite) db_.rollback();
        return std::nullopt;
    }
    if (mode_ == Mode::kSearch) {
        // A search refuses an older schema it may not understand; a missing one (0) is returned so
        // that Open reports the history absent.
        if (version != 0 && version < kSchemaVersion) {
            *problem = QStringLiteral(
                           "its schema (version %1) is older than this program's (%2); "
                           "the bot brings it up to date when it next starts")
                           .arg(version)
                           .arg(kSchemaVersion);
            return std::nullopt;
        }
        return version;
    }
    if (version < kSchemaVersion) {
        // A history_schema that exists but is empty reads as version 0 and so takes every step.
        // From 0 to 1, the statements of kSteps[0], that is kVersion1, run in order.
        if (!made &&
            !query.exec(QStringLiteral("CREATE TABLE history_schema (version integer NOT NULL)"))) {
            return fail(query.lastError());
        }
        for (int step = version; step < kSchemaVersion; ++step) {
            for (size_t i = 0; i < kSteps[step].count; ++i) {
                if (!query.exec(QString::fromLatin1(kSteps[step].statements[i]))) {
                    return fail(query.lastError());
                }
            }
        }
        // Delete then insert leaves exactly one row, holding kSchemaVersion.
        if (!query.exec(QStringLiteral("DELETE FROM history_schema"))) {
            return fail(query.lastError());
        }
        query.prepare(QStringLiteral("INSERT INTO history_schema (version) VALUES (?)"));
        query.addBindValue(kSchemaVersion);
        if (!query.exec()) return fail(query.lastError());
    }
    // Reached also when already up to date: the commit ends the transaction and frees the lock.
    if (!db_.commit()) return fail(db_.lastError());
    return kSchemaVersion;
}

HistoryDatabase::Opened PostgresHistory::Open() {
    Opened opened;
    // A reopen starts from no connection at all, and every failure below closes again, so an open
    // db_ always has a usable schema.
    Close();
    outage_ = false;
    QString problem;
    std::optional<int> version;
    if (Connect(&problem)) version = Migrate(&problem);
    if (!version) {
        opened.problem = problem;
        Close();
        return opened;
    }
    // Only search mode returns 0; write mode has created the schema or failed.
    if (*version == 0) {
        opened.absent = true;
        Close();
        return opened;
    }
    return opened;
}

// The cache key joins account and server with '\n'. The insert with ON CONFLICT DO NOTHING
// followed by a SELECT gets the id whether this bot or another made the row first.
std::optional<qint64> PostgresHistory::BotId(const HistoryBot& bot, QSqlQuery& query,
                                             QString* problem) {
    const QString account = Storable(bot.account);
    const QString server = Storable(bot.server);
    const QString key = account % u'\n' % server;
    const auto found = botIds_.constFind(key);
    if (found != botIds_.constEnd()) return *found;
    query.prepare(
        QStringLiteral("INSERT INTO bots (account, server) VALUES (?, ?) ON CONFLICT DO NOTHING"));
    query.addBindValue(account);
    query.addBindValue(server);
    if (!query.exec()) {
        *problem = Failed(query.lastError());
        return std::nullopt;
    }
    query.prepare(QStringLiteral("SELECT id FROM bots WHERE account = ? AND server = ?"));
    query.addBindValue(account);
    query.addBindValue(server);
    if (!query.exec() || !query.next()) {
        *problem = Failed(query.lastError());
        return std::nullopt;
    }
    const qint64 id = query.value(0).toLongLong();
    botIds_.insert(key, id);
    return id;
}

bool PostgresHistory::InsertRows(qint64 bot, const std::vector<HistoryRow>& rows,
                                 QString* problem) {
    // Rows go in chunks of at most kRowsPerInsert: 250 rows make inserts of 100, 100 and 50, and
    // each row count has its prepared statement reused across calls.
    for (size_t at = 0; at < rows.size(); at += kRowsPerInsert) {
        const int count = static_cast<int>(std::min<size_t>(kRowsPerInsert, rows.size() - at));
        std::unique_ptr<QSqlQuery>& prepared = inserts_[count];
        if (!prepared) {
            prepared = std::make_unique<QSqlQuery>(db_);
            if (!prepared->prepare(InsertSql(count))) {
                *problem = Failed(prepared->lastError());
                return false;
            }
        }
        QSqlQuery& insert = *prepared;
        for (int i = 0; i < count; ++i) {
            const HistoryRow& row = rows[at + static_cast<size_t>(i)];
            // In the order of InsertSql's column list; row i's column c goes to placeholder i *
            // kColumns + c, so row 1's time is placeholder 9.
            const QVariant values[kColumns] = {
                row.timeMs,
                bot,
                Storable(row.channel),
                QString(HistoryKindName(row.kind)),
                Storable(row.user),
                Storable(HistoryUserKey(row.user)),
                Storable(row.flags),
                Storable(row.text),
                Folded(row.text),
            };
            for (int column = 0; column < kColumns; ++column) {
                insert.bindValue(i * kColumns + column, values[column]);
            }
        }
        if (!insert.exec()) {
            *problem = Failed(insert.lastError());
            return false;
        }
    }
    return true;
}

// Bot id, rows and the log's note commit together or not at all, so a noted line count always
// matches the rows written with it and a cut-off import can be run again.
std::optional<QString> PostgresHistory::WriteWith(const HistoryBot& bot,
                                                  const std::vector<HistoryRow>& rows,
                                                  const QString* log, qint64 lines) {
    // Cleared so that outage_ speaks of this write only.
    outage_ = false;
    if (!db_.isOpen() || mode_ != Mode::kWrite) return QStringLiteral("the history is not open");
    // Outlives the transaction: the driver frees a prepared statement as the query goes, which
    // fails, with a warning, inside a transaction that failed.
    QSqlQuery query(db_);
    QSqlQuery note(db_);
    if (!db_.transaction()) return Failed(db_.lastError());
    QString problem;
    const std::optional<qint64> id = BotId(bot, query, &problem);
    bool ok = id.has_value() && InsertRows(*id, rows, &problem);
    // Write passes no log, so nothing is noted; an import's later batch replaces the count noted
    // before.
    if (ok && log) {
        note.prepare(
            QStringLiteral("INSERT INTO imported_logs (bot, log, lines) VALUES (?, ?, ?) "
                           "ON CONFLICT (bot, log) DO UPDATE SET lines = EXCLUDED.lines"));
        note.addBindValue(*id);
        note.addBindValue(Storable(*log));
        note.addBindValue(lines);
        ok = note.exec();
        if (!ok) problem = Failed(note.lastError());
    }
    // A failed commit is reported as well; the rollback follows every failure.
    if (ok && db_.commit()) return std::nullopt;
    if (ok) problem = Failed(db_.lastError());
    db_.rollback();
    // A bot added in the transaction that failed is gone with it.
    botIds_.clear();
    return problem;
}

std::optional<QString> PostgresHistory::Write(const HistoryBot& bot,
                                              const std::vector<HistoryRow>& rows) {
    return WriteWith(bot, rows, nullptr, 0);
}

std::optional<QString> PostgresHistory::WriteImported(const HistoryBot& bot,
                                                      const std::vector<HistoryRow>& rows,
                                                      const QString& log, qint64 lines) {
    return WriteWith(bot, rows, &log, lines);
}

std::optional<QString> PostgresHistory::ImportedLines(const HistoryBot& bot, const QString& log,
                                                      qint64* lines) {
    *lines = 0;
    if (!db_.isOpen()) return QStringLiteral("the history is not open");
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT imported_logs.lines FROM imported_logs JOIN bots ON bots.id = imported_logs.bot "
        "WHERE bots.account = ? AND bots.server = ? AND imported_logs.log = ?"));
    query.addBindValue(Storable(bot.account));
    query.addBindValue(Storable(bot.server));
    query.addBindValue(Storable(log));
    if (!query.exec()) return Failed(query.lastError());
    if (query.next()) *lines = query.value(0).toLongLong();
    return std::nullopt;
}

std::optional<QString> PostgresHistory::KeptLines(const HistoryBot& bot, qint64 fromMs,
                                                  qint64 untilMs,
                                                  std::vector<std::pair<qint64, QString>>* lines) {
    lines->clear();
    if (!db_.isOpen()) return QStringLiteral("the history is not open");
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT lines.time, lines.text FROM lines JOIN bots ON bots.id = lines.bot "
        "WHERE bots.account = ? AND bots.server = ? AND lines.time >= ? AND lines.time < ?"));
    query.addBindValue(Storable(bot.account));
    query.addBindValue(Storable(bot.server));
    query.addBindValue(fromMs);
    query.addBindValue(untilMs);
    if (!query.exec()) return Failed(query.lastError());
    while (query.next()) {
        lines->emplace_back(query.value(0).toLongLong(), query.value(1).toString());
    }
    // Rows are fetched as next() goes, so a failure can show only after the loop.
    if (query.lastError().isValid()) return Failed(query.lastError());
    return std::nullopt;
}

// Each word adds one more LIKE, so a line must hold all of them, and kind 'flags' never comes
// back. The bound values must follow the order in which the clauses were appended. The newest
// limit lines are selected and reversed so the oldest comes first; a negative limit selects none,
// and a closed history gives an empty result with no error.
std::optional<QString> PostgresHistory::Search(const HistoryQuery& query,
                                               std::vector<FoundLine>* found) {
    found->clear();
    if (!db_.isOpen()) return std::nullopt;
    QString sql = QStringLiteral(
        "SELECT time, channel, text, kind, \"user\", flags FROM lines WHERE kind <> 'flags'");
    for (qsizetype i = 0; i < query.words.size(); ++i) {
        sql += QLatin1String(" AND folded LIKE '%' || ? || '%' ESCAPE E'\\\\'");
    }
    if (!query.user.isEmpty()) sql += QLatin1String(" AND user_key = ?");
    if (query.sinceMs) sql += QLatin1String(" AND time >= ?");
    if (query.untilMs) sql += QLatin1String(" AND time < ?");
    sql += QLatin1String(" ORDER BY time DESC, id DESC LIMIT ?");
    QSqlQuery select(db_);
    select.setForwardOnly(true);
    if (!select.prepare(sql)) return Failed(select.lastError());
    for (const QString& word : query.words) select.addBindValue(LikeLiteral(Folded(word)));
    if (!query.user.isEmpty()) select.addBindValue(Storable(HistoryUserKey(query.user)));
    if (query.sinceMs) select.addBindValue(*query.sinceMs);
    if (query.untilMs) select.addBindValue(*query.untilMs);
    select.addBindValue(std::max(0, query.limit));
    if (!select.exec()) return Failed(select.lastError());
    while (select.next()) {
        found->push_back(
            {select.value(0).toLongLong(), select.value(1).toString(), select.value(2).toString(),
             HistoryKindNamed(select.value(3).toString()).value_or(HistoryKind::kInfo),
             select.value(4).toString(), select.value(5).toString()});
    }
    if (select.lastError().isValid()) return Failed(select.lastError());
    std::reverse(found->begin(), found->end());
    return std::nullopt;
}

// The latest line the user said, joined or left by, or whispered to, any bot on that server; seen
// stays empty when none exists.
std::optional<QString> PostgresHistory::Seen(const QString& user, const QString& server,
                                             std::optional<SeenLine>* seen) {
    seen->reset();
    if (!db_.isOpen()) return std::nullopt;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(
        QStringLiteral("SELECT lines.\"user\", lines.channel, lines.time FROM lines "
                       "JOIN bots ON bots.id = lines.bot "
                       "WHERE lines.user_key = ? AND bots.server = ? AND lines.kind IN "
                       "('talk', 'emote', 'join', 'leave', 'whisper-from') "
                       "ORDER BY lines.time DESC, lines.id DESC LIMIT 1"));
    query.addBindValue(Storable(HistoryUserKey(user)));
    query.addBindValue(Storable(server));
    if (!query.exec()) return Failed(query.lastError());
    if (query.next()) {
        *seen = SeenLine{query.value(0).toString(), query.value(1).toString(),
                         query.value(2).toLongLong()};
    }
    return std::nullopt;
}

// Deletes at most batch of the bot's oldest rows before beforeMs and returns how many went, or -1
// on failure; the subquery is needed because PostgreSQL's DELETE takes no LIMIT.
int PostgresHistory::DeleteOlder(const HistoryBot& bot, qint64 beforeMs, int batch) {
    QString problem;
    QSqlQuery query(db_);
    const std::optional<qint64> id = BotId(bot, query, &problem);
    if (!id) return -1;
    query.prepare(
        QStringLiteral("DELETE FROM lines WHERE id IN "
                       "(SELECT id FROM lines WHERE bot = ? AND time < ? ORDER BY time LIMIT ?)"));
    query.addBindValue(*id);
    query.addBindValue(beforeMs);
    query.addBindValue(batch);
    if (!query.exec()) return -1;
    return query.numRowsAffected();
}

}  // namespace zarivok
