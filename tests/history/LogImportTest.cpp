/*
 * Tests the import of the bot's day logs into its history database. The tests cover reading stamp
 * times, turning each pane line into a history row, importing a folder of logs more than once, not
 * adding lines the bot already kept live, resuming after a cut-off write, surviving garbage input,
 * matching the bot's own logs, and the command-line program's messages and exit codes. Rows reads
 * the resulting SQLite file directly, so checks depend only on the stored rows.
 * LogImportFolderTest gives each test a temporary logs folder with a history file beside it.
 * FailingHistory wraps a real history and fails one chosen imported write.
 */
#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

#include "bot/Bot.h"
#include "display/ChatOutput.h"
#include "history/HistoryKeeper.h"
#include "history/LogImport.h"
#include "history/SqliteHistory.h"
#include "support/BotHarness.h"
#include "support/ChatGateway.h"
#include "support/Exchange.h"

namespace zarivok::testing {
namespace {

using Gw = ChatGateway;

// The bot every import and live write is kept under; otherBot below shares its server but not its
// name.
const HistoryBot kBot{"bot1", "127.0.0.1:6112"};

// Rows as "kind|user|channel|text", oldest first, read from the file as any tool would.
QStringList Rows(const QString& path, const QString& extra = {}) {
    QStringList rows;
    {
        // The inner scope destroys db and query before removeDatabase, since Qt warns about
        // removing a connection that is still in use.
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "import-rows");
        db.setDatabaseName(path);
        // A file that cannot be opened yields an empty list rather than a failure.
        if (db.open()) {
            // extra is spliced into the column list, so ", time" gives five fields per row;
            // ordering by time and then id keeps rows with equal times in insertion order.
            QSqlQuery query(QStringLiteral("SELECT kind, user, channel, text") + extra +
                                QStringLiteral(" FROM lines ORDER BY time, id"),
                            db);
            while (query.next()) {
                QStringList fields;
                // The field count comes from the record, so any extra columns are joined too.
                for (int i = 0; i < query.record().count(); ++i) {
                    fields << query.value(i).toString();
                }
                // Null columns read as empty strings, so a row with no user or channel reads as
                // "info|||text".
                rows << fields.join(u'|');
            }
        }
    }
    QSqlDatabase::removeDatabase("import-rows");
    return rows;
}

// Joining with newlines makes a failed EXPECT_EQ print whole lists line by line instead of as a
// list of strings.
std::string Joined(const QStringList& rows) { return rows.join(u'\n').toStdString(); }

// Builds a local date and time and returns its milliseconds since the epoch, matching how stamped
// rows are compared; At(d, 21, 5, 1) is the time of "[9:05:01 PM]" on day d.
qint64 At(const char* date, int hour, int minute, int second) {
    return QDateTime(QDate::fromString(QLatin1String(date), Qt::ISODate),
                     QTime(hour, minute, second))
        .toMSecsSinceEpoch();
}

// Each case pairs a stamp with the time ReadStampTime must give, or an invalid QTime where it must
// give nothing. 12 AM maps to midnight and 12 PM to noon. Hour 13 or 0 with a suffix is rejected,
// as are a doubled suffix, out-of-range fields, too many or too few fields, non-digits, empty text
// and an overlong number.
TEST(LogImportTest, StampsReadInEveryFormTheClockWrites) {
    const std::pair<const char*, QTime> cases[] = {
        {"9:05:03 PM", QTime(21, 5, 3)},
        {"12:00:01 AM", QTime(0, 0, 1)},
        {"12:30:00 pm", QTime(12, 30, 0)},
        {"21:05:03", QTime(21, 5, 3)},
        {"21.05.03", QTime(21, 5, 3)},
        {"PM 9:05:03", QTime(21, 5, 3)},
        {"07:08", QTime(7, 8, 0)},
        {"25:00:00", QTime()},
        {"13:00:00 PM", QTime()},
        {"0:00:00 AM", QTime()},
        {"9:05:03 PM PM", QTime()},
        {"123:00:00", QTime()},
        {"1:2:3:4", QTime()},
        {"9", QTime()},
        {"carol", QTime()},
        {"", QTime()},
        {"99999999999999999999", QTime()},
        {"9:61:00", QTime()},
    };
    for (const auto& [text, expected] : cases) {
        // value_or(QTime()) turns "no time" into the invalid QTime, so one comparison covers both
        // outcomes; streaming the text names the failing case.
        EXPECT_EQ(ReadStampTime(QString::fromLatin1(text)).value_or(QTime()), expected) << text;
    }
}

// Every form of line the pane writes, as the rows the history keeps for it.
TEST(LogImportTest, EachLineBecomesTheRowTheHistoryKeepsForIt) {
    // The 22 lines cover the lines before any stamp, channel joins, join and leave notices, talk,
    // an emote whose name holds a space, both whispers, the bot's own name and an old one, an
    // unstamped continuation, a blank line, broken stamps and talk, and a CRLF ending.
    const QByteArray log =
        "Loaded Config.ini\n"
        "Successfully logged in as bot1#2\n"
        "[9:05:01 PM] Joined Channel: Clan Test\n"
        "[9:05:02 PM] -- carol has joined the channel using [CHAT].\n"
        "[9:05:02 PM] <carol> hello <there>\n"
        "[9:05:02 PM] <carol> \n"
        "[9:05:03 PM] <carol waves> and > more>\n"
        "[9:05:03 PM] <From: dave> psst\n"
        "[9:05:03 PM] <To: dave> hi\n"
        "[9:05:03 PM] <bot1#2> said by the bot\n"
        "[9:05:03 PM] <bot1> not the bot's name now\n"
        "continued without a stamp\n"
        "\n"
        "[9:05:04 PM] -- carol has left the channel.\n"
        "[9:05:04 PM] -- carol has left the channel. again\n"
        "[9:05:04 PM] Channel Op is full\n"
        "[9:05:04 PM] <half a talk\n"
        "[9:05:04 PM] <> empty name\n"
        "[9:05:05 PM]no blank after the stamp\n"
        "[nine] <carol> no time in the stamp\n"
        "[9:05:06 PM] Joined Channel: Lobby\r\n"
        "[9:05:06 PM] <carol> in the next channel\n";
    // The blank line gives no row, so 22 lines give 21 rows. Only the exact leave notice is a
    // leave; a stamp with no blank after it, or with no time in it, stays in the text. Lines
    // before the first Joined Channel have no channel.
    const QStringList expected = {
        "info|||Loaded Config.ini",
        "info|||Successfully logged in as bot1#2",
        "info||Clan Test|Joined Channel: Clan Test",
        "join|carol|Clan Test|-- carol has joined the channel using [CHAT].",
        "talk|carol|Clan Test|<carol> hello <there>",
        "talk|carol|Clan Test|<carol> ",
        "emote|carol|Clan Test|<carol waves> and > more>",
        "whisper-from|dave|Clan Test|<From: dave> psst",
        "whisper-to|dave|Clan Test|<To: dave> hi",
        "own|bot1#2|Clan Test|<bot1#2> said by the bot",
        "talk|bot1|Clan Test|<bot1> not the bot's name now",
        "info||Clan Test|continued without a stamp",
        "leave|carol|Clan Test|-- carol has left the channel.",
        "info||Clan Test|-- carol has left the channel. again",
        "info||Clan Test|Channel Op is full",
        "info||Clan Test|<half a talk",
        "info||Clan Test|<> empty name",
        "info||Clan Test|[9:05:05 PM]no blank after the stamp",
        "info||Clan Test|[nine] <carol> no time in the stamp",
        "info||Lobby|Joined Channel: Lobby",
        "talk|carol|Lobby|<carol> in the next channel",
    };
    const QDate date(2026, 3, 29);
    // The context starts with no channel and own name bot1; the login line then changes the own
    // name to bot1#2. So "<bot1#2>" becomes own and "<bot1>" plain talk.
    DayLogRows reader(date, {{}, "bot1"});
    std::vector<HistoryRow> rows;
    // Splitting on newlines gives 23 pieces, the last one empty because the log ends with a
    // newline.
    for (const QByteArray& line : log.split('\n')) reader.Read(line, &rows);
    // Finish emits whatever is still held back, such as lines waiting for a first stamp.
    reader.Finish(&rows);
    QStringList got;
    for (const HistoryRow& row : rows) {
        got << QStringList{HistoryKindName(row.kind), row.user, row.channel, row.text}.join(u'|');
        EXPECT_TRUE(row.flags.isEmpty());
    }
    EXPECT_EQ(Joined(got), Joined(expected));
    // Context carries the last Joined Channel and the own name from the login line, so a reader
    // can continue with it.
    EXPECT_EQ(reader.Context().channel, "Lobby");
    EXPECT_EQ(reader.Context().ownName, "bot1#2");
    ASSERT_EQ(rows.size(), 21u);
    // The lines before the first stamp take its time; one without a stamp, the time before it.
    EXPECT_EQ(rows[0].timeMs, At("2026-03-29", 21, 5, 1));
    EXPECT_EQ(rows[1].timeMs, At("2026-03-29", 21, 5, 1));
    EXPECT_EQ(rows[3].timeMs, At("2026-03-29", 21, 5, 2));
    // Row 11 is the unstamped continuation, so it takes 21:05:03 from the "<bot1>" line before it.
    EXPECT_EQ(rows[11].timeMs, At("2026-03-29", 21, 5, 3));
    EXPECT_EQ(rows[20].timeMs, At("2026-03-29", 21, 5, 6));
    // All 23 pieces count as done, including the blank line and the empty piece after the last
    // newline.
    EXPECT_EQ(reader.LinesDone(), log.count('\n') + 1);
}

// Lines read before any stamp are held. Finish, with no stamp seen, gives them the day's start.
// The blank line is dropped but still counted, hence 2 rows for 3 lines done.
TEST(LogImportTest, LinesWaitingForTheFirstStampAreNotDoneAndWithoutOneTakeTheDayStart) {
    const QDate date(2026, 3, 30);
    DayLogRows reader(date, {"Lobby", "bot1"});
    std::vector<HistoryRow> rows;
    reader.Read("Loaded Config.ini", &rows);
    reader.Read("", &rows);
    reader.Read("Connected", &rows);
    EXPECT_TRUE(rows.empty());
    // Held lines are not yet done, so progress recorded at this point would not cover lines whose
    // rows were never produced.
    EXPECT_EQ(reader.LinesDone(), 0);
    reader.Finish(&rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].timeMs, date.startOfDay().toMSecsSinceEpoch());
    EXPECT_EQ(reader.LinesDone(), 3);
}

