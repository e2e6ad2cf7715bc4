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

// The bot goes on through an outage of its database: the lines wait and are all written, in
// order, once the server is back; the user sees one yellow line for it, and one when the history
// is written again.
TEST(PostgresHistoryOutageTest, AnOutageIsOneYellowLineAndLosesNoLine) {
    ZARIVOK_REQUIRE_POSTGRES();
    if (!TestPostgresServer::Controllable()) {
        GTEST_SKIP() << "ZARIVOK_TEST_PGCTL and ZARIVOK_TEST_PGDATA are not set: run under "
                        "scripts/with-postgres";
    }
    EmptyPostgresDatabase();
    Gw gateway;
    BotHarness harness;
    harness.WriteConfig(gateway.Port());
    harness.bot().Keeper().Start(
        std::make_unique<PostgresHistory>(TestPostgresUri(), PostgresHistory::Mode::kWrite));
    ASSERT_TRUE(harness.LogIn());
    const auto kept = [] {
        return PostgresRows("SELECT text FROM lines WHERE text LIKE '%<carol> line %' ORDER BY id");
    };
    QStringList expected;
    int next = 0;
    const auto say = [&](int count) {
        for (int i = 0; i < count; ++i, ++next) {
            gateway.SendLine(Gw::TalkLine("carol", "0010", "line " + QByteArray::number(next)));
            expected << QStringLiteral("<carol> line %1").arg(next);
        }
    };
    ASSERT_TRUE(Gw::WaitUntil(
        [] { return PostgresRows("SELECT to_regclass('lines') IS NOT NULL") == QStringList{"t"}; },
        30000));
    say(3);
    ASSERT_TRUE(Gw::WaitUntil([&] { return kept() == expected; }, 30000));

    TestPostgresServer server;
    ASSERT_TRUE(server.Stop());
    const QString outage = "The history's database cannot be reached: ";
    say(5);
    ASSERT_TRUE(Gw::WaitUntil([&] { return harness.pane.Text().contains(outage); }, 30000));
    say(5);
    ASSERT_TRUE(server.Start());
    say(2);
    ASSERT_TRUE(Gw::WaitUntil(
        [&] { return harness.pane.Text().contains("The history is written again."); }, 90000));
    ASSERT_TRUE(Gw::WaitUntil([&] { return kept() == expected; }, 30000))
        << kept().join(u'\n').toStdString();

    int outageLines = 0;
    for (const RecordingPane::Run& run : harness.pane.Runs()) {
        if (run.text.contains(outage)) {
            ++outageLines;
            EXPECT_EQ(run.colour, kYellow);
            // The server's own words, on one line.
            EXPECT_TRUE(QRegularExpression("^The history's database cannot be reached: [^\r\n]*"
                                           "[^.)( ]\\. Lines wait to be written\\.\r\n$")
                            .match(run.text)
                            .hasMatch())
                << run.text.toStdString();
        }
        if (run.text.contains("The history is written again.")) {
            EXPECT_EQ(run.colour, kYellow);
        }
        EXPECT_FALSE(run.text.startsWith("The history cannot")) << run.text.toStdString();
    }
    EXPECT_EQ(outageLines, 1);
    harness.bot().Keeper().Stop();
}

}  // namespace
}  // namespace zarivok::testing
