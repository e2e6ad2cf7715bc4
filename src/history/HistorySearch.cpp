/*
 * Turns what the operator types into a history query, and found lines into text for printing or
 * into coloured runs for the windows. Dates are read as local days and become UTC millisecond
 * bounds. PrintSearch ties it together for the command line: open, search, close, then print every
 * line at once.
 */
#include "history/HistorySearch.h"

#include <QDate>
#include <QDateTime>
#include <QStringBuilder>
#include <QTimeZone>

#include "display/PaneText.h"

namespace zarivok {

// Only spaces and tabs separate words, and a run of them yields no empty word; for example "
// a\t\tb " gives "a" and "b", and an all-blank argument gives an empty list.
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
    // Requiring exactly ten characters refuses shortened forms, such as a month or day written
    // with one digit.
    if (text.size() != 10) return std::nullopt;
    const QDate date = QDate::fromString(text, QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid()) return std::nullopt;
    return date;
}

qint64 StartOfLocalDay(const QDate& date) {
    // startOfDay gives the first valid moment of the day in the system zone, which need not be
    // midnight on a daylight-saving change.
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
    // The start of the next day, so that an excluded upper bound still takes in the whole typed
    // day.
    return StartOfLocalDay(read->addDays(1));
}

QString FoundLineText(const FoundLine& line) {
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(line.timeMs).toLocalTime();
    return when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) % u' ' % line.channel % u' ' %
           line.text;
}

namespace {

// A found line is shown and printed on one line, whatever its text held.
void KeepOnOneLine(QString& text) { text.replace(u'\r', u' ').replace(u'\n', u' '); }

// The line's own text in its colours: a head (the speaker as the pane writes it) and the rest.
void AddLineRuns(const FoundLine& line, std::vector<PaneRun>* runs) {
    // When the text does not begin with the speaker's head, the whole text takes the rest colour;
    // when it is only the head, no empty rest run is added.
    const auto split = [&](const QString& head, ChatColour headColour, ChatColour restColour) {
        if (!line.text.startsWith(head)) {
            runs->push_back({line.text, restColour});
            return;
        }
        runs->push_back({head, headColour});
        if (line.text.size() > head.size()) {
            runs->push_back({line.text.mid(head.size()), restColour});
        }
    };
    switch (line.kind) {
        case HistoryKind::kTalk: {
            const TalkColours colours = TalkColoursFor(line.flags);
            split(PaneHead(EventKind::kTalk, line.user), colours.name, colours.text);
            return;
        }
        case HistoryKind::kWhisperFrom:
            split(PaneHead(EventKind::kWhisperFrom, line.user), kYellow, kGrey);
            return;
        case HistoryKind::kWhisperTo:
            split(PaneHead(EventKind::kWhisperTo, line.user), kCyan, kGrey);
            return;
        case HistoryKind::kOwn:
            // The bot's own lines are matched against "<name>", built here instead of taken from
            // PaneHead.
            split(u'<' % line.user % u'>', kCyan, kWhite);
            return;
        case HistoryKind::kJoin:
        case HistoryKind::kLeave:
            runs->push_back({line.text, kGreen});
            return;
        case HistoryKind::kInfo:
            // The channel the bot entered is kept as information; the pane shows it green.
            runs->push_back(
                {line.text, line.text.startsWith(QLatin1String("Joined Channel: ")) ? kGreen
                                                                                    : kYellow});
            return;
        case HistoryKind::kEmote:
            runs->push_back({line.text, kYellow});
            return;
        case HistoryKind::kError:
        case HistoryKind::kBroadcast:
            runs->push_back({line.text, kRed});
            return;
        case HistoryKind::kFlags:
            runs->push_back({line.text, kWhite});
            return;
    }
}

}  // namespace

std::vector<PaneRun> FoundLineRuns(const FoundLine& line) {
    std::vector<PaneRun> runs;
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(line.timeMs).toLocalTime();
    runs.push_back({when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")) % u' ' % line.channel %
                        u' ',
                    kGrey});
    AddLineRuns(line, &runs);
    // Applied to every run, the grey prefix with its channel name too.
    for (PaneRun& run : runs) KeepOnOneLine(run.text);
    return runs;
}

QString FoundCountText(size_t count) {
    if (count == 0) return QStringLiteral("No lines found.");
    if (count == 1) return QStringLiteral("1 line found.");
    // A count that reaches the limit means older matches may have been cut off; for example 200
    // gives "The last 200 lines found.".
    if (count >= static_cast<size_t>(kSearchFormLimit)) {
        return QStringLiteral("The last %1 lines found.").arg(count);
    }
    return QStringLiteral("%1 lines found.").arg(count);
}

std::variant<HistoryQuery, QString> ReadSearchForm(const SearchForm& form) {
    HistoryQuery query;
    query.words = SearchWords(form.words);
    query.user = form.user.trimmed();
    query.limit = kSearchFormLimit;
    // Since is read as the start of its day and Until as the start of the day after. Since is
    // checked first, and the first bad field's message is the one returned.
    for (const auto& [text, bound, end, name] :
         {std::tuple{form.since.trimmed(), &query.sinceMs, false, "Since"},
          std::tuple{form.until.trimmed(), &query.untilMs, true, "Until"}}) {
        if (text.isEmpty()) continue;
        *bound = end ? LocalDayEndMs(text) : LocalDayStartMs(text);
        if (!*bound) {
            return QStringLiteral("%1: %2 is not a date; write it as YYYY-MM-DD.")
                .arg(QLatin1String(name), text);
        }
    }
    // An empty form asks for the latest lines.
    return query;
}

int PrintSearch(HistoryDatabase& database, const HistoryQuery& query, std::FILE* out,
                std::FILE* err) {
    const HistoryDatabase::Opened opened = database.Open();
    // No history yet counts as success and prints nothing.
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
        // Closed on the failing path too, before returning 2.
        database.Close();
        return 2;
    }
    database.Close();
    // All lines are gathered first and written with one fwrite, so output appears only after the
    // database is closed.
    QByteArray text;
    for (const FoundLine& line : found) {
        QString printed = FoundLineText(line);
        KeepOnOneLine(printed);
        text += printed.toUtf8() + '\n';
    }
    std::fwrite(text.constData(), 1, static_cast<size_t>(text.size()), out);
    std::fflush(out);
    return 0;
}

}  // namespace zarivok
