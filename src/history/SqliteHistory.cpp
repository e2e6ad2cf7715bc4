/*
 * Keeps a bot fleet's chat history in one SQLite file through Qt SQL's QSQLITE driver, opened
 * read-only for searching or read-write for writing. Open makes the file if needed, connects and
 * brings the schema up to date; in write mode, a file SQLite rejects as corrupt or not a database
 * is renamed aside with its journals and a fresh one is made. A write runs in one transaction: the
 * bot's id is found or added and cached in botIds_, rows go through the one prepared insert_, and
 * the new rows are then copied into the full-text table lines_text. Search narrows rows through
 * that index and then checks every word against the case-folded text, and text columns are read
 * back as blobs so their UTF-8 comes out as it was stored.
 */
#include "history/SqliteHistory.h"

#include <fcntl.h>
#include <unistd.h>

#include <QDateTime>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringBuilder>
#include <QVariant>
#include <algorithm>
#include <atomic>

#include "history/SqliteSchema.h"

namespace zarivok {
namespace {

// SQLite's result codes that say the file is not a database it can read.
constexpr int kSqliteCorrupt = 11;
constexpr int kSqliteNotADatabase = 26;

bool NotADatabase(const QSqlError& error) {
    // nativeErrorCode holds SQLite's extended result code as a string; its low byte is the primary
    // code, so an extended 267 masks to 11 and counts as corrupt.
    const int code = error.nativeErrorCode().toInt() & 0xff;
    return code == kSqliteCorrupt || code == kSqliteNotADatabase;
}

// A piece of a word the trigram index can look up has three characters at least.
bool Indexable(QStringView piece) { return piece.toUcs4().size() >= 3; }

// SQLite hands a text to Qt as UTF-16 with U+FFFE and U+FFFF made U+FFFD (a chat line may hold
// them); its bytes, read as a blob, are the text as it was written.
QString TextOf(const QVariant& utf8) { return QString::fromUtf8(utf8.toByteArray()); }

// A word as an FTS5 phrase: inside double quotes nothing is syntax but a doubled quote.
QString Phrase(const QString& word) {
    // A quote inside the word is doubled, so a"b becomes the phrase "a""b".
    QString inner = word;
    inner.replace(u'"', QStringLiteral("\"\""));
    return u'"' % inner % u'"';
}

// Qt binds a null text as SQL's NULL; a missing user or text is an empty one. Qt hands a text
// to SQLite as UTF-16, and SQLite takes a U+FEFF or U+FFFE at its start for a byte order mark:
// it drops the one and reads the rest backwards after the other. Such a text goes as its UTF-8
// bytes instead, which the statement casts back to text unchanged.
QVariant Text(const QString& text) {
    // An empty string instead of a null one keeps NULL out of the text columns.
    if (text.isNull()) return QStringLiteral("");
    // The QByteArray is bound as a blob; every text placeholder in the insert is wrapped in CAST(?
    // AS TEXT), which turns it back into text.
    if (text.startsWith(QChar(0xFEFF)) || text.startsWith(QChar(0xFFFE))) return text.toUtf8();
    return text;
}

// O_CREAT without O_TRUNC leaves an existing file untouched; a new one is made readable and
// writable by its owner only, before SQLite opens it.
bool MakeOwnFile(const QString& path) {
    const int fd = ::open(QFile::encodeName(path).constData(), O_CREAT | O_WRONLY | O_CLOEXEC,
                          S_IRUSR | S_IWUSR);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

}  // namespace

// The local time to the second, as yyyyMMdd-HHmmss, is appended after ".corrupt-" to the
// database's own path.
QString CorruptName(const QString& path, const QDateTime& when) {
    return path % QStringLiteral(".corrupt-") % when.toString(QStringLiteral("yyyyMMdd-HHmmss"));
}

// Qt registers connections process-wide by name, so each instance takes the next number from a
// shared atomic counter, starting at 0.
SqliteHistory::SqliteHistory(QString path, Mode mode) : path_(std::move(path)), mode_(mode) {
    static std::atomic<int> made{0};
    connectionName_ = QStringLiteral("zarivok-history-%1").arg(made.fetch_add(1));
}

SqliteHistory::~SqliteHistory() { Close(); }

// The prepared insert is dropped and db_ is reset before removeDatabase, because Qt expects no
// query or handle on a connection that is being removed; the cached bot ids belong to the file
// just closed.
void SqliteHistory::Close() {
    insert_.reset();
    botIds_.clear();
    if (db_.isValid()) {
        db_.close();
        db_ = QSqlDatabase();
        QSqlDatabase::removeDatabase(connectionName_);
    }
}

// kNotADatabase is kept apart from kFailed so that Open can move the file aside only in that case.
SqliteHistory::Outcome SqliteHistory::OpenConnection(QString* problem) {
    db_ = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), connectionName_);
    if (!db_.isValid()) {
        *problem = QStringLiteral("Qt's SQLite driver is missing (libqt6sql6-sqlite)");
        return Outcome::kFailed;
    }
    db_.setDatabaseName(path_);
    // A writer holding the lock for a moment is waited for, not reported.
    db_.setConnectOptions(mode_ == Mode::kSearch
                              ? QStringLiteral("QSQLITE_OPEN_READONLY;QSQLITE_BUSY_TIMEOUT=5000")
                              : QStringLiteral("QSQLITE_BUSY_TIMEOUT=5000"));
    // A failure to open is reported the same way; only SQLite's corrupt or not-a-database codes
    // lead to kNotADatabase.
    if (!db_.open()) {
        *problem = SqlReason(db_.lastError());
        return NotADatabase(db_.lastError()) ? Outcome::kNotADatabase : Outcome::kFailed;
    }
    // In write mode WAL lets readers keep going while a write is under way; a negative cache_size
    // is in KiB, so -4096 gives 4 MiB.
    QSqlQuery query(db_);
    // The first statement reads the file's header: here a file that is no database shows.
    const bool ok = mode_ == Mode::kSearch
                        ? query.exec(QStringLiteral("SELECT count(*) FROM sqlite_master"))
                        : query.exec(QStringLiteral("PRAGMA journal_mode = WAL")) &&
                              query.exec(QStringLiteral("PRAGMA synchronous = NORMAL")) &&
                              query.exec(QStringLiteral("PRAGMA cache_size = -4096"));
    if (!ok) {
        *problem = SqlReason(query.lastError());
        return NotADatabase(query.lastError()) ? Outcome::kNotADatabase : Outcome::kFailed;
    }
    return Migrate(problem);
}

