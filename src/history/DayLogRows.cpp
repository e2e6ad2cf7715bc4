#include "history/DayLogRows.h"

#include <QDateTime>
#include <QLocale>

#include "display/PaneText.h"

namespace zarivok {
namespace {

// "[" and "] " around the time of day: the stamp is never longer than this in any locale.
constexpr qsizetype kMostStampChars = 40;
constexpr qint64 kDayMs = 24 * 60 * 60 * 1000;

bool IsBlank(QChar c) { return c == u' ' || c == u'\t'; }

// A name as the server gives it holds no blank and no '>'.
bool IsName(QStringView name) {
    if (name.isEmpty()) return false;
    for (const QChar c : name) {
        if (IsBlank(c) || c == u'>') return false;
    }
    return true;
}

struct Sorted {
    HistoryKind kind = HistoryKind::kInfo;
    QString user;
};

// "<From: NAME> TEXT" and "<To: NAME> TEXT": the name, when text is one of head's.
std::optional<QString> WhisperUser(QStringView text, const char* head) {
    const QLatin1String start(head);
    if (!text.startsWith(start)) return std::nullopt;
    const qsizetype end = text.indexOf(u'>', start.size());
    if (end < 0 || (end + 1 < text.size() && text[end + 1] != u' ')) return std::nullopt;
    const QStringView name = text.sliced(start.size(), end - start.size());
    if (!IsName(name)) return std::nullopt;
    return name.toString();
}

Sorted Sort(QStringView text, const QString& ownName) {
    if (const auto user = WhisperUser(text, kWhisperFromHead)) {
        return {HistoryKind::kWhisperFrom, *user};
    }
    if (const auto user = WhisperUser(text, kWhisperToHead))
        return {HistoryKind::kWhisperTo, *user};
    if (text.startsWith(u'<')) {
        qsizetype end = 1;
        while (end < text.size() && !IsBlank(text[end]) && text[end] != u'>') ++end;
        const QStringView name = text.sliced(1, end - 1);
        if (!name.isEmpty() && end < text.size()) {
            // "<NAME> TEXT" is talk, "<NAME TEXT>" an emote.
            if (text[end] == u'>' && (end + 1 == text.size() || text[end + 1] == u' ')) {
                return {name == ownName ? HistoryKind::kOwn : HistoryKind::kTalk, name.toString()};
            }
            if (text[end] == u' ' && text.endsWith(u'>')) {
                return {HistoryKind::kEmote, name.toString()};
            }
        }
    }
    const QLatin1String notice(kNoticeHead);
    if (text.startsWith(notice)) {
        const QStringView rest = text.sliced(notice.size());
        const qsizetype blank = rest.indexOf(u' ');
        if (blank > 0) {
            const QStringView after = rest.sliced(blank);
            const QStringView name = rest.first(blank);
            if (after.startsWith(QLatin1String(kJoinedUsing)) && after.endsWith(u'.')) {
                return {HistoryKind::kJoin, name.toString()};
            }
            if (after == QLatin1String(kLeftChannel)) return {HistoryKind::kLeave, name.toString()};
        }
    }
    return {};
}

// The stamp at the start of a line: its time, and the text after it.
std::optional<QTime> SplitStamp(QStringView line, QStringView* text) {
    if (!line.startsWith(u'[')) return std::nullopt;
    const qsizetype close = line.first(std::min(line.size(), kMostStampChars)).indexOf(u']');
    if (close < 0 || close + 1 >= line.size() || line[close + 1] != u' ') return std::nullopt;
    const auto time = ReadStampTime(line.sliced(1, close - 1));
    if (time) *text = line.sliced(close + 2);
    return time;
}

}  // namespace

std::optional<QTime> ReadStampTime(QStringView text) {
    int numbers[3] = {};
    int count = 0;
    bool inNumber = false;
    std::optional<bool> afternoon;
    // Asked of the locale once: every line has a stamp.
    static const QString localeAm = QLocale().amText();
    static const QString localePm = QLocale().pmText();
    qsizetype i = 0;
    while (i < text.size()) {
        const QChar c = text[i];
        if (c >= u'0' && c <= u'9') {
            if (!inNumber) {
                if (count == 3) return std::nullopt;
                ++count;
                inNumber = true;
            }
            // Two digits a field: a longer run is no time of day (and cannot overflow).
            if (numbers[count - 1] >= 10) return std::nullopt;
            numbers[count - 1] = numbers[count - 1] * 10 + (c.unicode() - u'0');
            ++i;
            continue;
        }
        inNumber = false;
        if (c == u':' || c == u'.' || IsBlank(c)) {
            ++i;
            continue;
        }
        // The rest must be the locale's AM or PM text, or the English one.
        bool matched = false;
        for (const auto& [marker, pm] :
             {std::pair{localeAm, false}, std::pair{localePm, true},
              std::pair{QStringLiteral("AM"), false}, std::pair{QStringLiteral("PM"), true}}) {
            if (!marker.isEmpty() && !afternoon &&
                text.sliced(i).startsWith(marker, Qt::CaseInsensitive)) {
                afternoon = pm;
                i += marker.size();
                matched = true;
                break;
            }
        }
        if (!matched) return std::nullopt;
    }
    if (count < 2) return std::nullopt;
    int hour = numbers[0];
    if (afternoon) {
        if (hour < 1 || hour > 12) return std::nullopt;
        hour = hour % 12 + (*afternoon ? 12 : 0);
    }
    const QTime time(hour, numbers[1], count == 3 ? numbers[2] : 0);
    if (!time.isValid()) return std::nullopt;
    return time;
}

DayLogRows::DayLogRows(const QDate& date, DayLogContext context, qint64 skip)
    : date_(date), context_(std::move(context)), skip_(skip) {
    const QDateTime start = date.startOfDay();
    const QDateTime end = date.addDays(1).startOfDay();
    if (start.time() == QTime(0, 0) && start.msecsTo(end) == kDayMs) {
        dayStartMs_ = start.toMSecsSinceEpoch();
    }
}

qint64 DayLogRows::TimeOf(QTime time) {
    // A day without a change of the clock: no time zone lookup for each second of it.
    if (dayStartMs_) return *dayStartMs_ + time.msecsSinceStartOfDay();
    if (time != cachedTime_) {
        cachedTime_ = time;
        cachedMs_ = QDateTime(date_, time).toMSecsSinceEpoch();
    }
    return cachedMs_;
}

void DayLogRows::Release(qint64 timeMs, std::vector<HistoryRow>* out) {
    for (HistoryRow& row : waiting_) {
        row.timeMs = timeMs;
        out->push_back(std::move(row));
    }
    waiting_.clear();
}

void DayLogRows::Read(QByteArrayView line, std::vector<HistoryRow>* out) {
    ++read_;
    const bool skipped = read_ <= skip_;
    // A line already in the history is read only for the context it sets: most are neither.
    if (skipped && !line.contains(QByteArrayView(kJoinedChannel)) &&
        !line.startsWith(QByteArrayView(kLoggedInAs))) {
        return;
    }
    if (line.endsWith('\r')) line.chop(1);
    const QString whole = QString::fromUtf8(line);
    QStringView text;
    const std::optional<QTime> stamp = SplitStamp(whole, &text);
    if (!stamp) text = whole;
    Sorted sorted;
    if (stamp) {
        sorted = Sort(text, context_.ownName);
    } else if (text.startsWith(QLatin1String(kLoggedInAs))) {
        context_.ownName = text.sliced(qstrlen(kLoggedInAs)).toString();
    }
    if (sorted.kind == HistoryKind::kInfo && stamp &&
        text.startsWith(QLatin1String(kJoinedChannel))) {
        context_.channel = text.sliced(qstrlen(kJoinedChannel)).toString();
    }
    if (skipped) return;
    if (stamp) {
        lastTimeMs_ = TimeOf(*stamp);
        Release(*lastTimeMs_, out);
    }
    // A stamped line is an event even without text (the server's empty information); a blank
    // line without one is nothing.
    if (!stamp && text.trimmed().isEmpty()) return;
    HistoryRow row{lastTimeMs_.value_or(0), sorted.kind, context_.channel, sorted.user, {},
                   text.toString()};
    if (lastTimeMs_) {
        out->push_back(std::move(row));
        return;
    }
    if (waiting_.empty()) firstWaiting_ = read_;
    waiting_.push_back(std::move(row));
    if (waiting_.size() >= static_cast<size_t>(kMostWaiting)) Finish(out);
}

void DayLogRows::Finish(std::vector<HistoryRow>* out) {
    if (waiting_.empty()) return;
    lastTimeMs_ = date_.startOfDay().toMSecsSinceEpoch();
    Release(*lastTimeMs_, out);
}

}  // namespace zarivok