// A log folder and the history beside it, imported with small batches so that every log spans
// several transactions.
class LogImportFolderTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        // Logs go in a subfolder, so the history file beside it is never taken for a log.
        ASSERT_TRUE(QDir(folder.path()).mkdir("logs"));
    }

    // Opening in append mode lets a test call Append again to make a log grow between imports. The
    // file is flushed and closed when it goes out of scope.
    void Append(const QString& name, const QByteArray& bytes) {
        QFile file(folder.filePath("logs/" + name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Append));
        file.write(bytes);
    }

    // Imports the logs folder as kBot, with no channel and own name bot1, in small batches (the 2)
    // and with a fixed date as today. For each step other than reading it records "log lines" plus
    // "unreadable" when the step has a problem, e.g. "x.log 4 " with a trailing blank when
    // readable.
    LogImportResult Import(HistoryDatabase& database, QStringList* steps = nullptr) {
        LogImport import{folder.filePath("logs"), kBot, {{}, "bot1"}, 2, QDate(2026, 12, 12)};
        return ImportDayLogs(import, database, [&](const LogImportStep& step) {
            if (steps && step.what != LogImportStep::What::kReading) {
                *steps << QStringLiteral("%1 %2 %3")
                              .arg(step.log)
                              .arg(step.lines)
                              .arg(step.problem.isEmpty() ? "" : "unreadable");
            }
        });
    }

    // Opens the history at path for writing on each call; the history closes when the call
    // returns, so Rows can then read the file.
    LogImportResult Import(QStringList* steps = nullptr) {
        SqliteHistory history(path, SqliteHistory::Mode::kWrite);
        EXPECT_TRUE(history.Open().problem.isEmpty());
        return Import(history, steps);
    }

    QTemporaryDir folder;
    // Declared after folder so that folder already exists when filePath is called here.
    QString path = folder.filePath("history.sqlite");
};

