#pragma once

#include <QLatin1String>
#include <QString>
#include <QStringList>
#include <optional>
#include <vector>

namespace zarivok {

// What a kept line was. The names are what the database holds, readable to anyone who queries it.
enum class HistoryKind {
    kTalk,
    kEmote,
    kWhisperFrom,
    kWhisperTo,
    kJoin,
    kLeave,
    kFlags,
    kInfo,
    kError,
    kBroadcast,
    kOwn,  // a line the bot said
};
QLatin1String HistoryKindName(HistoryKind kind);
// The kind a name stands for; none for a name this program does not write.
std::optional<HistoryKind> HistoryKindNamed(QStringView name);

// Which bot kept a line: its account on its server. A fleet shares one database.
struct HistoryBot {
    QString account;
    QString server;
    bool operator==(const HistoryBot&) const = default;
};

// One kept line. The text is the pane's line without its time stamp.
struct HistoryRow {
    qint64 timeMs = 0;  // UTC
    HistoryKind kind = HistoryKind::kInfo;
    QString channel;
    QString user;
    QString flags;
    QString text;
};

// The key a user is found by in any letter case, beyond ASCII too.
QString HistoryUserKey(const QString& user);

// What the operator looks for. Each word must occur in the text, in any letter case; every
// character is literal.
struct HistoryQuery {
    QStringList words;
    QString user;                   // empty: anyone
    std::optional<qint64> sinceMs;  // UTC, included
    std::optional<qint64> untilMs;  // UTC, excluded
    int limit = 100;                // the last matches, given oldest first
};

struct FoundLine {
    qint64 timeMs = 0;
    QString channel;
    QString text;
    // What the line was, so that it can be shown in the pane's colours.
    HistoryKind kind = HistoryKind::kInfo;
    QString user;
    QString flags;
};

struct SeenLine {
    QString user;  // as the history has it
    QString channel;
    qint64 timeMs = 0;
};

}  // namespace zarivok
