#include "history/SqliteSchema.h"

#include <QSqlQuery>
#include <QVariant>

namespace zarivok {
namespace {

// Each step takes the schema from the version before it to its own; a database is brought up to
// date one step at a time, each in a transaction of its own.
const char* const kVersion1[] = {
    "CREATE TABLE bots (id INTEGER PRIMARY KEY, account TEXT NOT NULL, server TEXT NOT NULL, "
    "UNIQUE (account, server))",
    "CREATE TABLE lines (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, "
    "bot INTEGER NOT NULL REFERENCES bots (id), channel TEXT NOT NULL, kind TEXT NOT NULL, "
    "user TEXT NOT NULL, user_key TEXT NOT NULL, flags TEXT NOT NULL, text TEXT NOT NULL)",
    "CREATE INDEX lines_by_user ON lines (user_key, time)",
    "CREATE INDEX lines_by_bot ON lines (bot, time)",
    "CREATE INDEX lines_by_time ON lines (time)",
};
// The full-text index: every three characters of each line, folded to one letter case. The
// writer adds each transaction's lines to it in one statement (an insert trigger would make FTS5
// write a segment of its own for every line: six times slower).
const char* const kVersion2[] = {
    "CREATE VIRTUAL TABLE lines_text USING fts5 (text, content = 'lines', "
    "content_rowid = 'id', tokenize = 'trigram')",
    "CREATE TRIGGER lines_text_removed AFTER DELETE ON lines BEGIN "
    "INSERT INTO lines_text (lines_text, rowid, text) VALUES ('delete', old.id, old.text); END",
    "INSERT INTO lines_text (lines_text) VALUES ('rebuild')",
};

// Which lines of each bot's day logs were read into the history.
const char* const kVersion3[] = {
    "CREATE TABLE imported_logs (bot INTEGER NOT NULL REFERENCES bots (id), log TEXT NOT NULL, "
    "lines INTEGER NOT NULL, PRIMARY KEY (bot, log))",
};

// The index reads a copy of each text folded as Qt folds letter case. The trigram tokenizer's
// own folding follows older Unicode tables than Qt's (it leaves U+A7C0 and Georgian Mtavruli
// as they are, which Qt folds), so it missed lines the operator's word matches; and it ends a
// text at its first NUL, which the copy replaces.
const char* const kVersion4[] = {
    "ALTER TABLE lines ADD COLUMN folded TEXT NOT NULL DEFAULT ''",
    "DROP TRIGGER lines_text_removed",
    "DROP TABLE lines_text",
};
const char* const kVersion4Index[] = {
    "CREATE VIRTUAL TABLE lines_text USING fts5 (folded, content = 'lines', "
    "content_rowid = 'id', tokenize = 'trigram case_sensitive 1')",
    "CREATE TRIGGER lines_text_removed AFTER DELETE ON lines BEGIN "
    "INSERT INTO lines_text (lines_text, rowid, folded) VALUES ('delete', old.id, old.folded); "
    "END",
    "INSERT INTO lines_text (lines_text) VALUES ('rebuild')",
};

// How the index grows. Each transaction adds a segment to the index, and FTS5 merged segments
// once four of one size were there, rewriting the same entries again and again. Merging at
// sixteen, the most it takes, does it a quarter as often; a large transaction (an import, a
// flood the writer catches up on) keeps its entries in memory up to 16 MiB before it writes a
// segment, instead of 1 MiB. Together about a sixth less of the writer's time; searches read a
// few more segments and measured no slower with a million lines.
const char* const kVersion5[] = {
    "INSERT INTO lines_text (lines_text, rank) VALUES ('automerge', 16)",
    "INSERT INTO lines_text (lines_text, rank) VALUES ('hashsize', 16777216)",
};

bool Run(QSqlQuery& query, const char* const* statements, size_t count) {
    for (size_t i = 0; i < count; ++i) {
        if (!query.exec(QString::fromLatin1(statements[i]))) return false;
    }
    return true;
}

// The folded copy of every row, written before the index that reads it is made.
bool FoldEveryText(QSqlDatabase& db, QString* problem) {
    QSqlQuery rows(db);
    rows.setForwardOnly(true);
    QSqlQuery update(db);
    if (!rows.exec(QStringLiteral("SELECT id, text FROM lines"))) {
        *problem = SqlReason(rows.lastError());
        return false;
    }
    if (!update.prepare(QStringLiteral("UPDATE lines SET folded = ? WHERE id = ?"))) {
        *problem = SqlReason(update.lastError());
        return false;
    }
    while (rows.next()) {
        update.bindValue(0, FoldedText(rows.value(1).toString()));
        update.bindValue(1, rows.value(0));
        if (!update.exec()) {
            *problem = SqlReason(update.lastError());
            return false;
        }
    }
    if (!rows.lastError().isValid()) return true;
    *problem = SqlReason(rows.lastError());
    return false;
}

struct Step {
    const char* const* statements;
    size_t count;
    // Then, when given, the rows' own part of the step and the statements after it.
    bool (*rows)(QSqlDatabase& db, QString* problem) = nullptr;
    const char* const* after = nullptr;
    size_t afterCount = 0;
};
const Step kSteps[] = {
    {kVersion1, std::size(kVersion1)},
    {kVersion2, std::size(kVersion2)},
    {kVersion3, std::size(kVersion3)},
    {kVersion4, std::size(kVersion4), &FoldEveryText, kVersion4Index, std::size(kVersion4Index)},
    {kVersion5, std::size(kVersion5)},
};

}  // namespace

QString FoldedText(const QString& text) {
    QString folded = text.toCaseFolded();
    folded.replace(QChar(u'\0'), QChar::ReplacementCharacter);
    return folded;
}

QString SqlReason(const QSqlError& error) {
    const QString text = error.databaseText().isEmpty() ? error.text() : error.databaseText();
    return text.isEmpty() ? QStringLiteral("unknown error") : text;
}

std::optional<QSqlError> MigrateSqliteSchema(QSqlDatabase& db, int version, QString* problem) {
    QSqlQuery query(db);
    for (; version < kSqliteSchemaVersion; ++version) {
        const Step& step = kSteps[version];
        db.transaction();
        QString failed;
        if (!Run(query, step.statements, step.count) || (step.rows && !step.rows(db, &failed)) ||
            !Run(query, step.after, step.afterCount)) {
            *problem = failed.isEmpty() ? SqlReason(query.lastError()) : failed;
            const QSqlError error = query.lastError();
            db.rollback();
            return error;
        }
        query.exec(QStringLiteral("PRAGMA user_version = %1").arg(version + 1));
        if (!db.commit()) {
            *problem = SqlReason(db.lastError());
            return db.lastError();
        }
    }
    return std::nullopt;
}

}  // namespace zarivok
