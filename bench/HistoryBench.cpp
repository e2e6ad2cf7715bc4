// The history's own figures: how fast the writer stores lines into SQLite with the full-text
// index, and how fast a search and seen answer with a million lines stored.
#include <QCoreApplication>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QVariant>
#include <QTemporaryDir>
#include <cstring>
#include <memory>

#include "BenchTable.h"
#include "history/HistorySearch.h"
#include "history/SqliteHistory.h"

using namespace zarivok;

namespace {

// Rows per Write call, and also the transaction size of the bare-table run: 200,000 written lines
// make 20 batches.
constexpr int kBatch = 10000;
constexpr int kWritten = 200000;
constexpr int kStored = 1000000;
// Every kRareEvery-th line holds the rare word: 100 of a million.
constexpr int kRareEvery = kStored / 100;

// Every row is written as this one bot, and BM_HistorySeen looks lines up under its server.
const HistoryBot kBot{QStringLiteral("bot1"), QStringLiteral("127.0.0.1:6112")};

const char* const kWords[] = {"hello", "channel", "anyone", "there", "game",  "tonight", "lol",
                              "what",  "about",   "server", "today", "ready", "maybe",   "later"};

// Lines of ordinary channel talk, the i-th one always the same.
HistoryRow Line(int i, qint64 time) {
    // Speakers cycle over 500 names, user0 to user499, so each name speaks every 500th line.
    const QString user = QStringLiteral("user%1").arg(i % 500);
    QString text = u'<' + user + QStringLiteral("> ");
    for (int w = 0; w < 6; ++w) {
        // The six words are chosen by (i*7 + w*3) mod 14; for i = 1 that gives indexes 7, 10, 13,
        // 2, 5 and 8.
        text += QLatin1String(kWords[(i * 7 + w * 3) % std::size(kWords)]) + u' ';
    }
    // Lines i = 0, 10000, up to 990000 carry the rare word, so a million stored lines hold exactly
    // 100 of them, the count the searches check for.
    if (i % kRareEvery == 0) text += QStringLiteral("xylophonist");
    text += QString::number(i);
    // time + i puts the lines one millisecond apart, so their order in time is their order of i.
    return {time + i, HistoryKind::kTalk,     QStringLiteral("Lobby"),
            user,     QStringLiteral("0010"), text};
}

void Fill(SqliteHistory& history, int from, int count) {
    std::vector<HistoryRow> rows;
    for (int start = from; start < from + count; start += kBatch) {
        rows.clear();
        // The min ends the last batch at from + count when count is not a whole number of batches.
        for (int i = start; i < std::min(from + count, start + kBatch); ++i) {
            rows.push_back(Line(i, 1700000000000));
        }
        // A true return from Write is taken as failure, and the process ends instead of timing a
        // broken run.
        if (history.Write(kBot, rows)) std::abort();
    }
}

void BM_HistoryWrite(benchmark::State& state) {
    for (auto _ : state) {
        // Making and opening a fresh history in its own temporary folder is untimed. So each
        // iteration starts empty and times only the 200,000 writes.
        state.PauseTiming();
        QTemporaryDir folder;
        auto history = std::make_unique<SqliteHistory>(folder.filePath("history.sqlite"),
                                                       SqliteHistory::Mode::kWrite);
        if (!history->Open().problem.isEmpty()) std::abort();
        state.ResumeTiming();
        Fill(*history, 0, kWritten);
        state.PauseTiming();
        // The history is closed while timing is paused, so the close is not counted.
        history.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWritten);
}
BENCHMARK(BM_HistoryWrite)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor under the writer: the same rows through Qt SQL into a bare table of SQLite (no
// index, no full-text index), in transactions of the same size.
void BM_HistoryWritePlain(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        QTemporaryDir folder;
        {
            // The connection is named so it can be removed after each iteration and added again in
            // the next one.
            QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), "plain");
            db.setDatabaseName(folder.filePath("plain.sqlite"));
            if (!db.open()) std::abort();
            QSqlQuery query(db);
            query.exec(QStringLiteral("PRAGMA journal_mode = WAL"));
            query.exec(QStringLiteral("PRAGMA synchronous = NORMAL"));
            query.exec(QStringLiteral(
                "CREATE TABLE lines (id INTEGER PRIMARY KEY, time INTEGER, bot INTEGER, "
                "channel TEXT, kind TEXT, user TEXT, user_key TEXT, flags TEXT, text TEXT)"));
            query.prepare(QStringLiteral(
                "INSERT INTO lines (time, bot, channel, kind, user, user_key, flags, text) "
                "VALUES (?, 1, ?, ?, ?, ?, ?, ?)"));
            state.ResumeTiming();
            for (int start = 0; start < kWritten; start += kBatch) {
                db.transaction();
                for (int i = start; i < start + kBatch; ++i) {
                    const HistoryRow row = Line(i, 1700000000000);
                    query.bindValue(0, row.timeMs);
                    query.bindValue(1, row.channel);
                    query.bindValue(2, HistoryKindName(row.kind));
                    query.bindValue(3, row.user);
                    query.bindValue(4, HistoryUserKey(row.user));
                    query.bindValue(5, row.flags);
                    query.bindValue(6, row.text);
                    if (!query.exec()) std::abort();
                }
                db.commit();
            }
            state.PauseTiming();
        }
        // The connection is removed only after the block has destroyed db and query, because Qt
        // wants no handle to a connection alive when it is removed.
        QSqlDatabase::removeDatabase("plain");
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kWritten);
}
BENCHMARK(BM_HistoryWritePlain)->Unit(benchmark::kMillisecond)->UseRealTime();

