#include <gtest/gtest.h>

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <memory>

#include "base/ChatColour.h"
#include "bot/Bot.h"
#include "history/HistoryKeeper.h"
#include "history/HistorySearch.h"
#include "history/PostgresHistory.h"
#include "support/BotHarness.h"
#include "support/ChatGateway.h"
#include "support/TestPostgres.h"

namespace zarivok::testing {
namespace {

using Gw = ChatGateway;

// The program itself, as the operator runs it.
class PostgresHistoryProgramTest : public ::testing::Test {
  protected:
    int Run(const QStringList& arguments) {
        program.start(QStringLiteral(ZARIVOK_BINARY),
                      QStringList{"--profile", profile.path()} + arguments);
        if (!program.waitForFinished(60000)) return -1;
        out = program.readAllStandardOutput();
        err = program.readAllStandardError();
        return program.exitCode();
    }

    QTemporaryDir profile;
    QProcess program;
    QByteArray out, err;
};

TEST_F(PostgresHistoryProgramTest, AURIThatCannotServeEndsItWithStatusTwoAndNeverShowsAPassword) {
    const QTemporaryDir nowhere;
    const struct {
        QStringList arguments;
        QByteArray message;
    } cases[] = {
        {{"--search", "x", "--history", "postgresql:///db?host=" + nowhere.path() + "&user=u"},
         "zarivok: the history cannot be opened: "},
        {{"--search", "x", "--history", "postgresql://bot:s3cret@127.0.0.1/db"},
         "zarivok: --history: the URI holds a password"},
        {{"--headless", "--history", "postgres://bot:s3cret@127.0.0.1:5/db"},
         "zarivok: --history: the URI holds a password"},
        {{"--search", "x", "--history", "postgresql://127.0.0.1/db?password=s3cret"},
         "zarivok: --history: the URI holds a password"},
        {{"--search", "x", "--history", "postgresql://bot:s3%zzcret@127.0.0.1/db"},
         "zarivok: --history: the URI holds a password"},
        {{"--search", "x", "--history", "history.db"},
         "zarivok: --history: a PostgreSQL URI begins with postgresql://"},
        {{"--search", "x", "--history", "postgresql://h/db?options=-c%20a%3Db;c"},
         "zarivok: --history: the URI's options holds a ';'"},
    };
    for (const auto& [arguments, message] : cases) {
        SCOPED_TRACE(arguments.join(u' ').toStdString());
        EXPECT_EQ(Run(arguments), 2);
        EXPECT_TRUE(err.startsWith(message)) << err.toStdString();
        EXPECT_FALSE(err.contains("s3")) << err.toStdString();
        EXPECT_EQ(out, "");
    }
    // Nothing is made for a history elsewhere.
    EXPECT_TRUE(QDir(profile.path()).entryList(QDir::Files).isEmpty());
}

TEST_F(PostgresHistoryProgramTest, SearchReadsTheDatabaseTheURINames) {
    ZARIVOK_REQUIRE_POSTGRES();
    EmptyPostgresDatabase();
    // No history yet: nothing found, nothing made.
    EXPECT_EQ(Run({"--search", "x", "--history", TestPostgresUri()}), 0) << err.toStdString();
    EXPECT_EQ(out, "");
    EXPECT_EQ(PostgresRows("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"),
              QStringList{"0"});
    {
        PostgresHistory writer(TestPostgresUri(), PostgresHistory::Mode::kWrite);
        ASSERT_EQ(writer.Open().problem.toStdString(), "");
        ASSERT_FALSE(writer.Write(
            {"bot1", "a:6112"},
            {{1700000000000, HistoryKind::kTalk, "Lobby", "carol", "0010",
              QString::fromUtf8("<carol> \xc3\xa4rger")},
             {1700000000001, HistoryKind::kTalk, "Lobby", "carol", "0010", "<carol> other"}}));
    }
    EXPECT_EQ(Run({"--search", QString::fromUtf8("\xc3\x84RG"), "--history", TestPostgresUri()}), 0)
        << err.toStdString();
    EXPECT_EQ(QString::fromUtf8(out),
              FoundLineText({1700000000000, "Lobby", QString::fromUtf8("<carol> \xc3\xa4rger"),
                             HistoryKind::kTalk, "carol", "0010"}) +
                  "\n");
}

// What the pane says of the history's faults, as the user reads it.
const QString kOutage = "The history's database cannot be reached: ";
const QString kCannot = "The history cannot be written: ";
const QString kWrittenAgain = "The history is written again.";

// A bot that keeps its history in the tests' server, logged in, with three lines written; the
// faults are made to that server while the bot runs.
class PostgresHistoryFaultTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZARIVOK_REQUIRE_POSTGRES();
        EmptyPostgresDatabase();
        harness.WriteConfig(gateway.Port());
        harness.bot().Keeper().Start(
            std::make_unique<PostgresHistory>(TestPostgresUri(), PostgresHistory::Mode::kWrite));
        ASSERT_TRUE(harness.LogIn());
        ASSERT_TRUE(Gw::WaitUntil(
            [] {
                return PostgresRows("SELECT to_regclass('lines') IS NOT NULL") == QStringList{"t"};
            },
            30000));
        Say(3);
        ASSERT_TRUE(Gw::WaitUntil([&] { return Kept() == expected; }, 30000));
    }