SqliteHistory::Outcome SqliteHistory::Migrate(QString* problem) {
    QSqlQuery query(db_);
    if (!query.exec(QStringLiteral("PRAGMA user_version")) || !query.next()) {
        *problem = SqlReason(query.lastError());
        return NotADatabase(query.lastError()) ? Outcome::kNotADatabase : Outcome::kFailed;
    }
    int version = query.value(0).toInt();
    // A newer schema is refused in both modes, since this code cannot know its tables.
    if (version > kSchemaVersion) {
        *problem = QStringLiteral("its schema (version %1) is newer than this program's (%2)")
                       .arg(version)
                       .arg(kSchemaVersion);
        return Outcome::kFailed;
    }
    if (version == kSchemaVersion) return Outcome::kOk;
    // A search connection is read-only and cannot migrate, so an older schema stops it.
    if (mode_ == Mode::kSearch) {
        *problem = QStringLiteral(
                       "its schema (version %1) is older than this program's (%2); "
                       "the bot brings it up to date when it next starts")
                       .arg(version)
                       .arg(kSchemaVersion);
        return Outcome::kFailed;
    }
    // A statement still open would keep the tables a step drops locked.
    query.finish();
    // MigrateSqliteSchema returns the error it hit, if any, and has already written its problem
    // text.
    if (const auto error = MigrateSqliteSchema(db_, version, problem)) {
        return NotADatabase(*error) ? Outcome::kNotADatabase : Outcome::kFailed;
    }
    return Outcome::kOk;
}