// Only files named by a valid date with a .log ending are imported, so a text file, a month 13 and
// a .log.bak file are all ignored.
TEST_F(LogImportFolderTest, AgainItAddsOnlyWhatTheLogsGainedAndEqualLinesStayTwo) {
    Append("2026-12-01.log",
           "[1:00:00 PM] Joined Channel: Lobby\n[1:00:01 PM] <carol> hi\n"
           "[1:00:01 PM] <carol> hi\n[1:00:02 PM] <carol> bye\n");
    Append("2026-12-02.log", "[8:00:00 AM] <dave> next day, same channel\n");
    Append("notes.txt", "[8:00:00 AM] <dave> not a log\n");
    Append("2026-13-01.log", "[8:00:00 AM] <dave> no such date\n");
    Append("2026-12-03.log.bak", "[8:00:00 AM] <dave> not a log\n");
    QStringList steps;
    LogImportResult result = Import(&steps);
    EXPECT_FALSE(result.problem);
    // Four lines of the first log plus one of the second; the repeated "<carol> hi" gives two
    // rows.
    EXPECT_EQ(result.lines, 5);
    EXPECT_EQ(result.logs, 2);
    EXPECT_EQ(steps, (QStringList{"2026-12-01.log 4 ", "2026-12-02.log 1 "}));
    // The second log's line is in Lobby although that log never joins one, so the channel carries
    // over from the previous log.
    const QStringList first = {
        "info||Lobby|Joined Channel: Lobby",
        "talk|carol|Lobby|<carol> hi",
        "talk|carol|Lobby|<carol> hi",
        "talk|carol|Lobby|<carol> bye",
        "talk|dave|Lobby|<dave> next day, same channel",
    };
    EXPECT_EQ(Joined(Rows(path)), Joined(first));
    {
        // The imported rows answer seen as the kept ones do.
        SqliteHistory history(path, SqliteHistory::Mode::kSearch);
        ASSERT_TRUE(history.Open().problem.isEmpty());
        std::optional<SeenLine> seen;
        // Looking up "DAVE" finds dave, so Seen matches names regardless of case; the false result
        // means no problem.
        EXPECT_FALSE(history.Seen("DAVE", kBot.server, &seen));
        ASSERT_TRUE(seen);
        EXPECT_EQ(seen->user, "dave");
        EXPECT_EQ(seen->channel, "Lobby");
        EXPECT_EQ(seen->timeMs, At("2026-12-02", 8, 0, 0));
    }

    // Nothing changed in the logs, so nothing is added.
    result = Import();
    EXPECT_EQ(result.lines, 0);
    EXPECT_EQ(Joined(Rows(path)), Joined(first));

    Append("2026-12-02.log", "[8:00:01 AM] <dave> grown\n[8:00:01 AM] <dave> grown\n");
    Append("2026-12-04.log", "[9:00:00 AM] <erin> a new log\n");
    result = Import();
    // Two lines the second log gained plus one from the new log; lines already read are not read
    // again.
    EXPECT_EQ(result.lines, 3);
    EXPECT_EQ(result.logs, 2);
    EXPECT_EQ(Joined(Rows(path)), Joined(first + QStringList{"talk|dave|Lobby|<dave> grown",
                                                             "talk|dave|Lobby|<dave> grown",
                                                             "talk|erin|Lobby|<erin> a new log"}));
}

