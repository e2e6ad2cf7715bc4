#include <gtest/gtest.h>

#include <QThread>
#include <QUrl>
#include <algorithm>
#include <memory>
#include <vector>

#include "history/HistorySearch.h"
#include "history/PostgresHistory.h"
#include "support/TestPostgres.h"

namespace zarivok::testing {
namespace {

using Mode = PostgresHistory::Mode;

std::unique_ptr<PostgresHistory> Opened(Mode mode) {
    auto history = std::make_unique<PostgresHistory>(TestPostgresUri(), mode);
    const auto opened = history->Open();
    EXPECT_EQ(opened.problem.toStdString(), "");
    EXPECT_FALSE(opened.absent);
    return history;
}

HistoryRow Talk(qint64 time, const QString& user, const QString& text) {
    return {time, HistoryKind::kTalk, "Lobby", user, "0010", "<" + user + "> " + text};
}

class PostgresHistoryTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ZARIVOK_REQUIRE_POSTGRES();
        EmptyPostgresDatabase();
    }
};

TEST_F(PostgresHistoryTest, KeepsEveryKindOfRowAndFindsItBack) {
    const HistoryRow rows[] = {
        {1000, HistoryKind::kTalk, "Lobby", "Carol", "0010", "<Carol> hello"},
        {1001, HistoryKind::kEmote, "Lobby", "Carol", "0010", "<Carol waves>"},
        {1002, HistoryKind::kWhisperFrom, "Lobby", "Carol", "0010", "<From: Carol> psst"},
        {1003, HistoryKind::kWhisperTo, "Lobby", "Carol", "", "<To: Carol> hush"},
        {1004, HistoryKind::kJoin, "Lobby", "Carol", "0010", "-- Carol has joined"},
        {1005, HistoryKind::kLeave, "Lobby", "Carol", "0010", "-- Carol has left"},
        {1006, HistoryKind::kFlags, "Lobby", "Carol", "0012", ""},
        {1007, HistoryKind::kInfo, "Lobby", "", "", "news of the day"},
        {1008, HistoryKind::kError, "Lobby", "", "", "bad command"},
        {1009, HistoryKind::kBroadcast, "Lobby", "", "", "server going down"},
        {1010, HistoryKind::kOwn, "Lobby", "bot1", "", "<bot1> hi all"},
    };
    // Kept in arrival order even within one millisecond.
    const HistoryRow same = {1010, HistoryKind::kOwn, "Lobby", "bot1", "", "<bot1> again"};
    {
        auto history = Opened(Mode::kWrite);
        ASSERT_FALSE(history->Write({"bot1", "host:6112"},
                                    std::vector<HistoryRow>(std::begin(rows), std::end(rows))));
        ASSERT_FALSE(history->Write({"bot1", "host:6112"}, {same}));
    }
    QStringList expected;
    for (const HistoryRow& row : rows) {
        expected << QStringList{QString::number(row.timeMs),
                                HistoryKindName(row.kind),
                                row.user,
                                row.user.toLower(),
                                row.flags,
                                row.channel,
                                row.text}
                        .join(u'|');
    }
    expected << "1010|own|bot1|bot1||Lobby|<bot1> again";
    EXPECT_EQ(PostgresRows(
                  "SELECT time, kind, \"user\", user_key, flags, channel, text FROM lines "
                  "JOIN bots ON bots.id = lines.bot WHERE bots.account = 'bot1' ORDER BY lines.id")
                  .join(u'\n')
                  .toStdString(),
              expected.join(u'\n').toStdString());

    auto reader = Opened(Mode::kSearch);
    for (const HistoryRow& row : rows) {
        std::vector<FoundLine> found;
        HistoryQuery query{SearchWords(row.text), row.user, row.timeMs, row.timeMs + 1, 100};
        ASSERT_FALSE(reader->Search(query, &found));
        // The flags row has no text and is never found.
        ASSERT_EQ(found.size(), row.kind == HistoryKind::kFlags ? 0u : 1u) << row.timeMs;
        if (found.empty()) continue;
        EXPECT_EQ(found[0].text, row.text);
        EXPECT_EQ(found[0].channel, "Lobby");
        EXPECT_EQ(found[0].timeMs, row.timeMs);
    }
}