    void TearDown() override { harness.bot().Keeper().Stop(); }

    static QStringList Kept() {
        return PostgresRows("SELECT text FROM lines WHERE text LIKE '%<carol> line %' ORDER BY id");
    }

    void Say(int count) {
        for (int i = 0; i < count; ++i, ++next) {
            gateway.SendLine(Gw::TalkLine("carol", "0010", "line " + QByteArray::number(next)));
            expected << QStringLiteral("<carol> line %1").arg(next);
        }
    }

    // The pane's lines that contain text, each checked for its colour.
    int PaneLines(const QString& text, ChatColour colour) {
        int lines = 0;
        for (const RecordingPane::Run& run : harness.pane.Runs()) {
            if (!run.text.contains(text)) continue;
            ++lines;
            EXPECT_EQ(run.colour, colour) << run.text.toStdString();
        }
        return lines;
    }

    Gw gateway;
    BotHarness harness;
    QStringList expected;
    int next = 0;
};

// The bot goes on through an outage of its database: the lines wait and are all written, in
// order, once the server is back; the user sees one yellow line for it, and one when the history
// is written again.
TEST_F(PostgresHistoryFaultTest, AnOutageIsOneYellowLineAndLosesNoLine) {
    if (!TestPostgresServer::Controllable()) {
        GTEST_SKIP() << "ZARIVOK_TEST_PGCTL and ZARIVOK_TEST_PGDATA are not set: run under "
                        "scripts/with-postgres";
    }
    TestPostgresServer server;
    ASSERT_TRUE(server.Stop());
    Say(5);
    ASSERT_TRUE(Gw::WaitUntil([&] { return harness.pane.Text().contains(kOutage); }, 30000));
    Say(5);
    ASSERT_TRUE(server.Start());
    Say(2);
    ASSERT_TRUE(Gw::WaitUntil([&] { return harness.pane.Text().contains(kWrittenAgain); }, 90000));
    ASSERT_TRUE(Gw::WaitUntil([&] { return Kept() == expected; }, 30000))
        << Kept().join(u'\n').toStdString();

    for (const RecordingPane::Run& run : harness.pane.Runs()) {
        if (run.text.contains(kOutage)) {
            // The server's own words, on one line.
            EXPECT_TRUE(QRegularExpression("^The history's database cannot be reached: [^\r\n]*"
                                           "[^.)( ]\\. Lines wait to be written\\.\r\n$")
                            .match(run.text)
                            .hasMatch())
                << run.text.toStdString();
        }
        EXPECT_FALSE(run.text.startsWith("The history cannot")) << run.text.toStdString();
    }
    EXPECT_EQ(PaneLines(kOutage, kYellow), 1);
    EXPECT_EQ(PaneLines(kWrittenAgain, kYellow), 1);
}

// A server that is reached but refuses the rows (its disk is full) is a fault of the history,
// not an outage: one red line however often the writer tries, on the same connection, and every
// line that waited is written in order once the server takes rows again.
TEST_F(PostgresHistoryFaultTest, RefusedRowsAreOneRedLineAndWritingResumes) {
    // Each refusal counts itself in a sequence, which no rollback takes back.
    PostgresRows(
        "CREATE SEQUENCE refusals; "
        "CREATE FUNCTION refuse() RETURNS trigger LANGUAGE plpgsql AS $$ BEGIN "
        "PERFORM nextval('refusals'); "
        "RAISE EXCEPTION 'could not extend file: No space left on device' "
        "USING ERRCODE = 'disk_full'; END $$; "
        "CREATE TRIGGER refuse BEFORE INSERT ON lines EXECUTE FUNCTION refuse()");
    Say(5);
    ASSERT_TRUE(Gw::WaitUntil([&] { return harness.pane.Text().contains(kCannot); }, 30000));
    Say(5);
    ASSERT_TRUE(Gw::WaitUntil(
        [] { return PostgresRows("SELECT last_value >= 3 FROM refusals") == QStringList{"t"}; },
        60000));
    EXPECT_EQ(PaneLines(kCannot, kRed), 1);

    PostgresRows("DROP TRIGGER refuse ON lines");
    Say(2);
    ASSERT_TRUE(Gw::WaitUntil([&] { return harness.pane.Text().contains(kWrittenAgain); }, 60000));
    ASSERT_TRUE(Gw::WaitUntil([&] { return Kept() == expected; }, 30000))
        << Kept().join(u'\n').toStdString();
    EXPECT_TRUE(harness.pane.Text().contains("could not extend file: No space left on device"));
    EXPECT_EQ(PaneLines(kCannot, kRed), 1);
    EXPECT_EQ(PaneLines(kOutage, kYellow), 0);
}

}  // namespace
}  // namespace zarivok::testing