// Close comes first, so that opening again starts from a fresh connection and an empty bot cache.
HistoryDatabase::Opened SqliteHistory::Open() {
    Opened opened;
    Close();
    // A missing file in search mode is no history yet, not an error, and nothing is created.
    if (mode_ == Mode::kSearch && !QFileInfo::exists(path_)) {
        opened.absent = true;
        return opened;
    }
    if (mode_ == Mode::kWrite && !QFileInfo::exists(path_) && !MakeOwnFile(path_)) {
        opened.problem = QStringLiteral("%1 cannot be made").arg(path_);
        return opened;
    }
    QString problem;
    Outcome outcome = OpenConnection(&problem);
    // Only the writer moves a bad file aside; a searcher reports it below and leaves it alone.
    if (outcome == Outcome::kNotADatabase && mode_ == Mode::kWrite) {
        Close();
        // Kept byte for byte for whoever wants to look at it, with its journal beside it.
        const QString aside = CorruptName(path_, QDateTime::currentDateTime());
        // If the rename fails, the open stops here and the file stays where it is.
        if (!QFile::rename(path_, aside)) {
            opened.problem = QStringLiteral("%1 is not a database and cannot be moved aside: %2")
                                 .arg(path_, problem);
            return opened;
        }
        // The WAL and shared-memory files are moved when present; a failed rename of either does
        // not stop the open.
        for (const char* journal : {"-wal", "-shm"}) {
            const QString file = path_ + QLatin1String(journal);
            if (QFileInfo::exists(file)) QFile::rename(file, aside + QLatin1String(journal));
        }
        opened.movedAside = aside;
        if (!MakeOwnFile(path_)) {
            opened.problem = QStringLiteral("%1 cannot be made").arg(path_);
            return opened;
        }
        // The retry's outcome is final: a fresh file that still fails is reported below without
        // being moved again.
        outcome = OpenConnection(&problem);
    }
    if (outcome != Outcome::kOk) {
        opened.problem = outcome == Outcome::kNotADatabase
                             ? QStringLiteral("%1 is not a database: %2").arg(path_, problem)
                             : QStringLiteral("%1: %2").arg(path_, problem);
        Close();
        return opened;
    }
    if (mode_ == Mode::kWrite) {
        // insert_ exists only after a successful write-mode open, and WriteWith checks for it
        // before doing anything.
        insert_ = std::make_unique<QSqlQuery>(db_);
        insert_->prepare(QStringLiteral(
            "INSERT INTO lines (time, bot, channel, kind, user, user_key, flags, text, folded) "
            "VALUES (?, ?, CAST(? AS TEXT), ?, CAST(? AS TEXT), CAST(? AS TEXT), "
            "CAST(? AS TEXT), CAST(? AS TEXT), CAST(? AS TEXT))"));
    }
    return opened;
}

// The cache key joins account and server with a newline, as in the header's note on botIds_.
std::optional<qint64> SqliteHistory::BotId(const HistoryBot& bot, QString* problem) {
    const QString key = bot.account % u'\n' % bot.server;
    const auto found = botIds_.constFind(key);
    if (found != botIds_.constEnd()) return *found;
    QSqlQuery query(db_);
    // INSERT OR IGNORE leaves an existing row in place, so the SELECT below finds the id whether
    // or not the bot was just added.
    query.prepare(QStringLiteral("INSERT OR IGNORE INTO bots (account, server) VALUES (?, ?)"));
    query.addBindValue(bot.account);
    query.addBindValue(bot.server);
    if (!query.exec()) {
        *problem = SqlReason(query.lastError());
        return std::nullopt;
    }
    query.prepare(QStringLiteral("SELECT id FROM bots WHERE account = ? AND server = ?"));
    query.addBindValue(bot.account);
    query.addBindValue(bot.server);
    if (!query.exec() || !query.next()) {
        *problem = SqlReason(query.lastError());
        return std::nullopt;
    }
    const qint64 id = query.value(0).toLongLong();
    botIds_.insert(key, id);
    return id;
}

// first holds the id of the first row inserted; a single statement then copies every row from that
// id upward into lines_text. If three rows get ids 41, 42 and 43, first is 41 and the rows with id
// >= 41 are indexed.
bool SqliteHistory::InsertRows(qint64 bot, const std::vector<HistoryRow>& rows, QString* problem) {
    QVariant first;
    for (const HistoryRow& row : rows) {
        insert_->bindValue(0, row.timeMs);
        insert_->bindValue(1, bot);
        insert_->bindValue(2, Text(row.channel));
        insert_->bindValue(3, HistoryKindName(row.kind));
        insert_->bindValue(4, Text(row.user));
        insert_->bindValue(5, Text(HistoryUserKey(row.user)));
        insert_->bindValue(6, Text(row.flags));
        insert_->bindValue(7, Text(row.text));
        insert_->bindValue(8, Text(FoldedText(row.text)));
        if (!insert_->exec()) {
            *problem = SqlReason(insert_->lastError());
            return false;
        }
        if (first.isNull()) first = insert_->lastInsertId();
    }
    // With no rows, first stays null and nothing is indexed.
    if (first.isNull()) return true;
    QSqlQuery index(db_);
    index.prepare(QStringLiteral(
        "INSERT INTO lines_text (rowid, folded) SELECT id, folded FROM lines WHERE id >= ?"));
    index.addBindValue(first);
    if (index.exec()) return true;
    *problem = SqlReason(index.lastError());
    return false;
}

