/*
 * Tests the chat history store from both ends: a fixture runs a bot against a fake chat gateway
 * with a SQLite history keeper, drives lines through it, and then reads the file back over a
 * separate Qt SQL connection. Other suites run the parts without a bot: the row buffer, the span
 * wording, and searches over files written by a write-mode SqliteHistory and read by a search-mode
 * one. They also cover the colour runs of found lines, the search form, case folding as Qt does
 * it, the handling of a file that is no database, and the program's --search command line. Before
 * a test reads the file it stops the writer it started, so that the rows it checks are all in the
 * file.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <cctype>
#include <cstdio>

#include "bot/Bot.h"
#include "history/HistoryBatch.h"
#include "history/HistoryKeeper.h"
#include "history/HistorySearch.h"
#include "history/SqliteHistory.h"
#include "support/BotHarness.h"
#include "support/ChatGateway.h"
#include "support/Exchange.h"

namespace zarivok::testing {
namespace {

using Gw = ChatGateway;

// Gives only the permission bits, or 0 when stat fails, so a missing file fails a check against
// 0600 instead of passing by accident.
mode_t ModeOf(const QString& path) {
    struct stat status {};
    return ::stat(QFile::encodeName(path).constData(), &status) == 0 ? status.st_mode & 0777 : 0;
}

// Every row of the file, oldest first, as "kind|user|flags|channel|text", read the way any tool
// would read it.
QStringList Rows(const QString& path) {
    // A query error goes into the list as a row of its own, so a failed comparison prints SQLite's
    // message.
    QStringList rows;
    {
        // The database handle lives in this inner scope so that it is destroyed before
        // removeDatabase drops the named connection "rows".
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "rows");
        db.setDatabaseName(path);
        if (db.open()) {
            // Ordering by id after time keeps rows that share a millisecond in the order they were
            // inserted.
            QSqlQuery query(QStringLiteral("SELECT kind, user, flags, channel, text FROM lines "
                                           "ORDER BY time, id"),
                            db);
            if (query.lastError().isValid()) rows << query.lastError().text();
            while (query.next()) {
                QStringList fields;
                // An info row with no user or flags reads as "info|||Lobby|news".
                for (int i = 0; i < 5; ++i) fields << query.value(i).toString();
                rows << fields.join(u'|');
            }
        }
    }
    QSqlDatabase::removeDatabase("rows");
    return rows;
}

// The gateway is declared before the harness, so it exists when the constructor passes its port
// into the config, and it outlives the harness.
class HistoryTest : public ::testing::Test {
  protected:
    HistoryTest() {
        // Only alice is a listed user, so her commands are obeyed while mallory's get no answer.
        harness.WriteFile("Users.txt", "alice\r\n");
        // Notices off: joins and leaves are kept all the same.
        harness.WriteConfig(gateway.Port(), {{"Options/Enable Notifications", "0"}});
    }

    QString File() const { return harness.Path("history.sqlite"); }

    // Tests that need a file filled beforehand, or a second argument to Start, call the keeper
    // themselves.
    void Start() {
        harness.bot().Keeper().Start(
            std::make_unique<SqliteHistory>(File(), SqliteHistory::Mode::kWrite));
    }

    // Whether the bot said a line that begins with head, then (when given) a whole number and
    // one of the tails.
    bool Said(const QByteArray& head, const QByteArrayList& tails = {}) {
        // Each poll splits everything received so far on '\n' alone, so a match keeps its trailing
        // "\r". With no tails the line must equal head exactly; otherwise at least one digit must
        // follow head and the rest must be one of the tails. For example, the rest "3 seconds
        // ago.\r" has one digit, and " seconds ago.\r" is a tail.
        return Gw::WaitUntil([&] {
            for (const QByteArray& line : gateway.Received().split('\n')) {
                if (!line.startsWith(head)) continue;
                if (tails.isEmpty()) return line.size() == head.size();
                QByteArray rest = line.mid(head.size());
                qsizetype digits = 0;
                // Casting to unsigned char keeps std::isdigit defined for UTF-8 bytes above 0x7f.
                while (digits < rest.size() &&
                       std::isdigit(static_cast<unsigned char>(rest[digits])))
                    ++digits;
                if (digits > 0 && tails.contains(rest.mid(digits))) return true;
            }
            return false;
        });
    }

    Gw gateway;
    BotHarness harness;
};

TEST_F(HistoryTest, KeepsEveryLineAsThePaneShowsItInArrivalOrder) {
    // The keeper starts before logon, so the logon's own lines are kept as well.
    Start();
    ASSERT_TRUE(harness.LogIn());
    Exchange(
        gateway,
        {Gw::JoinLine("carol", "0010", "CHAT"), Gw::TalkLine("carol", "0010", "hello \xc3\xa4rger"),
         Gw::EmoteLine("carol", "0010", "waves"), Gw::WhisperLine("carol", "0010", "psst"),
         Gw::EventLine(1009, "USER", {"carol", "0012"}), Gw::InfoLine("news"), Gw::ErrorLine("bad"),
         Gw::LeaveLine("carol", "0010"), Gw::TalkLine("alice", "0010", "!say hi all")});
    // The journal exists while the writer runs (closing removes it), with the file's own mode.
    ASSERT_TRUE(Gw::WaitUntil([&] { return QFile::exists(File() + "-wal"); }));
    // The write-ahead journal is created with the same 0600 mode that the main file is checked for
    // below.
    EXPECT_EQ(ModeOf(File() + "-wal"), 0600u);
    // The keeper is stopped and pending events are run before Rows opens the file, so the read
    // comes after the writer's last batch.
    harness.bot().Keeper().Stop();
    QCoreApplication::processEvents();
    const QStringList rows = Rows(File());
    // The last row is the bot's own reply to alice's "!say hi all". The flags row keeps an empty
    // text, and the join and leave rows hold the bot's wording.
    const QStringList expected = {
        "join|carol|0010|Lobby|-- carol has joined the channel using [CHAT].",
        "talk|carol|0010|Lobby|<carol> hello \u00e4rger",
        "emote|carol|0010|Lobby|<carol waves>",
        "whisper-from|carol|0010|Lobby|<From: carol> psst",
        "flags|carol|0012|Lobby|",
        "info|||Lobby|news",
        "error|||Lobby|bad",
        "leave|carol|0010|Lobby|-- carol has left the channel.",
        "talk|alice|0010|Lobby|<alice> !say hi all",
        "own|bot1||Lobby|<bot1> hi all",
    };
    // The logon's lines come before these, the marker's exchange (the master's "?trigger" and
    // its answer) after them.
    EXPECT_TRUE(rows.contains("info|||Lobby|Joined Channel: Lobby"));
    // The expected block is found by its first row and compared as one slice, because logon lines
    // come before it and the marker exchange after it.
    const qsizetype first = rows.indexOf(expected.first());
    ASSERT_GE(first, 0) << rows.join(u'\n').toStdString();
    EXPECT_EQ(rows.mid(first, expected.size()).join(u'\n').toStdString(),
              expected.join(u'\n').toStdString());
    // The text is the pane's own line, time stamp aside, for every row the pane shows.
    for (const QString& row : expected) {
        const QString kind = row.section(u'|', 0, 0);
        // Join, leave and flags rows are skipped: with notices off the pane shows no join or leave
        // line, and a flags row has no text.
        if (kind == "join" || kind == "leave" || kind == "flags") continue;
        // section(u'|', 4) takes everything from the fifth field on, so a text that holds '|'
        // would still be compared whole.
        EXPECT_TRUE(harness.pane.Text().contains("] " + row.section(u'|', 4) + "\r\n"))
            << row.toStdString();
    }
    EXPECT_EQ(ModeOf(File()), 0600u);
}

TEST_F(HistoryTest, SeenAnswersFromTheRosterOrTheLastLineKept) {
    Start();
    ASSERT_TRUE(harness.LogIn());
    gateway.SendLine(Gw::JoinLine("Carol", "0010", "CHAT"));
    gateway.SendLine(Gw::TalkLine("Carol", "0010", "bye"));
    gateway.SendLine(Gw::LeaveLine("Carol", "0010"));
    // Asked at once: the answer waits for the lines before it to be written.
    gateway.SendLine(Gw::TalkLine("alice", "0010", "!seen cAROL"));
    // The name is asked in a different letter case but answered as it was kept, with "second" or
    // "seconds" after the count.
    EXPECT_TRUE(Said("Carol was last seen in Lobby ", {" second ago.\r", " seconds ago.\r"}));
    gateway.SendLine(Gw::TalkLine("alice", "0010", "!seen BOT1"));
    // The bot's own name is answered as present, not from a kept line.
    EXPECT_TRUE(Said("bot1 is here.\r"));
    gateway.SendLine(Gw::TalkLine("alice", "0010", "!seen Nobody"));
    EXPECT_TRUE(Said("I have not seen Nobody.\r"));
    // Only for listed users, like the other commands.
    EXPECT_EQ(Exchange(gateway, {Gw::TalkLine("mallory", "0010", "!seen carol")}), "");
}

// Retention deletes this bot's old rows in batches from its first logon; another bot's rows and
// the recent ones stay.
TEST_F(HistoryTest, OldLinesOfThisBotAloneGoAtTheFirstLogon) {
    // The rows are written under the same server string that the bot uses after logon, so the
    // first bot1 rows count as this bot's own.
    const QString server = QStringLiteral("127.0.0.1:%1").arg(gateway.Port());
    const qint64 now = QDateTime::currentMSecsSinceEpoch();
    {
        SqliteHistory history(File(), SqliteHistory::Mode::kWrite);
        ASSERT_TRUE(history.Open().problem.isEmpty());
        std::vector<HistoryRow> old;
        // 2500 rows three days old, one millisecond apart, so retention needs more than a single
        // delete.
        for (int i = 0; i < 2500; ++i) {
            old.push_back({now - 3 * 86400000LL + i, HistoryKind::kInfo, "Lobby", "", "", "old"});
        }
        ASSERT_FALSE(history.Write({"bot1", server}, old));
        ASSERT_FALSE(history.Write(
            {"bot1", server}, {{now - 3600000, HistoryKind::kInfo, "Lobby", "", "", "recent"}}));
        // bot2's row is older than any of bot1's, so it stays only because it belongs to another
        // bot.
        ASSERT_FALSE(history.Write({"bot2", server}, {{now - 5 * 86400000LL, HistoryKind::kInfo,
                                                       "Lobby", "", "", "other"}}));
    }
    // With 2 passed to Start, bot1's rows three days old are expected to go while the row an hour
    // old stays.
    harness.bot().Keeper().Start(
        std::make_unique<SqliteHistory>(File(), SqliteHistory::Mode::kWrite), 2);
    ASSERT_TRUE(harness.LogIn());
    // Two batches of deletions through the full-text index: slow under valgrind.
    ASSERT_TRUE(
        Gw::WaitUntil([&] { return !Rows(File()).contains("info|||Lobby|old"); }, 60000));
    const QStringList rows = Rows(File());
    EXPECT_TRUE(rows.contains("info|||Lobby|recent"));
    EXPECT_TRUE(rows.contains("info|||Lobby|other"));
}

// Rows gathered in one buffer come out as they went in, whatever is empty and however the
// channel changes; a truncated batch keeps its first rows whole.
TEST(HistoryBatchTest, RowsComeOutAsTheyWentIn) {
    // The rows cover an empty channel, text, user and flags, a change of channel and back, and a
    // user name outside ASCII.
    const HistoryRow rows[] = {
        {1, HistoryKind::kTalk, "Lobby", "carol", "0010", "<carol> hi"},
        {2, HistoryKind::kInfo, "Lobby", "", "", "news"},
        {3, HistoryKind::kFlags, "Lobby", "carol", "0012", ""},
        {4, HistoryKind::kInfo, "", "", "", "no channel yet"},
        {5, HistoryKind::kInfo, "", "", "", ""},
        {6, HistoryKind::kOwn, "", "bot1", "", "<bot1> x"},
        {7, HistoryKind::kJoin, "Op Room", "dave", "0010", "-- dave has joined"},
        {8, HistoryKind::kTalk, "Lobby", "\u00e4rger", "0010", "<\u00e4rger> \u00e4"},
    };
    HistoryBatch batch({"bot1", "127.0.0.1:6112"});
    for (const HistoryRow& row : rows) {
        // Begin opens a row, and Text() gives its text to be appended to; here each text is
        // appended in one piece.
        batch.Begin(row.timeMs, row.kind, row.channel, row.user, row.flags);
        batch.Text() += row.text;
    }
    const auto texts = [](const std::vector<HistoryRow>& got) {
        QStringList lines;
        for (const HistoryRow& row : got) {
            lines << QString::number(row.timeMs) + u'|' + HistoryKindName(row.kind) + u'|' +
                         row.channel + u'|' + row.user + u'|' + row.flags + u'|' + row.text;
        }
        return lines.join(u'\n').toStdString();
    };
    std::vector<HistoryRow> got;
    batch.AppendRows(&got);
    EXPECT_EQ(texts(got), texts({std::begin(rows), std::end(rows)}));
    // Truncate(5) keeps the first five rows whole, so what comes out equals rows[0] through
    // rows[4].
    batch.Truncate(5);
    got.clear();
    batch.AppendRows(&got);
    EXPECT_EQ(texts(got), texts({std::begin(rows), std::begin(rows) + 5}));
    EXPECT_EQ(batch.Bot(), (HistoryBot{"bot1", "127.0.0.1:6112"}));
}

// Each span is rounded down to its largest whole unit: 45999 ms reads "45 seconds" and 86399999 ms
// "23 hours". A count of one is singular, and a negative span reads as 0 seconds.
TEST(HistorySpanTest, TheLargestWholeUnit) {
    const std::pair<qint64, const char*> cases[] = {
        {0, "0 seconds"},       {1000, "1 second"},      {45999, "45 seconds"},
        {60000, "1 minute"},    {3599999, "59 minutes"}, {3 * 3600000, "3 hours"},
        {86399999, "23 hours"}, {86400000, "1 day"},     {2 * 86400000 + 5, "2 days"},
        {-5000, "0 seconds"},
    };
    for (const auto& [ms, text] : cases) EXPECT_EQ(HistoryKeeper::SpanText(ms), text) << ms;
}

// The search against a file written through the writer's own path.
class HistorySearchTest : public ::testing::Test {
  protected:
    // Seven talk rows go in one day apart from 1700000000000, then a flags row with empty text.
    // The user is cut out of the head: in "<carol> ..." the '>' is at 6, so mid(1, 5) gives
    // "carol".
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        SqliteHistory writer(path, SqliteHistory::Mode::kWrite);
        ASSERT_TRUE(writer.Open().problem.isEmpty());
        std::vector<HistoryRow> rows;
        const char* const texts[] = {
            "<carol> the \"quoted\" word", "<carol> a*b and -x ^y",    "<dave> 100% of_it",
            "<dave> OR NEAR(a b) here",    "<carol> \u00c4RGER today", "<dave> ab cd",
            "<carol> plain words here",
        };
        qint64 time = 1700000000000;
        for (const char* text : texts) {
            const QString line = QString::fromUtf8(text);
            const QString user = line.mid(1, line.indexOf(u'>') - 1);
            rows.push_back({time, HistoryKind::kTalk, "Lobby", user, "0010", line});
            time += 86400000;
        }
        rows.push_back({time, HistoryKind::kFlags, "Lobby", "carol", "0012", ""});
        ASSERT_FALSE(writer.Write({"bot1", "127.0.0.1:6112"}, rows));
    }

    // Each call opens a fresh search-mode reader, so the search sees only what was written before
    // it.
    QStringList Find(const QString& words, const QString& user = {}, int limit = 100,
                     std::optional<qint64> since = {}, std::optional<qint64> until = {}) {
        SqliteHistory reader(path, SqliteHistory::Mode::kSearch);
        EXPECT_TRUE(reader.Open().problem.isEmpty());
        HistoryQuery query{SearchWords(words), user, since, until, limit};
        std::vector<FoundLine> found;
        EXPECT_FALSE(reader.Search(query, &found));
        QStringList texts;
        for (const FoundLine& line : found) texts << line.text;
        return texts;
    }

    QTemporaryDir folder;
    // folder is declared before path, so the temporary folder exists when path is built from it.
    QString path = folder.filePath("history.sqlite");
};

TEST_F(HistorySearchTest, EveryCharacterIsLiteralAndLetterCaseIsIgnored) {
    // Quotes, '*', '-', '^', OR and NEAR( are matched as plain text, and so are '%' and '_'. "or"
    // finds "word", "OR" and "words", but not "carol", which holds "ro". Words may match inside
    // other words and in any order, as "rge TOD" and "here words" show.
    const std::pair<const char*, QStringList> cases[] = {
        {"\"quoted\"", {"<carol> the \"quoted\" word"}},
        {"\"quo", {"<carol> the \"quoted\" word"}},
        {"a*b", {"<carol> a*b and -x ^y"}},
        {"-x ^y", {"<carol> a*b and -x ^y"}},
        {"100% of_", {"<dave> 100% of_it"}},
        {"%", {"<dave> 100% of_it"}},
        {"_", {"<dave> 100% of_it"}},
        {"OR near(", {"<dave> OR NEAR(a b) here"}},
        {"or",
         {"<carol> the \"quoted\" word", "<dave> OR NEAR(a b) here", "<carol> plain words here"}},
        {"near(a", {"<dave> OR NEAR(a b) here"}},
        {"\u00e4rger", {"<carol> \u00c4RGER today"}},
        {"rge TOD", {"<carol> \u00c4RGER today"}},
        {"ab cd", {"<dave> ab cd"}},
        {"here words", {"<carol> plain words here"}},
        {"missing", {}},
        {"*", {"<carol> a*b and -x ^y"}},
    };
    for (const auto& [words, expected] : cases) {
        EXPECT_EQ(Find(QString::fromUtf8(words)).join(u'\n').toStdString(),
                  expected.join(u'\n').toStdString())
            << words;
    }
}

TEST_F(HistorySearchTest, UserDatesAndLimitNarrowItToTheLastMatchesOldestFirst) {
    // The user filter ignores letter case. A limit of 2 gives carol's last two lines, still oldest
    // first.
    EXPECT_EQ(Find("here", "DAVE"), QStringList{"<dave> OR NEAR(a b) here"});
    EXPECT_EQ(Find("", "carol", 2),
              (QStringList{"<carol> \u00c4RGER today", "<carol> plain words here"}));
    // The flags row has no text and is never found.
    EXPECT_EQ(Find("", {}, 100).size(), 7);
    const qint64 day = 86400000;
    // since is inclusive and until exclusive. The row at exactly start plus one day is found,
    // while the next row, at start plus two days, is not.
    EXPECT_EQ(Find("", {}, 100, 1700000000000 + day, 1700000000000 + 2 * day),
              QStringList{"<carol> a*b and -x ^y"});
}

TEST_F(HistorySearchTest, ItPrintsLocalTimeAndChannelAndExitsTwoWhenTheFileIsNoDatabase) {
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    SqliteHistory reader(path, SqliteHistory::Mode::kSearch);
    HistoryQuery query{SearchWords("plain"), {}, {}, {}, 100};
    // Searching an existing file gives 0, a missing file gives 0 without creating it, and a file
    // that is no database gives 2.
    EXPECT_EQ(PrintSearch(reader, query, out, err), 0);
    // "plain words here" is the seventh text, written six days after the first.
    const QString expected = QDateTime::fromMSecsSinceEpoch(1700000000000 + 6 * 86400000LL)
                                 .toLocalTime()
                                 .toString("yyyy-MM-dd HH:mm:ss") +
                             " Lobby <carol> plain words here\n";
    std::rewind(out);
    // The zeroed buffer is read to at most 511 bytes, which is plenty for the single line printed.
    char buffer[512] = {};
    EXPECT_EQ(QString::fromUtf8(
                  buffer, static_cast<qsizetype>(std::fread(buffer, 1, sizeof buffer - 1, out))),
              expected);

    QTemporaryDir other;
    SqliteHistory absent(other.filePath("history.sqlite"), SqliteHistory::Mode::kSearch);
    EXPECT_EQ(PrintSearch(absent, query, out, err), 0);
    EXPECT_FALSE(QFile::exists(other.filePath("history.sqlite")));
    QFile junk(other.filePath("junk.sqlite"));
    ASSERT_TRUE(junk.open(QIODevice::WriteOnly));
    junk.write(QByteArray(4096, 'x'));
    junk.close();
    SqliteHistory broken(junk.fileName(), SqliteHistory::Mode::kSearch);
    EXPECT_EQ(PrintSearch(broken, query, out, err), 2);
    std::fclose(out);
    std::fclose(err);
}

// The search windows draw each found line as the pane drew it: the head in the speaker's colour,
// the text in the line's; the kind, user and flags come back from the database for it.
TEST_F(HistorySearchTest, FoundLinesCarryWhatThePaneColouredThemBy) {
    SqliteHistory writer(path, SqliteHistory::Mode::kWrite);
    ASSERT_TRUE(writer.Open().problem.isEmpty());
    // A time apart from SetUp's rows; only these rows contain "marker", so the search returns just
    // them, in this order.
    const qint64 time = 1800000000000;
    struct Case {
        HistoryKind kind;
        const char* user;
        const char* flags;
        const char* text;
        std::vector<PaneRun> runs;
    };
    // In these cases the head's colour follows the flags (0002 white, 0001 cyan, 0010 yellow, none
    // cyan) and the text's colour follows the kind. A "\r\n" inside a text is drawn as two spaces,
    // and an own line's head leaves out its trailing space.
    const Case cases[] = {
        {HistoryKind::kTalk, "op", "0002", "<op> marker talk", {{"<op> ", kWhite}, {"marker talk", kWhite}}},
        {HistoryKind::kTalk, "adm", "0001", "<adm> marker x", {{"<adm> ", kCyan}, {"marker x", kCyan}}},
        {HistoryKind::kTalk, "eve", "0010", "<eve> marker\r\nsplit", {{"<eve> ", kYellow}, {"marker  split", kWhite}}},
        {HistoryKind::kWhisperFrom, "eve", "0010", "<From: eve> marker w", {{"<From: eve> ", kYellow}, {"marker w", kGrey}}},
        {HistoryKind::kWhisperTo, "eve", "", "<To: eve> marker t", {{"<To: eve> ", kCyan}, {"marker t", kGrey}}},
        {HistoryKind::kOwn, "bot1", "", "<bot1> marker own", {{"<bot1>", kCyan}, {" marker own", kWhite}}},
        {HistoryKind::kEmote, "eve", "0010", "<eve marker waves>", {{"<eve marker waves>", kYellow}}},
        {HistoryKind::kJoin, "eve", "0010", "-- eve marker joined", {{"-- eve marker joined", kGreen}}},
        {HistoryKind::kInfo, "", "", "Joined Channel: marker", {{"Joined Channel: marker", kGreen}}},
        {HistoryKind::kInfo, "", "", "marker news", {{"marker news", kYellow}}},
        {HistoryKind::kError, "", "", "marker bad", {{"marker bad", kRed}}},
        // A head the text does not begin with leaves the whole text in the text's colour.
        {HistoryKind::kTalk, "zed", "0010", "marker odd", {{"marker odd", kWhite}}},
    };
    std::vector<HistoryRow> rows;
    for (const Case& c : cases) {
        rows.push_back({time, c.kind, "Lobby", c.user, c.flags, QString::fromUtf8(c.text)});
    }
    ASSERT_FALSE(writer.Write({"bot1", "127.0.0.1:6112"}, rows));
    // The writer is closed before a reader opens the same file.
    writer.Close();
    SqliteHistory reader(path, SqliteHistory::Mode::kSearch);
    ASSERT_TRUE(reader.Open().problem.isEmpty());
    std::vector<FoundLine> found;
    ASSERT_FALSE(reader.Search({{"marker"}, {}, {}, {}, 100}, &found));
    ASSERT_EQ(found.size(), std::size(cases));
    const QString head = QDateTime::fromMSecsSinceEpoch(time).toLocalTime().toString(
                             "yyyy-MM-dd HH:mm:ss") + " Lobby ";
    for (size_t i = 0; i < found.size(); ++i) {
        // Each line begins with a grey run holding the local time and the channel.
        std::vector<PaneRun> expected = {{head, kGrey}};
        expected.insert(expected.end(), cases[i].runs.begin(), cases[i].runs.end());
        EXPECT_EQ(FoundLineRuns(found[i]), expected) << cases[i].text;
    }
}

TEST(HistoryFormTest, DatesAreCheckedAndAnEmptyFormAsksForTheLatestLines) {
    // The fields are words, user, since and until. Words are trimmed and split on spaces, and the
    // user is trimmed. The until date 2026-02-01 becomes the start of 2026-02-02, so the whole of
    // that day is inside the range.
    const auto query = ReadSearchForm({" two  words ", " carol ", "2026-01-31", "2026-02-01"});
    ASSERT_TRUE(std::holds_alternative<HistoryQuery>(query));
    const HistoryQuery& read = std::get<HistoryQuery>(query);
    EXPECT_EQ(read.words, (QStringList{"two", "words"}));
    EXPECT_EQ(read.user, "carol");
    EXPECT_EQ(read.sinceMs, LocalDayStartMs("2026-01-31"));
    EXPECT_EQ(read.untilMs, LocalDayStartMs("2026-02-02"));
    EXPECT_EQ(read.limit, kSearchFormLimit);
    // A form with every field empty is still a valid query.
    EXPECT_TRUE(std::holds_alternative<HistoryQuery>(ReadSearchForm({})));
    // A date must be written exactly as YYYY-MM-DD; a word like "yesterday" or an unpadded month
    // is refused, and the message names the field.
    for (const auto& [form, problem] :
         {std::pair{SearchForm{"", "", "yesterday", ""},
                    "Since: yesterday is not a date; write it as YYYY-MM-DD."},
          std::pair{SearchForm{"", "", "", "2026-2-1"},
                    "Until: 2026-2-1 is not a date; write it as YYYY-MM-DD."}}) {
        const auto read = ReadSearchForm(form);
        ASSERT_TRUE(std::holds_alternative<QString>(read));
        EXPECT_EQ(std::get<QString>(read), problem);
    }
    EXPECT_EQ(FoundCountText(0), "No lines found.");
    EXPECT_EQ(FoundCountText(1), "1 line found.");
    EXPECT_EQ(FoundCountText(7), "7 lines found.");
    // At the form's limit the text speaks of the last lines, because older matches may have been
    // cut off.
    EXPECT_EQ(FoundCountText(kSearchFormLimit), "The last 200 lines found.");
}


// What the search fuzzer found: SQLite's tokenizer folds letter case by older tables than Qt's
// (a true match was missed) and ends a text and a query at a NUL; and SQLite gives U+FFFE and
// U+FFFF back to Qt as U+FFFD.
TEST(HistorySearchFoldingTest, WordsMatchAsQtFoldsThemAndANulIsACharacterLikeAnyOther) {
    QTemporaryDir folder;
    SqliteHistory history(folder.filePath("history.sqlite"), SqliteHistory::Mode::kWrite);
    ASSERT_TRUE(history.Open().problem.isEmpty());
    const QString texts[] = {
        QString::fromUtf8("<carol> \uA7C0BC old Polish"),
        QString::fromUtf8("<carol> \u1C90\u1C91\u1C92 Mtavruli"),
        QString::fromUtf8("<carol> \u0130stanbul"),
        QString::fromUtf8("<carol> \U0001E900\U0001E901 Adlam"),
        QString::fromUtf8("<carol> ab\0cdefg", 16),
        QString::fromUtf8("<carol> \uFFFE\uFFFF nonchar\u00c4cters"),
    };
    std::vector<HistoryRow> rows;
    for (const QString& text : texts) {
        rows.push_back({1700000000000, HistoryKind::kTalk, "Lobby", "carol", "0010", text});
    }
    ASSERT_FALSE(history.Write({"bot1", "127.0.0.1:6112"}, rows));
    const std::pair<QString, std::vector<int>> cases[] = {
        {QString::fromUtf8("\uA7C1bc"), {0}},
        {QString::fromUtf8("\u10D0\u10D1\u10D2"), {1}},
        {QString::fromUtf8("\u10D1"), {1}},
        // Qt folds U+0130 to itself, so a dotless search word does not find it.
        {QString::fromUtf8("istanbul"), {}},
        {QString::fromUtf8("\u0130STAN"), {2}},
        {QString::fromUtf8("\U0001E922\U0001E923 adlam"), {3}},
        {QString::fromUtf8("cdefg"), {4}},
        {QString::fromUtf8("b\0cde", 5), {4}},
        {QString::fromUtf8("\0", 1), {4}},
        {QString::fromUtf8("abc"), {}},
        // Given back as they were written, not as U+FFFD.
        {QString::fromUtf8("\uFFFF non"), {5}},
        {QString::fromUtf8("\u00e4c"), {5}},
    };
    for (const auto& [word, expected] : cases) {
        std::vector<FoundLine> found;
        EXPECT_FALSE(history.Search({{word}, {}, {}, {}, 100}, &found)) << word.toStdString();
        QStringList got;
        for (const FoundLine& line : found) got << line.text;
        QStringList wanted;
        for (const int i : expected) wanted << texts[i];
        EXPECT_EQ(got, wanted) << word.toStdString();
    }
}

TEST_F(HistoryTest, AFileThatIsNoDatabaseIsMovedAsideUnchangedAndANewOneBegun) {
    // 5000 bytes of 0x07 after a readable prefix, so the file cannot be taken for a database.
    const QByteArray junk = QByteArray("not a database, ") + QByteArray(5000, '\x07');
    harness.WriteFile("history.sqlite", junk);
    Start();
    ASSERT_TRUE(Gw::WaitUntil([&] {
        return harness.pane.Text().contains("The history file was not a database: it is kept as");
    }));
    const QStringList aside =
        QDir(harness.Folder()).entryList({"history.sqlite.corrupt-*"}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    // history.sqlite.corrupt-YYYYMMDD-HHMMSS
    const QString stamp = aside.first().mid(QStringLiteral("history.sqlite.corrupt-").size());
    // The suffix after the name must be 15 characters and parse as yyyyMMdd-HHmmss.
    EXPECT_EQ(stamp.size(), 15);
    EXPECT_TRUE(QDateTime::fromString(stamp, "yyyyMMdd-HHmmss").isValid()) << stamp.toStdString();
    // The file set aside must hold the very bytes that were written.
    EXPECT_EQ(harness.ReadFile(aside.first()), junk);
    ASSERT_TRUE(harness.LogIn());
    // Stopping the keeper first means the new file's logon row has been written before Rows reads
    // it.
    harness.bot().Keeper().Stop();
    EXPECT_TRUE(Rows(File()).contains("info|||Lobby|Joined Channel: Lobby"));
}

TEST(HistoryProgramTest, SearchWithoutAHistoryPrintsNothingAndMakesNothing) {
    QTemporaryDir profile;
    QProcess program;
    // A search word that begins with a dash is taken as the value of --search, not as an option.
    program.start(QStringLiteral(ZARIVOK_BINARY), {"--profile", profile.path(), "--search",
                                                   "-dash words", "--since", "2026-01-01"});
    ASSERT_TRUE(program.waitForFinished(30000));
    EXPECT_EQ(program.exitCode(), 0);
    EXPECT_EQ(program.readAllStandardOutput(), "");
    // With no history file, the search prints nothing, exits 0 and creates no file in the profile.
    EXPECT_TRUE(QDir(profile.path()).entryList(QDir::Files).isEmpty());
    program.start(QStringLiteral(ZARIVOK_BINARY),
                  {"--profile", profile.path(), "--search", "x", "--until", "2026-13-01"});
    ASSERT_TRUE(program.waitForFinished(30000));
    // Month 13 is not a date, so the program exits with 2 and names the option in its message.
    EXPECT_EQ(program.exitCode(), 2);
    EXPECT_TRUE(program.readAllStandardError().contains("--until wants a date as YYYY-MM-DD"));
}

}  // namespace
}  // namespace zarivok::testing