TEST_F(PostgresHistoryTest, EveryCharacterOfAWordIsLiteralInAnyLetterCase) {
    const QString nul = QString::fromUtf16(u"nul\0here", 8);
    const QString texts[] = {
        "<carol> the \"quoted\" word",
        "<carol> a*b and -x ^y",
        "<dave> 100% of_it",
        "<dave> OR NEAR(a b) here",
        QString::fromUtf8("<carol> \xc3\xa4rger today"),
        QString::fromUtf8("<dave> \xce\xa9mega back\\slash"),
        "<dave> axb 1x0 ab cd",
        "<carol> " + nul,
    };
    std::vector<HistoryRow> rows;
    qint64 time = 1700000000000;
    for (const QString& text : texts) {
        rows.push_back(
            Talk(time, text.mid(1, text.indexOf(u'>') - 1), text.mid(text.indexOf(u'>') + 2)));
        time += 86400000;
    }
    rows.push_back({time, HistoryKind::kFlags, "Lobby", "carol", "0012", ""});
    {
        auto writer = Opened(Mode::kWrite);
        ASSERT_FALSE(writer->Write({"bot1", "host:6112"}, rows));
    }
    const QString stored = QStringLiteral("<carol> nul\ufffdhere");
    const QString quoted = texts[0], star = texts[1], percent = texts[2], near = texts[3],
                  aerger = texts[4], omega = texts[5], axb = texts[6];
    const struct {
        QString words;
        QStringList expected;
    } cases[] = {
        {"\"quoted\"", {quoted}},
        {"\"quo", {quoted}},
        {"a*b", {star}},
        {"*", {star}},
        {"-x ^y", {star}},
        {"OR near(", {near}},
        {"near(a", {near}},
        {"or", {quoted, near}},
        // Letter case beyond ASCII, both ways.
        {QString::fromUtf8("\xc3\x84RGER"), {aerger}},
        {"RGE TOD", {aerger}},
        {QString::fromUtf8("\xcf\x89MEGA"), {omega}},
        // LIKE's wildcards and escape are only themselves.
        {"%", {percent}},
        {"_", {percent}},
        {"100% of_", {percent}},
        {"1_0", {}},
        {"a%b", {}},
        {"1%0", {}},
        {"\\", {omega}},
        {"k\\s", {omega}},
        {"\\%", {}},
        {"ab cd", {axb}},
        {"missing", {}},
        // A NUL is kept as U+FFFD, and looked for as what it was stored as.
        {nul, {stored}},
        {QString(QChar(0)), {stored}},
        {QStringLiteral("\ufffd"), {stored}},
    };
    auto reader = Opened(Mode::kSearch);
    for (const auto& [words, expected] : cases) {
        std::vector<FoundLine> found;
        ASSERT_FALSE(reader->Search({SearchWords(words), {}, {}, {}, 100}, &found));
        QStringList texts;
        for (const FoundLine& line : found) texts << line.text;
        EXPECT_EQ(texts.join(u'\n').toStdString(), expected.join(u'\n').toStdString())
            << words.toStdString();
    }
}