// A log of a day the history was already kept on: each line the bot kept live comes in once.
TEST_F(LogImportFolderTest, ALineTheBotKeptLiveIsNotAddedAgain) {
    // Same server, different bot: its live rows do not stand for kBot's log lines.
    const HistoryBot otherBot{"bot2", kBot.server};
    struct Case {
        QString text;                // as kept live
        std::vector<qint64> liveMs;  // when it was kept live, from its stamp in the log
        int logged;                  // how many times the log holds it
        int rows;                    // how many rows hold it after the import
        int rowsAgain;               // and after the log gains its lines a second time
        const HistoryBot* bot;
        QByteArray inLog;  // as the log writes it, when not the text
    };
    // A kept row takes a logged line only from 1 ms before its stamp to 1999 ms after, not at 2000
    // ms. For example, "twice, kept once" adds one row for its second copy (2 rows), and when the
    // log repeats both copies, 2 more (4). "kept twice, logged once" adds nothing, and its second
    // kept row takes a later copy, so it stays at 2.
    const Case cases[] = {
        {"Joined Channel: Lobby", {400}, 1, 1, 2, &kBot, {}},
        {"<carol> kept the second before its stamp", {-1}, 1, 1, 2, &kBot, {}},
        {"<carol> kept the second after its stamp", {1999}, 1, 1, 2, &kBot, {}},
        {"<carol> kept two seconds after its stamp", {2000}, 1, 2, 3, &kBot, {}},
        {"<carol> never kept", {}, 1, 1, 2, &kBot, {}},
        {"<carol> twice, never kept", {}, 2, 2, 4, &kBot, {}},
        {"<carol> twice, kept twice", {0, 900}, 2, 2, 4, &kBot, {}},
        {"<carol> twice, kept once", {500}, 2, 2, 4, &kBot, {}},
        {"<carol> kept twice, logged once", {0, 100}, 1, 2, 2, &kBot, {}},
        {"<carol> kept by another bot", {0}, 1, 2, 3, &otherBot, {}},
        // The log makes control characters visible.
        {"<carol> a bell \a and an escape \x1b[2J",
         {0},
         1,
         1,
         2,
         &kBot,
         "<carol> a bell ^G and an escape ^[[2J"},
    };
    const qint64 dayStart = At("2026-12-05", 0, 0, 0);
    QByteArray log;
    qint64 added = 0;
    {
        SqliteHistory history(path, SqliteHistory::Mode::kWrite);
        ASSERT_TRUE(history.Open().problem.isEmpty());
        for (size_t i = 0; i < std::size(cases); ++i) {
            const Case& c = cases[i];
            // Ten seconds apart, so that no case reaches into another's seconds.
            const QTime stamp = QTime(13, 0, 0).addSecs(static_cast<int>(i) * 10);
            const qint64 stampMs = dayStart + stamp.msecsSinceStartOfDay();
            for (const qint64 ms : c.liveMs) {
                // A live write of a talk row by carol in Lobby; an empty result means it was
                // written.
                ASSERT_FALSE(history.Write(
                    *c.bot, {{stampMs + ms, HistoryKind::kTalk, "Lobby", "carol", {}, c.text}}));
            }
            for (int n = 0; n < c.logged; ++n) {
                // Stamps are written in 24-hour form, one of the forms ReadStampTime accepts.
                log += '[' + stamp.toString("HH:mm:ss").toLatin1() + "] " +
                       (c.inLog.isEmpty() ? c.text.toUtf8() : c.inLog) + '\n';
            }
            // Rows the import must add are the final rows less those already kept live: "kept two
            // seconds after" gives 2 − 1 = 1.
            added += c.rows - static_cast<qint64>(c.liveMs.size());
        }
    }
    Append("2026-12-05.log", log);
    const auto check = [&](bool again) {
        const QStringList rows = Rows(path);
        for (const Case& c : cases) {
            const auto holds = [&](const QString& row) {
                // Taking section 3 onward keeps a text that contains '|' whole.
                const QString text = row.section(u'|', 3);
                // A row matches by the live text or by the log's form, so the control-character
                // case counts once whichever form was stored.
                return text == c.text || (!c.inLog.isEmpty() && text == QString::fromUtf8(c.inLog));
            };
            // The log's form of the text, which a terminal shows as it is.
            EXPECT_EQ(std::count_if(rows.begin(), rows.end(), holds), again ? c.rowsAgain : c.rows)
                << (c.inLog.isEmpty() ? c.text.toUtf8() : c.inLog).toStdString();
        }
    };
    EXPECT_EQ(Import().lines, added);
    check(false);
    // Each line counts as read, also one that was kept live.
    EXPECT_EQ(Import().lines, 0);
    check(false);
    // Each row an earlier import added or took a line for stands for that line alone: the lines
    // the log gains later are taken only for the kept rows left.
    Append("2026-12-05.log", log);
    qint64 addedAgain = 0;
    // For each case, the rows the second growth of the log must add.
    for (const Case& c : cases) addedAgain += c.rowsAgain - c.rows;
    EXPECT_EQ(Import().lines, addedAgain);
    check(true);
}

