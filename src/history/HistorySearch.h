#pragma once

#include <QString>
#include <cstdio>
#include <optional>
#include <variant>
#include <vector>

#include "base/ChatColour.h"

#include "history/HistoryDatabase.h"

namespace zarivok {

// The words of a search as the operator typed them in one argument, split at blanks.
QStringList SearchWords(const QString& words);

// A local date (YYYY-MM-DD) as the UTC milliseconds its day begins at; none when it is no date.
std::optional<qint64> LocalDayStartMs(const QString& date);
std::optional<qint64> LocalDayEndMs(const QString& date);

// A found line as the search prints it: "YYYY-MM-DD HH:MM:SS CHANNEL TEXT", in local time.
QString FoundLineText(const FoundLine& line);

// One coloured stretch of a found line.
struct PaneRun {
    QString text;
    ChatColour colour = kWhite;
    bool operator==(const PaneRun&) const = default;
};
// A found line as the history windows show it: "YYYY-MM-DD HH:MM:SS CHANNEL " in grey, then the
// line in the colours the chat pane gave it.
std::vector<PaneRun> FoundLineRuns(const FoundLine& line);

// What the search windows say under their lines: "No lines found.", "1 line found.", "N lines
// found.", or, when the limit cut the older ones off, "The last N lines found.".
QString FoundCountText(size_t count);

// The search windows' form, as typed. Empty fields ask nothing.
struct SearchForm {
    QString words;
    QString user;
    QString since;  // YYYY-MM-DD, local
    QString until;  // YYYY-MM-DD, local, included
};
// The windows show the last this many matches.
inline constexpr int kSearchFormLimit = 200;
// The query the form asks, or the text that says what is wrong with it.
std::variant<HistoryQuery, QString> ReadSearchForm(const SearchForm& form);

// Prints the lines of the history that match, oldest first, one a line, and returns the exit
// status: 0 (also when nothing matches or there is no history yet), or 2 with a message on err
// when the database cannot be opened or read.
int PrintSearch(HistoryDatabase& database, const HistoryQuery& query, std::FILE* out,
                std::FILE* err);

}  // namespace zarivok