// A million lines, made once for the searches.
class Stored {
  public:
    // The store is made on the first call, by whichever benchmark comes first, outside that
    // benchmark's timed loop. The temporary folder and its file go when the program ends.
    static Stored& Get() {
        static Stored stored;
        return stored;
    }
    QString Path() const { return folder_.filePath("history.sqlite"); }

  private:
    // folder_ is built before the constructor body runs, so Path() already names a file inside it
    // while the million lines are written.
    Stored() {
        SqliteHistory history(Path(), SqliteHistory::Mode::kWrite);
        if (!history.Open().problem.isEmpty()) std::abort();
        Fill(history, 0, kStored);
    }
    QTemporaryDir folder_;
};

void Search(benchmark::State& state, const char* words) {
    SqliteHistory history(Stored::Get().Path(), SqliteHistory::Mode::kSearch);
    if (!history.Open().problem.isEmpty()) std::abort();
    // No user and no date bounds, with a limit of 100.
    HistoryQuery query{SearchWords(QString::fromUtf8(words)), {}, {}, {}, 100};
    std::vector<FoundLine> found;
    for (auto _ : state) {
        // With exactly 100 rare lines stored and a limit of 100, any count other than 100 means
        // the search went wrong, and the run ends.
        if (history.Search(query, &found) || found.size() != 100) std::abort();
    }
}
void BM_HistorySearchWord(benchmark::State& state) { Search(state, "xylophonist"); }
// A capitalised inner part of the word; it finds the same 100 lines only if the search matches
// parts of words and ignores case.
void BM_HistorySearchPart(benchmark::State& state) { Search(state, "LOPHON"); }
BENCHMARK(BM_HistorySearchWord)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistorySearchPart)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_HistorySeen(benchmark::State& state) {
    SqliteHistory history(Stored::Get().Path(), SqliteHistory::Mode::kSearch);
    if (!history.Open().problem.isEmpty()) std::abort();
    std::optional<SeenLine> seen;
    int i = 0;
    for (auto _ : state) {
        // Upper-case names are looked up against the stored lower-case ones, cycling over all 500
        // speakers, and each must be found.
        const QString user = QStringLiteral("USER%1").arg(i++ % 500);
        if (history.Seen(user, kBot.server, &seen) || !seen) std::abort();
    }
}
BENCHMARK(BM_HistorySeen)->Unit(benchmark::kMicrosecond)->UseRealTime();

