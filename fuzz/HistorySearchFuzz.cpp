// The history's search against a plain scan of the same rows.
//
// The input is rows and words: its first byte gives the limit, then its fields, split at 0x01,
// are the rows' texts, and the last field is the search, split at 0x02 into words. A text's
// first byte picks its time (equal times are frequent, so that the order among them counts) and
// whether it is a flags row. The rows are written to a history file through the writer's own
// path, searched, and deleted again.
//
// The property: the search gives exactly the rows a scan gives, where a row matches when every
// word is part of its text with both case-folded as Qt folds them; flags rows never match; the
// last `limit` matches, oldest first, the rows of one time in the order they were written.
#include <QCoreApplication>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <algorithm>
#include <memory>
#include <vector>

#include "Breach.h"
#include "history/SqliteHistory.h"

using namespace zarivok;
using zarivok::fuzz::Breach;
using zarivok::fuzz::Escaped;

namespace {

const HistoryBot kBot{"bot1", "127.0.0.1:6112"};
constexpr qint64 kStartMs = 1700000000000;

struct Setting {
    QTemporaryDir folder;
    std::unique_ptr<SqliteHistory> history;
};

Setting& TheSetting() {
    static Setting* setting = [] {
        static int argc = 1;
        static char name[] = "fuzz_historysearch";
        static char* argv[] = {name, nullptr};
        new QCoreApplication(argc, argv);
        auto* made = new Setting;
        made->history = std::make_unique<SqliteHistory>(made->folder.filePath("history.sqlite"),
                                                        SqliteHistory::Mode::kWrite);
        const HistoryDatabase::Opened opened = made->history->Open();
        if (!opened.problem.isEmpty()) Breach("the history does not open", opened.problem.toUtf8());
        return made;
    }();
    return *setting;
}

QByteArray Evidence(const std::vector<HistoryRow>& rows, const QStringList& words, int limit,
                    const QStringList& expected, const QStringList& found) {
    QByteArray out = "  limit " + QByteArray::number(limit) + "\n";
    for (const HistoryRow& row : rows) {
        out += "  row " + QByteArray::number(row.timeMs - kStartMs) + " " +
               HistoryKindName(row.kind).data() + " [" + Escaped(row.text) + "]\n";
    }
    for (const QString& word : words) out += "  word [" + Escaped(word) + "]\n";
    for (const QString& text : expected) out += "  expected [" + Escaped(text) + "]\n";
    for (const QString& text : found) out += "  found    [" + Escaped(text) + "]\n";
    return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1) return 0;
    Setting& setting = TheSetting();
    const int limit = 1 + data[0] % 5;
    const QByteArray bytes(reinterpret_cast<const char*>(data) + 1,
                           static_cast<qsizetype>(size) - 1);
    QByteArrayList fields = bytes.split('\x01');
    const QByteArray search = fields.takeLast();
    if (fields.size() > 12) return 0;

    std::vector<HistoryRow> rows;
    for (const QByteArray& field : fields) {
        const int pick = field.isEmpty() ? 0 : static_cast<unsigned char>(field[0]);
        HistoryRow row;
        row.timeMs = kStartMs + (pick % 3) * 1000;
        row.kind = pick % 7 == 6 ? HistoryKind::kFlags : HistoryKind::kTalk;
        row.channel = QStringLiteral("Lobby");
        row.user = QStringLiteral("carol");
        row.text = QString::fromUtf8(field.mid(1));
        rows.push_back(row);
    }
    QStringList words;
    for (const QByteArray& word : search.split('\x02')) {
        if (!word.isEmpty()) words << QString::fromUtf8(word);
    }

    // The scan: written order breaks ties of time, as the row ids do.
    std::vector<size_t> order(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return rows[a].timeMs < rows[b].timeMs; });
    QStringList expected;
    for (const size_t i : order) {
        const HistoryRow& row = rows[i];
        if (row.kind == HistoryKind::kFlags) continue;
        const QString folded = row.text.toCaseFolded();
        const bool all = std::all_of(words.begin(), words.end(), [&](const QString& word) {
            return folded.contains(word.toCaseFolded());
        });
        if (all) expected << row.text;
    }
    if (expected.size() > limit) expected = expected.mid(expected.size() - limit);

    SqliteHistory& history = *setting.history;
    if (const auto problem = history.Write(kBot, rows)) {
        Breach("the rows are not written", problem->toUtf8());
    }
    std::vector<FoundLine> found;
    const auto problem = history.Search({words, {}, {}, {}, limit}, &found);
    QStringList texts;
    for (const FoundLine& line : found) texts << line.text;
    if (problem) {
        Breach("the search fails",
               problem->toUtf8() + "\n" + Evidence(rows, words, limit, expected, texts));
    }
    if (texts != expected) {
        Breach("the search differs from a scan of the rows",
               Evidence(rows, words, limit, expected, texts));
    }
    if (history.DeleteOlder(kBot, kStartMs + 10000, 100) != static_cast<int>(rows.size())) {
        Breach("the rows are not deleted again");
    }
    return 0;
}
