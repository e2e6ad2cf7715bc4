#include "history/LogImport.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>
#include <map>

#include "display/EscapeControls.h"

namespace zarivok {
namespace {

// A line longer than this is no line the bot wrote: the rest of it is left out.
constexpr qsizetype kMostLineBytes = 16 * 1024;
constexpr qint64 kReadBytes = 1024 * 1024;
// A log's stamps are whole seconds of its local day; the rows the bot kept live for its lines
// were timed apart from the stamp, and may fall in the second before or after it.
constexpr qint64 kSecondMs = 1000;

std::optional<QDate> DayLogDate(const QString& name) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\.log$"));
    if (!form.match(name).hasMatch()) return std::nullopt;
    const QDate date = QDate::fromString(name.first(10), Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    return date;
}

// Gives line each line of file that ends in a line end (the rest of a longer one left out) until
// it returns false; false then. *last: the last line, without its end; *cut: it was longer.
template <typename Line>
bool EachLine(QFile& file, QString* unreadable, QByteArray* last, bool* cut, Line&& line) {
    for (;;) {
        const QByteArray chunk = file.read(kReadBytes);
        if (chunk.isEmpty()) {
            if (file.error() != QFileDevice::NoError) *unreadable = file.errorString();
            return true;
        }
        qsizetype start = 0;
        for (;;) {
            const qsizetype end = chunk.indexOf('\n', start);
            const qsizetype stop = end < 0 ? chunk.size() : end;
            const qsizetype room = kMostLineBytes - last->size();
            if (!*cut) last->append(chunk.constData() + start, std::min(stop - start, room));
            *cut = *cut || stop - start > room;
            if (end < 0) break;
            const bool more = line(QByteArrayView(*last));
            last->clear();
            *cut = false;
            start = end + 1;
            if (!more) return false;
        }
    }
}

// One log into the history from the line after those already in; false when the history failed
// (result->problem says how). *unreadable: the file's problem, when it could not be read.
class OneLog {
  public:
    OneLog(const LogImport& import, HistoryDatabase& database, const QString& name,
           const QString& path, const QDate& date, const DayLogContext& context, qint64 skip)
        : import_(import),
          database_(database),
          name_(name),
          path_(path),
          date_(date),
          start_(context),
          skip_(skip),
          rows_(date, context, skip),
          noted_(skip),
          // The bot writes today's log, and yesterday's until its first line after midnight.
          live_(date >= import.today.addDays(-1)) {}

    bool Run(QFile& file, QString* unreadable) {
        QByteArray line;
        bool cut = false;
        if (!EachLine(file, unreadable, &line, &cut, [this](QByteArrayView read) {
                rows_.Read(read, &batch_);
                return static_cast<qsizetype>(batch_.size()) < import_.batch || Write();
            })) {
            return false;
        }
        if (unreadable->isEmpty() && !live_) {
            if (!line.isEmpty() || cut) rows_.Read(line, &batch_);
            rows_.Finish(&batch_);
        }
        return Write();
    }

    qint64 Added() const { return added_; }
    const DayLogContext& Context() const { return rows_.Context(); }
    const QString& Problem() const { return problem_; }

  private:
    using KeptKey = std::pair<qint64, QString>;  // the second, the text as the log writes it

    // A log of a day the history was already kept on holds lines the bot kept live as well.
    // Read before this log's first write, so that none of its own rows is counted.
    bool ReadKept() {
        kept_.emplace();
        std::vector<std::pair<qint64, QString>> lines;
        const qint64 fromMs = date_.startOfDay().toMSecsSinceEpoch() - 2 * kSecondMs;
        const qint64 untilMs = date_.addDays(1).startOfDay().toMSecsSinceEpoch() + 2 * kSecondMs;
        if (const auto problem = database_.KeptLines(import_.bot, fromMs, untilMs, &lines)) {
            problem_ = QStringLiteral("the history cannot be read: ") + *problem;
            return false;
        }
        QByteArray escaped;
        for (const auto& [timeMs, text] : lines) {
            // The log makes the control characters visible: the kept text compares as it would.
            escaped.clear();
            AppendEscapedUtf8(text, escaped);
            ++(*kept_)[{timeMs / kSecondMs, QString::fromUtf8(escaped)}];
        }
        if (skip_ > 0) TakeEarlierLines();
        return true;
    }

    // The lines an earlier import read each stand for one of the rows: the one it added, or the
    // one the bot kept that it was taken for. Left counted, they would stop equal new lines.
    void TakeEarlierLines() {
        QFile file(path_);
        if (!file.open(QIODevice::ReadOnly)) return;
        DayLogRows earlier(date_, start_);
        std::vector<HistoryRow> rows;
        qint64 read = 0;
        QByteArray line;
        bool cut = false;
        QString unreadable;
        const bool whole = EachLine(file, &unreadable, &line, &cut, [&](QByteArrayView text) {
            if (read == skip_) return false;
            ++read;
            earlier.Read(text, &rows);
            return true;
        });
        // The last line, without its end, is read only once the file has no more.
        if (whole && read < skip_ && (!line.isEmpty() || cut)) earlier.Read(line, &rows);
        if (earlier.LinesDone() < skip_) earlier.Finish(&rows);
        for (const HistoryRow& row : rows) TakeKept(row);
    }

    // Whether row is one the bot kept live; each kept row stands for one line of the log only,
    // so that equal lines it kept fewer times than the log holds them still come in.
    bool TakeKept(const HistoryRow& row) {
        if (kept_->empty()) return false;
        const qint64 second = row.timeMs / kSecondMs;
        for (const qint64 near : {second, second - 1, second + 1}) {
            const auto found = kept_->find(KeptKey{near, row.text});
            if (found == kept_->end()) continue;
            if (--found->second == 0) kept_->erase(found);
            return true;
        }
        return false;
    }