// What the bot's start pays for its history: opening it for writing, with a million lines stored
// and with none.
void Open(benchmark::State& state, bool stored) {
    // The empty folder lives for the whole function. The first iteration makes its history file,
    // and later ones reopen that file, which still holds no lines.
    QTemporaryDir empty;
    const QString path = stored ? Stored::Get().Path() : empty.filePath("history.sqlite");
    for (auto _ : state) {
        // Each iteration opens the history and closes it when the history goes out of scope.
        SqliteHistory history(path, SqliteHistory::Mode::kWrite);
        if (!history.Open().problem.isEmpty()) std::abort();
    }
}
void BM_HistoryOpenStored(benchmark::State& state) { Open(state, true); }
void BM_HistoryOpenEmpty(benchmark::State& state) { Open(state, false); }
BENCHMARK(BM_HistoryOpenStored)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_HistoryOpenEmpty)->Unit(benchmark::kMillisecond)->UseRealTime();

int Table(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    // argv[0] is --table here, and the library takes it as the program name, not as a flag.
    const auto medians = bench::RunMedians(static_cast<int>(args.size()), args.data());
    const auto seconds = [&](const char* name) {
        const auto found = medians.find(name);
        return found == medians.end() ? 0.0 : found->second;
    };
    const double write = seconds("BM_HistoryWrite/real_time");
    // Medians are seconds per iteration, so 0.8 s for 200,000 lines gives 200000 / 0.8 / 1e3 = 250
    // k lines/s. A missing median reads as 0 and gives a rate of 0.
    const double rate = write > 0 ? kWritten / write / 1e3 : 0;
    const double plainWrite = seconds("BM_HistoryWritePlain/real_time");
    const double plain = plainWrite > 0 ? kWritten / plainWrite / 1e3 : 0;
    bench::PrintRow({"History: lines written into SQLite with the full-text index", rate,
                     "k lines/s", "the same rows into a bare table", plain, ">= 200 k lines/s",
                     bench::Verdict(rate >= 200), true});
    // Seconds times 1e3 gives the milliseconds that the 20 ms and 1 ms targets use.
    const double word = seconds("BM_HistorySearchWord/real_time") * 1e3;
    const double part = seconds("BM_HistorySearchPart/real_time") * 1e3;
    const double seen = seconds("BM_HistorySeen/real_time") * 1e3;
    bench::PrintRow({"History: search for a word in 100 of 1,000,000 lines", word, "ms", "", 0,
                     "<= 20 ms", bench::Verdict(word <= 20), false});
    bench::PrintRow({"History: the same for a part of the word", part, "ms", "", 0, "<= 20 ms",
                     bench::Verdict(part <= 20), false});
    bench::PrintRow({"History: seen with 1,000,000 lines", seen, "ms", "", 0, "<= 1 ms",
                     bench::Verdict(seen <= 1), false});
    const double openStored = seconds("BM_HistoryOpenStored/real_time") * 1e3;
    const double openEmpty = seconds("BM_HistoryOpenEmpty/real_time") * 1e3;
    // The target is met when opening the stored history costs at most a quarter more than opening
    // an empty one; an empty open of 2 ms allows 2.5 ms.
    bench::PrintRow({"History: opened at start with 1,000,000 lines", openStored, "ms",
                     "a new, empty history", openEmpty, "as fast",
                     bench::Verdict(openStored <= 1.25 * openEmpty), false});
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    // With --table as the first argument the table mode runs; anything else is a plain benchmark
    // run with the library's own report.
    if (argc >= 2 && std::strcmp(argv[1], "--table") == 0) return Table(argc - 1, argv + 1);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