// Passes everything on to a real history, but fails the write it is told to.
class FailingHistory : public HistoryDatabase {
  public:
    // Only WriteImported can fail; every other call passes straight to the real history.
    FailingHistory(HistoryDatabase& real, int failAt) : real_(real), failAt_(failAt) {}
    Opened Open() override { return real_.Open(); }
    void Close() override { real_.Close(); }
    std::optional<QString> Write(const HistoryBot& bot,
                                 const std::vector<HistoryRow>& rows) override {
        return real_.Write(bot, rows);
    }
    std::optional<QString> Search(const HistoryQuery& query,
                                  std::vector<FoundLine>* found) override {
        return real_.Search(query, found);
    }
    std::optional<QString> Seen(const QString& user, const QString& server,
                                std::optional<SeenLine>* seen) override {
        return real_.Seen(user, server, seen);
    }
    int DeleteOlder(const HistoryBot& bot, qint64 beforeMs, int batch) override {
        return real_.DeleteOlder(bot, beforeMs, batch);
    }
    std::optional<QString> ImportedLines(const HistoryBot& bot, const QString& log,
                                         qint64* lines) override {
        return real_.ImportedLines(bot, log, lines);
    }
    std::optional<QString> WriteImported(const HistoryBot& bot, const std::vector<HistoryRow>& rows,
                                         const QString& log, qint64 lines) override {
        // Calls are counted from 0 and only the failAt-th fails with "disk full"; later calls pass
        // through again.
        if (writes_++ == failAt_) return QStringLiteral("disk full");
        return real_.WriteImported(bot, rows, log, lines);
    }
    std::optional<QString> KeptLines(const HistoryBot& bot, qint64 fromMs, qint64 untilMs,
                                     std::vector<std::pair<qint64, QString>>* lines) override {
        return real_.KeptLines(bot, fromMs, untilMs, lines);
    }