TEST_F(PostgresHistoryTest, UserDatesAndLimitNarrowItToTheLastMatchesOldestFirst) {
    const qint64 day = 86400000, start = 1700000000000;
    {
        auto writer = Opened(Mode::kWrite);
        ASSERT_FALSE(
            writer->Write({"bot1", "host:6112"},
                          {Talk(start, "carol", "one here"), Talk(start + day, "Dave", "two here"),
                           Talk(start + 2 * day, "carol", "three here"),
                           Talk(start + 3 * day, QString::fromUtf8("\xc3\x84rne"), "four here")}));
    }
    const struct {
        QString user;
        std::optional<qint64> since, until;
        int limit;
        QStringList expected;
    } cases[] = {
        {"",
         {},
         {},
         100,
         {"<carol> one here", "<Dave> two here", "<carol> three here",
          QString::fromUtf8("<\xc3\x84rne> four here")}},
        {"CAROL", {}, {}, 100, {"<carol> one here", "<carol> three here"}},
        {"dave", {}, {}, 100, {"<Dave> two here"}},
        {QString::fromUtf8("\xc3\xa4RNE"),
         {},
         {},
         100,
         {QString::fromUtf8("<\xc3\x84rne> four here")}},
        {"", {}, {}, 2, {"<carol> three here", QString::fromUtf8("<\xc3\x84rne> four here")}},
        {"carol", {}, {}, 1, {"<carol> three here"}},
        {"", start + day, start + 2 * day, 100, {"<Dave> two here"}},
        {"",
         start + day,
         {},
         100,
         {"<Dave> two here", "<carol> three here", QString::fromUtf8("<\xc3\x84rne> four here")}},
        {"", {}, start + day, 100, {"<carol> one here"}},
    };
    auto reader = Opened(Mode::kSearch);
    for (const auto& [user, since, until, limit, expected] : cases) {
        std::vector<FoundLine> found;
        ASSERT_FALSE(reader->Search({SearchWords("here"), user, since, until, limit}, &found));
        QStringList texts;
        for (const FoundLine& line : found) texts << line.text;
        EXPECT_EQ(texts, expected) << user.toStdString() << " " << limit;
    }
}

// U+0000 cannot be stored; the row is kept all the same, with U+FFFD in its place, rather than
// failing at every try.
TEST_F(PostgresHistoryTest, ARowWithNulInEveryFieldIsWritten) {
    const QString nul(QChar(0));
    const HistoryRow row = {
        5,          HistoryKind::kTalk,         "Lo" + nul + "bby", "ev" + nul + "il",
        "00" + nul, "<ev" + nul + "il> x" + nul};
    {
        auto writer = Opened(Mode::kWrite);
        ASSERT_FALSE(writer->Write({"bot" + nul, "host" + nul}, {row}));
        std::optional<SeenLine> seen;
        ASSERT_FALSE(writer->Seen("EV" + nul + "IL", "host" + nul, &seen));
        ASSERT_TRUE(seen.has_value());
        EXPECT_EQ(seen->user, QStringLiteral("ev\ufffdil"));
    }
    EXPECT_EQ(PostgresRows("SELECT account, server, channel, \"user\", flags, text FROM lines "
                           "JOIN bots ON bots.id = lines.bot"),
              QStringList{QStringLiteral(
                  "bot\ufffd|host\ufffd|Lo\ufffdbby|ev\ufffdil|00\ufffd|<ev\ufffdil> x\ufffd")});
}

// A fleet: two bots on one server and one on another share the database.
TEST_F(PostgresHistoryTest, SeenAnswersAcrossTheBotsOfOneServerAndRetentionKeepsToItsOwnBot) {
    const HistoryBot first{"bot1", "a:6112"}, second{"bot2", "a:6112"}, other{"bot3", "b:6112"};
    auto one = Opened(Mode::kWrite);
    auto two = Opened(Mode::kWrite);
    auto three = Opened(Mode::kWrite);
    std::vector<HistoryRow> old;
    for (int i = 0; i < 5; ++i) old.push_back(Talk(1000 + i, "carol", "old"));
    ASSERT_FALSE(one->Write(first, old));
    ASSERT_FALSE(two->Write(
        second, {{2000, HistoryKind::kLeave, "Elsewhere", "Carol", "0010", "-- Carol has left"},
                 {2500, HistoryKind::kFlags, "Elsewhere", "carol", "0012", ""}}));
    ASSERT_FALSE(three->Write(other, {Talk(3000, "carol", "on b")}));

    const struct {
        QString user, server;
        std::optional<SeenLine> expected;
    } seenCases[] = {
        {"CAROL", "a:6112", SeenLine{"Carol", "Elsewhere", 2000}},
        {"carol", "b:6112", SeenLine{"carol", "Lobby", 3000}},
        {"carol", "c:6112", std::nullopt},
        {"dave", "a:6112", std::nullopt},
    };
    for (const auto& [user, server, expected] : seenCases) {
        std::optional<SeenLine> seen;
        ASSERT_FALSE(one->Seen(user, server, &seen));
        ASSERT_EQ(seen.has_value(), expected.has_value()) << server.toStdString();
        if (!seen) continue;
        EXPECT_EQ(seen->user, expected->user);
        EXPECT_EQ(seen->channel, expected->channel);
        EXPECT_EQ(seen->timeMs, expected->timeMs);
    }

    // In batches, the oldest first, this bot's alone.
    EXPECT_EQ(one->DeleteOlder(first, 5000, 2), 2);
    EXPECT_EQ(one->DeleteOlder(first, 1004, 2), 2);
    EXPECT_EQ(one->DeleteOlder(first, 1004, 2), 0);
    EXPECT_EQ(PostgresRows("SELECT account, time FROM lines JOIN bots ON bots.id = lines.bot "
                           "ORDER BY lines.id"),
              (QStringList{"bot1|1004", "bot2|2000", "bot2|2500", "bot3|3000"}));
}

