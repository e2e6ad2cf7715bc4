#include "history/LogImport.h"

#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <algorithm>

namespace zarivok {
namespace {

// A line longer than this is no line the bot wrote: the rest of it is left out.
constexpr qsizetype kMostLineBytes = 16 * 1024;
constexpr qint64 kReadBytes = 1024 * 1024;

std::optional<QDate> DayLogDate(const QString& name) {
    static const QRegularExpression form(QStringLiteral("^\\d{4}-\\d{2}-\\d{2}\\.log$"));
    if (!form.match(name).hasMatch()) return std::nullopt;
    const QDate date = QDate::fromString(name.first(10), Qt::ISODate);
    if (!date.isValid()) return std::nullopt;
    return date;
}

// One log into the history from the line after those already in; false when the history failed
// (result->problem says how). *unreadable: the file's problem, when it could not be read.
class OneLog {
  public:
    OneLog(const LogImport& import, HistoryDatabase& database, const QString& name,
           const QDate& date, const DayLogContext& context, qint64 skip)
        : import_(import),
          database_(database),
          name_(name),
          rows_(date, context, skip),
          noted_(skip),
          // The bot writes today's log, and yesterday's until its first line after midnight.
          live_(date >= import.today.addDays(-1)) {}

    bool Run(QFile& file, QString* unreadable) {
        QByteArray line;
        bool cut = false;
        for (;;) {
            const QByteArray chunk = file.read(kReadBytes);
            if (chunk.isEmpty()) {
                if (file.error() != QFileDevice::NoError) *unreadable = file.errorString();
                break;
            }
            qsizetype start = 0;
            for (;;) {
                const qsizetype end = chunk.indexOf('\n', start);
                const qsizetype stop = end < 0 ? chunk.size() : end;
                const qsizetype room = kMostLineBytes - line.size();
                if (!cut) line.append(chunk.constData() + start, std::min(stop - start, room));
                cut = cut || stop - start > room;
                if (end < 0) break;
                rows_.Read(line, &batch_);
                line.clear();
                cut = false;
                start = end + 1;
                if (static_cast<qsizetype>(batch_.size()) >= import_.batch && !Write()) {
                    return false;
                }
            }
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
    bool Write() {
        const qint64 done = rows_.LinesDone();
        if (done <= noted_ && batch_.empty()) return true;
        if (const auto problem =
                database_.WriteImported(import_.bot, batch_, name_, std::max(done, noted_))) {
            problem_ = *problem;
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
    DayLogRows rows_;
    qint64 noted_;
    bool live_;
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
        OneLog log(import, database, name, date, context, skip);
        if (!file.open(QIODevice::ReadOnly)) {
            unreadable = file.errorString();
        } else if (!log.Run(file, &unreadable)) {
            result.lines += log.Added();
            result.problem = QStringLiteral("the history cannot be written: ") + log.Problem();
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
