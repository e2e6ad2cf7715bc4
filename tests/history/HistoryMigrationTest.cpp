#include <gtest/gtest.h>

#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QVariant>

#include "history/HistorySearch.h"
#include "history/SqliteHistory.h"

namespace zarivok::testing {
namespace {

// The schema as the program wrote it at each older version, statement for statement, so that a
// change to a migration step is tried on the files users have, not on what the step now makes.
const char* const kVersion1[] = {
    "CREATE TABLE bots (id INTEGER PRIMARY KEY, account TEXT NOT NULL, server TEXT NOT NULL, "
    "UNIQUE (account, server))",
    "CREATE TABLE lines (id INTEGER PRIMARY KEY, time INTEGER NOT NULL, "
    "bot INTEGER NOT NULL REFERENCES bots (id), channel TEXT NOT NULL, kind TEXT NOT NULL, "
    "user TEXT NOT NULL, user_key TEXT NOT NULL, flags TEXT NOT NULL, text TEXT NOT NULL)",
    "CREATE INDEX lines_by_user ON lines (user_key, time)",
    "CREATE INDEX lines_by_bot ON lines (bot, time)",
    "CREATE INDEX lines_by_time ON lines (time)",
    "PRAGMA user_version = 1",
};
const char* const kVersion2[] = {
    "CREATE VIRTUAL TABLE lines_text USING fts5 (text, content = 'lines', "
    "content_rowid = 'id', tokenize = 'trigram')",
    "CREATE TRIGGER lines_text_removed AFTER DELETE ON lines BEGIN "
    "INSERT INTO lines_text (lines_text, rowid, text) VALUES ('delete', old.id, old.text); END",
    "INSERT INTO lines_text (lines_text) VALUES ('rebuild')",
    "PRAGMA user_version = 2",
};
const char* const kVersion3[] = {
    "CREATE TABLE imported_logs (bot INTEGER NOT NULL REFERENCES bots (id), log TEXT NOT NULL, "
    "lines INTEGER NOT NULL, PRIMARY KEY (bot, log))",
    "PRAGMA user_version = 3",
};
// The rows a bot of that version kept, written as its writer wrote them.
const char* const kOldRows[] = {
    "INSERT INTO bots (account, server) VALUES ('bot1', '127.0.0.1:6112')",
    "INSERT INTO lines (time, bot, channel, kind, user, user_key, flags, text) VALUES "
    "(1700000000000, 1, 'Lobby', 'talk', 'Carol', 'carol', '0010', '<Carol> Hello W\u00d6rld'), "
    "(1700000001000, 1, 'Lobby', 'emote', 'dave', 'dave', '0010', '<dave> waves at ab'), "
    "(1700000002000, 1, 'Lobby', 'flags', 'dave', 'dave', '0012', ''), "
    "(1700000003000, 1, 'Lobby', 'info', '', '', '', 'old news \uA7C0BC')",
};
const char* const kOldIndexed[] = {
    "INSERT INTO lines_text (rowid, text) SELECT id, text FROM lines",
};
// Version 4 as a new file of that version was made: the index reads a folded copy of each text.
const char* const kVersion4[] = {
    "ALTER TABLE lines ADD COLUMN folded TEXT NOT NULL DEFAULT ''",
    "CREATE VIRTUAL TABLE lines_text USING fts5 (folded, content = 'lines', "
    "content_rowid = 'id', tokenize = 'trigram case_sensitive 1')",
    "CREATE TRIGGER lines_text_removed AFTER DELETE ON lines BEGIN "
    "INSERT INTO lines_text (lines_text, rowid, folded) VALUES ('delete', old.id, old.folded); "
    "END",
    "PRAGMA user_version = 4",
};
const char* const kOldFolded[] = {
    "UPDATE lines SET folded = CASE id WHEN 1 THEN '<carol> hello w\u00f6rld' "
    "WHEN 4 THEN 'old news \uA7C1bc' ELSE text END",
    "INSERT INTO lines_text (rowid, folded) SELECT id, folded FROM lines",
};

struct OldSchema {
    const char* name;
    int version;
    std::vector<std::pair<const char* const*, size_t>> statements;
};

// A file written by hand in the old schema, closed again.
void MakeOldFile(const QString& path, const OldSchema& schema) {
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "old");
        db.setDatabaseName(path);
        ASSERT_TRUE(db.open());
        QSqlQuery query(db);
        for (const auto& [statements, count] : schema.statements) {
            for (size_t i = 0; i < count; ++i) {
                ASSERT_TRUE(query.exec(QString::fromUtf8(statements[i])))
                    << statements[i] << ": " << query.lastError().text().toStdString();
            }
        }
    }
    QSqlDatabase::removeDatabase("old");
}

int UserVersion(const QString& path) {
    int version = -1;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "version");
        db.setDatabaseName(path);
        db.setConnectOptions(QStringLiteral("QSQLITE_OPEN_READONLY"));
        if (db.open()) {
            QSqlQuery query(QStringLiteral("PRAGMA user_version"), db);
            if (query.next()) version = query.value(0).toInt();
        }
    }
    QSqlDatabase::removeDatabase("version");
    return version;
}