std::optional<QString> SqliteHistory::WriteWith(const HistoryBot& bot,
                                                const std::vector<HistoryRow>& rows,
                                                const QString* log, qint64 lines) {
    // The check on insert_ also covers a search-mode or failed open.
    if (!insert_) return QStringLiteral("the history is not open");
    if (!db_.transaction()) return SqlReason(db_.lastError());
    QString problem;
    const std::optional<qint64> id = BotId(bot, &problem);
    // A failed bot lookup short-circuits, so no row is inserted against an id that does not exist.
    bool ok = id.has_value() && InsertRows(*id, rows, &problem);
    // Only WriteImported passes a log; the number of lines stored here is what ImportedLines reads
    // back.
    if (ok && log) {
        QSqlQuery note(db_);
        note.prepare(QStringLiteral(
            "INSERT OR REPLACE INTO imported_logs (bot, log, lines) VALUES (?, ?, ?)"));
        note.addBindValue(*id);
        note.addBindValue(*log);
        note.addBindValue(lines);
        ok = note.exec();
        if (!ok) problem = SqlReason(note.lastError());
    }
    // A failed commit keeps its own reason; any failure rolls back the bot, the rows, the index
    // copies and the log note together.
    if (ok && db_.commit()) return std::nullopt;
    if (ok) problem = SqlReason(db_.lastError());
    db_.rollback();
    // A bot added in the transaction that failed is gone with it.
    botIds_.clear();
    return problem;
}

std::optional<QString> SqliteHistory::Write(const HistoryBot& bot,
                                            const std::vector<HistoryRow>& rows) {
    return WriteWith(bot, rows, nullptr, 0);
}

std::optional<QString> SqliteHistory::WriteImported(const HistoryBot& bot,
                                                    const std::vector<HistoryRow>& rows,
                                                    const QString& log, qint64 lines) {
    return WriteWith(bot, rows, &log, lines);
}

std::optional<QString> SqliteHistory::ImportedLines(const HistoryBot& bot, const QString& log,
                                                    qint64* lines) {
    *lines = 0;
    if (!db_.isOpen()) return QStringLiteral("the history is not open");
    QSqlQuery query(db_);
    query.prepare(QStringLiteral(
        "SELECT imported_logs.lines FROM imported_logs JOIN bots ON bots.id = imported_logs.bot "
        "WHERE bots.account = ? AND bots.server = ? AND imported_logs.log = ?"));
    query.addBindValue(bot.account);
    query.addBindValue(bot.server);
    query.addBindValue(log);
    if (!query.exec()) return SqlReason(query.lastError());
    if (query.next()) *lines = query.value(0).toLongLong();
    return std::nullopt;
}

std::optional<QString> SqliteHistory::KeptLines(const HistoryBot& bot, qint64 fromMs,
                                                qint64 untilMs,
                                                std::vector<std::pair<qint64, QString>>* lines) {
    // The range is half-open: a line at exactly untilMs is left out. Text comes back as a blob and
    // is decoded by TextOf.
    lines->clear();
    if (!db_.isOpen()) return QStringLiteral("the history is not open");
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT lines.time, CAST(lines.text AS BLOB) FROM lines JOIN bots ON bots.id = lines.bot "
        "WHERE bots.account = ? AND bots.server = ? AND lines.time >= ? AND lines.time < ?"));
    query.addBindValue(bot.account);
    query.addBindValue(bot.server);
    query.addBindValue(fromMs);
    query.addBindValue(untilMs);
    if (!query.exec()) return SqlReason(query.lastError());
    while (query.next()) lines->emplace_back(query.value(0).toLongLong(), TextOf(query.value(1)));
    // An error partway through the rows is told apart from their normal end here.
    if (query.lastError().isValid()) return SqlReason(query.lastError());
    return std::nullopt;
}