  private:
    HistoryDatabase& real_;
    int failAt_;
    int writes_ = 0;
};

TEST_F(LogImportFolderTest, AnImportCutOffAtAnyWriteAddsEachLineOnceWhenRunAgain) {
    // The first log gives 4 rows (the blank line gives none) and the second gives 3, so 7 in all.
    Append("2026-12-01.log",
           "Loaded Config.ini\n[1:00:00 PM] Joined Channel: Lobby\n"
           "[1:00:01 PM] <carol> one\n\n[1:00:02 PM] <carol> two\n");
    Append("2026-12-02.log",
           "[1:00:03 PM] <carol> three\n[1:00:04 PM] <carol> four\n"
           "[1:00:05 PM] <carol> five\n");
    // A reference history made by one uncut import, in a folder apart from the fixture's path.
    QTemporaryDir other;
    const QString once = other.filePath("once.sqlite");
    {
        SqliteHistory history(once, SqliteHistory::Mode::kWrite);
        ASSERT_TRUE(history.Open().problem.isEmpty());
        EXPECT_EQ(Import(history).lines, 7);
    }
    // Adding ", time" makes the comparison check timestamps as well as the other fields.
    const QStringList whole = Rows(once, ", time");
    int failAt = 0;
    // Each round starts from an empty history, cuts the import at write failAt, then reruns
    // without failure and expects exactly the reference rows. It stops at the first failAt that no
    // write reaches.
    for (;; ++failAt) {
        SCOPED_TRACE(failAt);
        QFile::remove(path);
        bool cut = false;
        {
            SqliteHistory history(path, SqliteHistory::Mode::kWrite);
            ASSERT_TRUE(history.Open().problem.isEmpty());
            FailingHistory failing(history, failAt);
            const LogImportResult result = Import(failing);
            cut = result.problem.has_value();
            if (cut) {
                // The history's message is wrapped in the import's own text.
                EXPECT_EQ(*result.problem, "the history cannot be written: disk full");
            }
        }
        if (!cut) break;
        EXPECT_FALSE(Import().problem);
        EXPECT_EQ(Joined(Rows(path, ", time")), Joined(whole));
    }
    // Two batches of each log, and the last of each before its end.
    EXPECT_EQ(failAt, 4);
}