    bool Write() {
        const qint64 done = rows_.LinesDone();
        if (done <= noted_ && batch_.empty()) return true;
        if (!batch_.empty()) {
            if (!kept_ && !ReadKept()) return false;
            std::erase_if(batch_, [this](const HistoryRow& row) { return TakeKept(row); });
        }
        if (const auto problem =
                database_.WriteImported(import_.bot, batch_, name_, std::max(done, noted_))) {
            problem_ = QStringLiteral("the history cannot be written: ") + *problem;
            return false;
        }
        added_ += static_cast<qint64>(batch_.size());
        noted_ = std::max(done, noted_);
        batch_.clear();
        return true;
    }

    const LogImport& import_;
    HistoryDatabase& database_;
    const QString& name_;
    QString path_;
    QDate date_;
    DayLogContext start_;
    qint64 skip_;
    DayLogRows rows_;
    qint64 noted_;
    bool live_;
    // The rows of the log's day in the history, by second and text: how many of each.
    std::optional<std::map<KeptKey, int>> kept_;
    std::vector<HistoryRow> batch_;
    qint64 added_ = 0;
    QString problem_;
};

QString Count(qint64 count, const char* one, const char* many) {
    return QString::number(count) + u' ' + QLatin1String(count == 1 ? one : many);
}

}  // namespace

LogImportResult ImportDayLogs(const LogImport& import, HistoryDatabase& database,
                              const std::function<void(const LogImportStep&)>& step) {
    LogImportResult result;
    const QDir folder(import.folder);
    std::vector<std::pair<QString, QDate>> logs;
    // Named by the date, so in name order they are in date order.
    for (const QString& name :
         folder.entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name)) {
        if (const auto date = DayLogDate(name)) logs.emplace_back(name, *date);
    }
    const int count = static_cast<int>(logs.size());
    DayLogContext context = import.start;
    for (int i = 0; i < count; ++i) {
        const auto& [name, date] = logs[static_cast<size_t>(i)];
        LogImportStep said{LogImportStep::What::kReading, name, i + 1, count, 0, {}};
        step(said);
        qint64 skip = 0;
        if (const auto problem = database.ImportedLines(import.bot, name, &skip)) {
            result.problem = QStringLiteral("the history cannot be read: ") + *problem;
            return result;
        }
        QFile file(folder.filePath(name));
        QString unreadable;
        OneLog log(import, database, name, folder.filePath(name), date, context, skip);
        if (!file.open(QIODevice::ReadOnly)) {
            unreadable = file.errorString();
        } else if (!log.Run(file, &unreadable)) {
            result.lines += log.Added();
            result.problem = log.Problem();
            return result;
        }
        context = log.Context();
        result.lines += log.Added();
        if (log.Added() > 0) ++result.logs;
        if (!unreadable.isEmpty()) {
            ++result.unreadable;
            said.what = LogImportStep::What::kUnreadable;
            said.problem = unreadable;
            step(said);
        }
        said.what = LogImportStep::What::kRead;
        said.lines = log.Added();
        step(said);
    }
    return result;
}

int PrintLogImport(const LogImport& import, HistoryDatabase& database, std::FILE* err) {
    const auto say = [err](const QString& text) {
        std::fputs(text.toUtf8().constData(), err);
        std::fflush(err);
    };
    const HistoryDatabase::Opened opened = database.Open();
    if (!opened.movedAside.isEmpty()) {
        say(QStringLiteral("zarivok: the history file was not a database: it is kept as %1, and "
                           "a new one is begun.\n")
                .arg(opened.movedAside));
    }
    if (!opened.problem.isEmpty()) {
        say(QStringLiteral("zarivok: the history cannot be opened: %1\n").arg(opened.problem));
        return 2;
    }
    // On a terminal one line says where the import is, rewritten in place; in a file each log
    // that added lines has a line of its own, and the logs with nothing new none.
    const bool terminal = ::isatty(::fileno(err)) == 1;
    const QString clear = QStringLiteral("\r\x1b[K");
    bool progressShown = false;
    const LogImportResult result = ImportDayLogs(import, database, [&](const LogImportStep& step) {
        const QString path = QDir(import.folder).filePath(step.log);
        switch (step.what) {
            case LogImportStep::What::kReading:
                if (terminal) {
                    say(clear + QStringLiteral("zarivok: reading %1 (%2 of %3)")
                                    .arg(step.log)
                                    .arg(step.number)
                                    .arg(step.count));
                    progressShown = true;
                }
                return;
            case LogImportStep::What::kUnreadable:
                say((progressShown ? clear : QString()) +
                    QStringLiteral("zarivok: %1 cannot be read, skipped: %2\n")
                        .arg(path, step.problem));
                progressShown = false;
                return;
            case LogImportStep::What::kRead:
                if (!terminal && step.lines > 0) {
                    say(QStringLiteral("zarivok: %1: %2 imported\n")
                            .arg(step.log, Count(step.lines, "line", "lines")));
                }
                return;
        }
    });
    database.Close();
    if (progressShown) say(clear);
    if (result.problem) {
        say(QStringLiteral("zarivok: %1\n").arg(*result.problem));
        return 2;
    }
    QString summary =
        QStringLiteral("zarivok: %1 of %2 imported.")
            .arg(Count(result.lines, "line", "lines"), Count(result.logs, "log", "logs"));
    if (result.unreadable > 0) {
        summary +=
            u' ' + Count(result.unreadable, "log", "logs") + QStringLiteral(" could not be read.");
    }
    say(summary + u'\n');
    return 0;
}

}  // namespace zarivok