std::optional<QString> SqliteHistory::Search(const HistoryQuery& query,
                                             std::vector<FoundLine>* found) {
    found->clear();
    // A history that is not open finds nothing and reports no problem.
    if (!db_.isOpen()) return std::nullopt;
    // The index narrows the rows to those that hold each piece of three characters or more
    // (a NUL, which ends an FTS5 query, cuts a word in pieces); every word is then looked for in
    // the rows it leaves, folded as the index's copy is.
    QStringList phrases;
    QStringList folded;
    // For a word "Hello", "hello" is both looked for and indexed; a word "ab" is still checked on
    // every row but adds no phrase, and if no word yields a phrase the query scans lines without
    // MATCH.
    for (const QString& word : query.words) {
        folded << word.toCaseFolded();
        for (const QStringView piece : QStringView(folded.last()).split(QChar(u'\0'))) {
            if (Indexable(piece)) phrases << piece.toString();
        }
    }
    QString sql = QStringLiteral(
        "SELECT lines.time, CAST(lines.channel AS BLOB), CAST(lines.text AS BLOB), lines.kind, "
        "CAST(lines.user AS BLOB), lines.flags FROM ");
    sql += phrases.isEmpty() ? QStringLiteral("lines WHERE")
                             : QStringLiteral(
                                   "lines_text JOIN lines ON lines.id = "
                                   "lines_text.rowid WHERE lines_text MATCH :match AND");
    // Rows of the flags kind never show in results.
    sql += QStringLiteral(" lines.kind <> 'flags'");
    // The user is compared through HistoryUserKey, the same key stored in user_key at insert.
    if (!query.user.isEmpty()) sql += QStringLiteral(" AND lines.user_key = :user");
    if (query.sinceMs) sql += QStringLiteral(" AND lines.time >= :since");
    if (query.untilMs) sql += QStringLiteral(" AND lines.time < :until");
    // Newest first, with id breaking ties in time, so the limit keeps the latest matches.
    sql += QStringLiteral(" ORDER BY lines.time DESC, lines.id DESC");
    QSqlQuery select(db_);
    select.setForwardOnly(true);
    if (!select.prepare(sql)) return SqlReason(select.lastError());
    if (!phrases.isEmpty()) {
        QStringList quoted;
        for (const QString& phrase : phrases) quoted << Phrase(phrase);
        // Phrases separated by spaces must all match in FTS5; the words foo and a"bc become "foo"
        // "a""bc".
        select.bindValue(QStringLiteral(":match"), quoted.join(u' '));
    }
    if (!query.user.isEmpty())
        select.bindValue(QStringLiteral(":user"), HistoryUserKey(query.user));
    if (query.sinceMs) select.bindValue(QStringLiteral(":since"), *query.sinceMs);
    if (query.untilMs) select.bindValue(QStringLiteral(":until"), *query.untilMs);
    if (!select.exec()) return SqlReason(select.lastError());
    // Only rows that pass the word check count toward the limit; rows that fail it are skipped.
    while (static_cast<int>(found->size()) < query.limit && select.next()) {
        const QString text = TextOf(select.value(2));
        const QString foldedText = text.toCaseFolded();
        // A plain substring test on the folded text also covers short words and pieces cut at a
        // NUL, which the index could not narrow by.
        const bool all = std::all_of(folded.begin(), folded.end(), [&](const QString& word) {
            return foldedText.contains(word);
        });
        if (!all) continue;
        // A kind name the code does not know comes back as kInfo.
        found->push_back({select.value(0).toLongLong(), TextOf(select.value(1)), text,
                          HistoryKindNamed(select.value(3).toString()).value_or(HistoryKind::kInfo),
                          TextOf(select.value(4)), select.value(5).toString()});
    }
    if (select.lastError().isValid()) return SqlReason(select.lastError());
    // Rows were collected newest first; reversing them returns the newest matches oldest first.
    std::reverse(found->begin(), found->end());
    return std::nullopt;
}

// The latest line by this user on the server, from any bot on that server, among talk, emote,
// join, leave and whisper-from; other kinds never count as seen.
std::optional<QString> SqliteHistory::Seen(const QString& user, const QString& server,
                                           std::optional<SeenLine>* seen) {
    seen->reset();
    if (!db_.isOpen()) return std::nullopt;
    QSqlQuery query(db_);
    query.setForwardOnly(true);
    query.prepare(QStringLiteral(
        "SELECT CAST(lines.user AS BLOB), CAST(lines.channel AS BLOB), lines.time FROM lines "
        "JOIN bots ON bots.id = lines.bot "
        "WHERE lines.user_key = ? AND bots.server = ? AND lines.kind IN "
        "('talk', 'emote', 'join', 'leave', 'whisper-from') "
        "ORDER BY lines.time DESC, lines.id DESC LIMIT 1"));
    query.addBindValue(HistoryUserKey(user));
    query.addBindValue(server);
    if (!query.exec()) return SqlReason(query.lastError());
    if (query.next()) {
        *seen =
            SeenLine{TextOf(query.value(0)), TextOf(query.value(1)), query.value(2).toLongLong()};
    }
    return std::nullopt;
}

// Deletes at most batch of this bot's oldest lines before beforeMs and returns how many went, or
// -1 on failure: with batch 1000 and 2500 such lines, a call removes 1000. An unknown bot is added
// by BotId before the delete.
int SqliteHistory::DeleteOlder(const HistoryBot& bot, qint64 beforeMs, int batch) {
    QString problem;
    const std::optional<qint64> id = BotId(bot, &problem);
    if (!id) return -1;
    QSqlQuery query(db_);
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