TEST_F(LogImportFolderTest, GarbageImportsWithoutACrashAndAnUnreadableLogIsSkipped) {
    QByteArray garbage;
    // 4096 bytes from a fixed formula, so the content and its number of newlines are the same on
    // every run.
    for (int i = 0; i < 4096; ++i) garbage += static_cast<char>((i * 7919) % 256);
    // A 200 KiB line. Two copies written back to back form one line together with the stamped
    // carol line after them, since no newline separates them.
    const QByteArray huge(200 * 1024, 'x');
    Append("2026-11-01.log", garbage + "\n[\xff\xfe:00] <\xc3> \xed\xa0\x80 bad UTF-8\n" + huge +
                                 "\n" + huge + huge + "[1:00:00 PM] <carol> after\r\n" +
                                 QByteArray("\0\0\n", 3));
    // The kernel refuses to read this file's first bytes, whoever asks.
    ASSERT_TRUE(QFile::link("/proc/self/mem", folder.filePath("logs/2026-11-02.log")));
    Append("2026-11-03.log", "[1:00:00 PM] <carol> read after the unreadable one\n");
    // Today's log is being written: its unfinished line is left for the next import.
    Append("2026-12-12.log", "[1:00:00 PM] <carol> done\n[1:00:01 PM] <carol> unfinis");
    QStringList steps;
    const LogImportResult result = Import(&steps);
    EXPECT_FALSE(result.problem);
    EXPECT_EQ(result.unreadable, 1);
    ASSERT_EQ(steps.size(), 5);
    // Steps come in name order, so the unreadable log is second, with 0 lines read.
    EXPECT_EQ(steps[1], "2026-11-02.log 0 unreadable");
    const QStringList rows = Rows(path);
    // No log here joins a channel, so these rows have no channel.
    EXPECT_TRUE(rows.contains("talk|carol||<carol> read after the unreadable one"));
    EXPECT_TRUE(rows.contains("talk|carol||<carol> done"));
    EXPECT_FALSE(rows.join(u'\n').contains("unfinis"));
    // One row for each line with some text: the garbage lines, the bad UTF-8 one (its bytes
    // replaced), each huge line cut short, the last line's NULs; and one of each other log.
    const qsizetype ofGarbage = garbage.count('\n') + 1;
    // The 4 are the bad UTF-8 line, the first huge line, the double-huge line ending in carol's
    // talk, and the NUL line; the 2 are the line of the third log and today's finished line.
    EXPECT_EQ(result.lines, ofGarbage + 4 + 2);
    // Each row, with its kind, user and channel fields, stays under 17 KiB, so each 200 KiB line
    // is cut short.
    for (const QString& row : rows) EXPECT_LE(row.size(), 17 * 1024);

    // Finishing the line adds just that row; "<carol> done" is not read again.
    Append("2026-12-12.log", "hed\n");
    EXPECT_EQ(Import().lines, 1);
    EXPECT_TRUE(Rows(path).contains("talk|carol||<carol> unfinished"));
}