TEST_F(PostgresHistoryTest, AnImportNotesItsLinesInTheSameTransaction) {
    auto history = Opened(Mode::kWrite);
    const HistoryBot bot{"bot1", "a:6112"}, other{"bot2", "a:6112"};
    const QString log = "2026-12-11.log";
    qint64 lines = -1;
    ASSERT_FALSE(history->ImportedLines(bot, log, &lines));
    EXPECT_EQ(lines, 0);
    ASSERT_FALSE(
        history->WriteImported(bot, {Talk(1, "carol", "a"), Talk(2, "carol", "b")}, log, 2));
    ASSERT_FALSE(history->WriteImported(bot, {Talk(3, "carol", "c")}, log, 3));
    ASSERT_FALSE(history->ImportedLines(bot, log, &lines));
    EXPECT_EQ(lines, 3);
    ASSERT_FALSE(history->ImportedLines(other, log, &lines));
    EXPECT_EQ(lines, 0);
    ASSERT_FALSE(history->ImportedLines(bot, "2026-12-12.log", &lines));
    EXPECT_EQ(lines, 0);
    EXPECT_EQ(PostgresRows("SELECT text FROM lines ORDER BY id"),
              (QStringList{"<carol> a", "<carol> b", "<carol> c"}));
    // A batch that fails leaves neither its rows nor its note.
    PostgresRows("ALTER TABLE lines ADD CONSTRAINT no_d CHECK (text <> '<carol> d')");
    EXPECT_TRUE(
        history->WriteImported(bot, {Talk(4, "carol", "e"), Talk(5, "carol", "d")}, log, 5));
    EXPECT_FALSE(history->Outage());
    ASSERT_FALSE(history->ImportedLines(bot, log, &lines));
    EXPECT_EQ(lines, 3);
    EXPECT_EQ(PostgresRows("SELECT count(*) FROM lines"), QStringList{"3"});
}

// What an import compares a log's lines with: the bot's own rows in the span, their text intact.
TEST_F(PostgresHistoryTest, KeptLinesAreTheBotsRowsFromTheSpansStartToBeforeItsEnd) {
    auto history = Opened(Mode::kWrite);
    const HistoryBot bot{"bot1", "a:6112"}, other{"bot2", "a:6112"};
    ASSERT_FALSE(
        history->Write(bot, {Talk(1000, "carol", "before"), Talk(2000, "carol", "first"),
                             Talk(2999, "carol", "a bell \a"), Talk(3000, "carol", "at the end")}));
    ASSERT_FALSE(history->Write(other, {Talk(2500, "carol", "another bot's")}));
    std::vector<std::pair<qint64, QString>> lines;
    ASSERT_FALSE(history->KeptLines(bot, 2000, 3000, &lines));
    std::sort(lines.begin(), lines.end());
    const std::vector<std::pair<qint64, QString>> expected = {{2000, "<carol> first"},
                                                              {2999, "<carol> a bell \a"}};
    EXPECT_EQ(lines, expected);
}

