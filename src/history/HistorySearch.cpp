#include "history/HistorySearch.h"

#include <QDate>
#include <QDateTime>
#include <QStringBuilder>
#include <QTimeZone>

namespace zarivok {

QStringList SearchWords(const QString& words) {
    QStringList split;
    QString word;
    for (const QChar c : words) {
        if (c == u' ' || c == u'\t') {
            if (!word.isEmpty()) split << std::exchange(word, QString());
            continue;
        }
        word += c;
    }
    if (!word.isEmpty()) split << word;
    return split;
}

namespace {

std::optional<QDate> ReadDate(const QString& text) {
    if (text.size() != 10) return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return std::nullopt;
    return date;
}

qint64 StartOfLocalDay(const QDate& date) {
    return date.startOfDay(QTimeZone::systemTimeZone()).toMSecsSinceEpoch();
}

}  // namespace

std::optional<qint64> LocalDayStartMs(const QString& date) {
    const auto read = ReadDate(date);
    if (!read) return std::nullopt;
    return StartOfLocalDay(*read);
}

std::optional<qint64> LocalDayEndMs(const QString& date) {
    const auto read = ReadDate(date);
    if (!read) return std::nullopt;
    return StartOfLocalDay(read->addDays(1));
}

QString FoundLineText(const FoundLine& line) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(line.timeMs).toLocalTime();
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) % u' ' % line.channel % u' ' %
           line.text;
}

int PrintSearch(HistoryDatabase& database, const HistoryQuery& query, std::FILE* out,
                std::FILE* err) {
    const HistoryDatabase::Opened opened = database.Open();
    if (opened.absent) return 0;
    if (!opened.problem.isEmpty()) {
        std::fprintf(err, "zarivok: the history cannot be opened: %s\n",
                     opened.problem.toUtf8().constData());
        return 2;
    }
    std::vector<FoundLine> found;
    if (const auto problem = database.Search(query, &found)) {
        std::fprintf(err, "zarivok: the history cannot be searched: %s\n",
                     problem->toUtf8().constData());
        database.Close();
        return 2;
    }
    database.Close();
    QByteArray text;
    for (const FoundLine& line : found) {
        // One line each, whatever the text held.
        QString printed = FoundLineText(line);
        printed.replace(u'\r', u' ').replace(u'\n', u' ');
        text += printed.toUtf8() + '\n';
    }
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), out);
    std::fflush(out);
    return 0;
}

}  // namespace zarivok