// The logs the bot writes, read back, give the rows it kept while it wrote them: kind, user,
// channel and text, in order.
TEST(LogImportBotTest, TheBotsOwnLogImportsAsTheRowsItKept) {
    ChatGateway gateway;
    BotHarness harness;
    // alice is the one user in Users.txt; her lines below carry the !say and !whisper commands.
    harness.WriteFile("Users.txt", "alice\r\n");
    harness.WriteConfig(gateway.Port());
    // The keeper starts before the logon so that every line from it on is kept live.
    harness.bot().Keeper().Start(std::make_unique<SqliteHistory>(harness.Path("history.sqlite"),
                                                                 SqliteHistory::Mode::kWrite));
    ASSERT_TRUE(harness.LogIn());
    Exchange(gateway,
             {Gw::JoinLine("carol", "0010", "CHAT"), Gw::TalkLine("carol", "0010", "hello <b>"),
              Gw::EmoteLine("carol", "0010", "waves"), Gw::WhisperLine("carol", "0010", "psst"),
              Gw::InfoLine("news"), Gw::InfoLine(""), Gw::ErrorLine("bad"),
              Gw::LeaveLine("carol", "0010"), Gw::ChannelLine("Clan Test"),
              Gw::TalkLine("alice", "0010", "!say hi \xc3\xa4ll"),
              Gw::TalkLine("alice", "0010", "!whisper carol secret"),
              Gw::TalkLine("carol", "0010", "a bell \a")});
    // Stopping the keeper and flushing the log make both files complete before either is read.
    harness.bot().Keeper().Stop();
    harness.bot().Output().FlushLog();
    // Lines outside a channel are the logon's: the program's own lines are in the log only.
    const auto outside = [](const QString& row) { return row.section(u'|', 2, 2).isEmpty(); };
    QStringList kept = Rows(harness.Path("history.sqlite"));
    // Rows of kind flags, and rows outside a channel, have no counterpart to compare in the log.
    kept.removeIf([&](const QString& row) { return row.startsWith("flags|") || outside(row); });
    // What the log cannot tell: without colours an error reads as information, and the server's
    // talk under the bot's own name (the gateway's mail notice) as a line the bot said.
    for (QString& row : kept) {
        // Replaces the five characters "error" with "info".
        if (row.startsWith("error|")) row.replace(0, 5, "info");
        // Replaces the four characters "talk" with "own".
        if (row.startsWith("talk|bot1|")) row.replace(0, 4, "own");
        // The log makes control characters visible.
        row.replace(QChar(0x07), "^G");
    }

    const QString imported = harness.Path("imported.sqlite");
    {
        SqliteHistory history(imported, SqliteHistory::Mode::kWrite);
        ASSERT_TRUE(history.Open().problem.isEmpty());
        // No batch size or today's date is given here.
        LogImport import{harness.Path("logs"), kBot, {{}, "bot1"}};
        EXPECT_FALSE(ImportDayLogs(import, history, [](const LogImportStep&) {}).problem);
    }
    QStringList read = Rows(imported);
    read.removeIf(outside);
    // At least 20 rows, so the comparison covers many kinds of line.
    ASSERT_GE(kept.size(), 20);
    EXPECT_EQ(Joined(read), Joined(kept));
}

TEST(LogImportProgramTest, ItSaysWhatItImportedAndExitsTwoWhenTheHistoryCannotBeOpened) {
    QTemporaryDir profile;
    const QDir dir(profile.path());
    ASSERT_TRUE(dir.mkdir("logs"));
    QFile config(dir.filePath("Config.ini"));
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    // A minimal config with CRLF endings naming the bot's user and server.
    config.write("[Login]\r\nUser=bot1\r\nServer=127.0.0.1:6112\r\n");
    config.close();
    QFile log(dir.filePath("logs/2026-12-01.log"));
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    log.write("[1:00:00 PM] Joined Channel: Lobby\n[1:00:01 PM] <Carol> an imported line\n");
    log.close();
    QProcess program;
    // Gives the exit code, or -1 when the program does not finish within 30 seconds or does not
    // exit normally.
    const auto run = [&](const QStringList& arguments) {
        program.start(QStringLiteral(ZARIVOK_BINARY),
                      QStringList{"--profile", profile.path()} + arguments);
        return program.waitForFinished(30000) && program.exitStatus() == QProcess::NormalExit
                   ? program.exitCode()
                   : -1;
    };
    EXPECT_EQ(run({"--import-logs"}), 0);
    EXPECT_EQ(program.readAllStandardError(),
              "zarivok: 2026-12-01.log: 2 lines imported\n"
              "zarivok: 2 lines of 1 log imported.\n");
    EXPECT_EQ(run({"--import-logs"}), 0);
    // A second run finds nothing new and says so with zero counts.
    EXPECT_EQ(program.readAllStandardError(), "zarivok: 0 lines of 0 logs imported.\n");
    EXPECT_EQ(run({"--search", "imported", "--user", "carol"}), 0);
    // A lowercase --user finds "Carol", and the line is shown with its channel and original text.
    EXPECT_TRUE(program.readAllStandardOutput().endsWith(" Lobby <Carol> an imported line\n"));

    ASSERT_TRUE(QFile::remove(dir.filePath("history.sqlite")));
    // A directory where the history file should be means the history cannot be opened; the program
    // exits with 2 and names the problem.
    ASSERT_TRUE(dir.mkdir("history.sqlite"));
    EXPECT_EQ(run({"--import-logs"}), 2);
    EXPECT_TRUE(
        program.readAllStandardError().startsWith("zarivok: the history cannot be opened: "));
}

}  // namespace
}  // namespace zarivok::testing