// Many bots starting at once on a new database take turns at making the schema; a later start
// finds it made and changes nothing; a search before any bot wrote finds no history and makes
// nothing.
TEST_F(PostgresHistoryTest, TheSchemaIsMadeOnceAndOpenedAgain) {
    {
        PostgresHistory search(TestPostgresUri(), Mode::kSearch);
        EXPECT_TRUE(search.Open().absent);
        EXPECT_EQ(PostgresRows("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"),
                  QStringList{"0"});
    }
    std::vector<QString> problems(4);
    std::vector<std::unique_ptr<QThread>> threads;
    for (size_t i = 0; i < problems.size(); ++i) {
        threads.emplace_back(QThread::create([&problems, i] {
            PostgresHistory history(TestPostgresUri(), Mode::kWrite);
            problems[i] = history.Open().problem;
            if (problems[i].isEmpty()) {
                if (auto failed = history.Write({QString("bot%1").arg(i), "a:6112"},
                                                {Talk(static_cast<qint64>(i), "carol", "start")})) {
                    problems[i] = *failed;
                }
            }
        }));
        threads.back()->start();
    }
    for (auto& thread : threads) ASSERT_TRUE(thread->wait(60000));
    for (const QString& problem : problems) EXPECT_EQ(problem.toStdString(), "");
    EXPECT_EQ(PostgresRows("SELECT version FROM history_schema"), QStringList{"1"});
    EXPECT_EQ(PostgresRows("SELECT count(*) FROM lines"), QStringList{"4"});

    {
        auto again = Opened(Mode::kWrite);
        ASSERT_FALSE(again->Write({"bot0", "a:6112"}, {Talk(9, "carol", "again")}));
    }
    EXPECT_EQ(PostgresRows("SELECT version FROM history_schema"), QStringList{"1"});
    EXPECT_EQ(PostgresRows("SELECT count(*) FROM bots"), QStringList{"4"});
    auto reader = Opened(Mode::kSearch);
    std::vector<FoundLine> found;
    ASSERT_FALSE(reader->Search({SearchWords("AGAIN"), {}, {}, {}, 100}, &found));
    EXPECT_EQ(found.size(), 1u);

    // A schema from a newer program is left alone.
    PostgresRows("UPDATE history_schema SET version = 99");
    for (const Mode mode : {Mode::kWrite, Mode::kSearch}) {
        PostgresHistory newer(TestPostgresUri(), mode);
        EXPECT_TRUE(newer.Open().problem.contains("newer than this program's"));
    }
}

// Qt's driver builds libpq's connection string from the URI's parts: each value must arrive as
// the URI gave it, quotes, backslashes, blanks and ';' included, and the bot names itself when
// the URI does not.
TEST_F(PostgresHistoryTest, TheURIsValuesReachTheServerIntact) {
    const auto names = [] {
        return PostgresRows(
            "SELECT application_name, usename FROM pg_stat_activity "
            "WHERE application_name LIKE 'zarivok%' ORDER BY application_name");
    };
    const QString odd = "zarivok's \\ 'fleet' \\' x";
    const QString uri = TestPostgresUri() + "&application_name=" + QUrl::toPercentEncoding(odd);
    PostgresHistory named(uri, Mode::kWrite);
    ASSERT_EQ(named.Open().problem.toStdString(), "");
    PostgresHistory plain(TestPostgresUri(), Mode::kSearch);
    ASSERT_EQ(plain.Open().problem.toStdString(), "");
    EXPECT_EQ(names(), (QStringList{"zarivok|postgres", odd + "|postgres"}));
    // A database name with a quote and a ';' is asked for as it is.
    PostgresHistory missing(TestPostgresUri().replace("/zarivok_test?", "/no%27such%3Bdb?"),
                            Mode::kSearch);
    const auto opened = missing.Open();
    EXPECT_TRUE(opened.problem.contains("database \"no'such;db\" does not exist"))
        << opened.problem.toStdString();
    EXPECT_FALSE(missing.Outage());
}

}  // namespace
}  // namespace zarivok::testing