QByteArray Bytes(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The texts found, one a line.
std::string Find(HistoryDatabase& history, const QString& words) {
    std::vector<FoundLine> found;
    EXPECT_FALSE(history.Search({SearchWords(words), {}, {}, {}, 100}, &found));
    QStringList texts;
    for (const FoundLine& line : found) texts << line.text;
    return texts.join(u'\n').toStdString();
}

TEST(HistoryMigrationTest, AnOldFileIsBroughtUpToDateForWritingAndLeftAloneForSearching) {
    const OldSchema schemas[] = {
        {"version 1", 1, {{kVersion1, std::size(kVersion1)}, {kOldRows, std::size(kOldRows)}}},
        {"version 2",
         2,
         {{kVersion1, std::size(kVersion1)},
          {kVersion2, std::size(kVersion2)},
          {kOldRows, std::size(kOldRows)},
          {kOldIndexed, std::size(kOldIndexed)}}},
        {"version 3",
         3,
         {{kVersion1, std::size(kVersion1)},
          {kVersion2, std::size(kVersion2)},
          {kVersion3, std::size(kVersion3)},
          {kOldRows, std::size(kOldRows)},
          {kOldIndexed, std::size(kOldIndexed)}}},
        {"version 4",
         4,
         {{kVersion1, std::size(kVersion1)},
          {kVersion3, std::size(kVersion3)},
          {kVersion4, std::size(kVersion4)},
          {kOldRows, std::size(kOldRows)},
          {kOldFolded, std::size(kOldFolded)}}},
    };
    const HistoryBot bot{"bot1", "127.0.0.1:6112"};
    for (const OldSchema& schema : schemas) {
        SCOPED_TRACE(schema.name);
        QTemporaryDir folder;
        const QString path = folder.filePath("history.sqlite");
        MakeOldFile(path, schema);
        ASSERT_EQ(UserVersion(path), schema.version);

        // A search says what is wrong and changes nothing: the bot migrates the file.
        const QByteArray before = Bytes(path);
        {
            SqliteHistory searching(path, SqliteHistory::Mode::kSearch);
            const HistoryDatabase::Opened opened = searching.Open();
            EXPECT_TRUE(opened.problem.contains(
                QStringLiteral("its schema (version %1) is older than this program's")
                    .arg(schema.version)))
                << opened.problem.toStdString();
        }
        EXPECT_EQ(Bytes(path), before);
        EXPECT_FALSE(QFile::exists(path + "-wal"));

        SqliteHistory history(path, SqliteHistory::Mode::kWrite);
        ASSERT_EQ(history.Open().problem.toStdString(), "");
        EXPECT_EQ(UserVersion(path), SqliteHistory::kSchemaVersion);
        // The old rows are found by words, parts of words and short words, in any letter case;
        // the flags row, as ever, never.
        const std::pair<const char*, QStringList> cases[] = {
            {"hello", {"<Carol> Hello W\u00d6rld"}},
            {"w\u00f6RL", {"<Carol> Hello W\u00d6rld"}},
            {"wave", {"<dave> waves at ab"}},
            {"AB", {"<dave> waves at ab"}},
            {"news", {"old news \uA7C0BC"}},
            // Folded as Qt folds it, beyond the tables of SQLite's own tokenizer.
            {"\uA7C1bc", {"old news \uA7C0BC"}},
            {"", {"<Carol> Hello W\u00d6rld", "<dave> waves at ab", "old news \uA7C0BC"}},
        };
        for (const auto& [words, expected] : cases) {
            EXPECT_EQ(Find(history, QString::fromUtf8(words)), expected.join(u'\n').toStdString())
                << words;
        }

        // New rows go in beside them, and the lines of a log are noted with theirs.
        ASSERT_FALSE(history.Write(
            bot, {{1700000004000, HistoryKind::kTalk, "Lobby", "erin", "0010", "<erin> fresh"}}));
        ASSERT_FALSE(history.WriteImported(
            bot, {{1600000000000, HistoryKind::kTalk, "Lobby", "erin", "", "<erin> from a log"}},
            "2020-09-13.log", 7));
        qint64 lines = 0;
        EXPECT_FALSE(history.ImportedLines(bot, "2020-09-13.log", &lines));
        EXPECT_EQ(lines, 7);
        EXPECT_EQ(Find(history, "ERIN"), "<erin> from a log\n<erin> fresh");

        // The old rows leave the index when they are deleted.
        EXPECT_EQ(history.DeleteOlder(bot, 1700000004000, 100), 5);
        EXPECT_EQ(Find(history, ""), "<erin> fresh");
        EXPECT_EQ(Find(history, "hello"), "");
        std::optional<SeenLine> seen;
        EXPECT_FALSE(history.Seen("Carol", bot.server, &seen));
        EXPECT_FALSE(seen);
    }
}

}  // namespace
}  // namespace zarivok::testing
