#pragma once

#include <QString>
#include <cstdio>
#include <optional>

#include "history/HistoryDatabase.h"

namespace zarivok {

// The words of a search as the operator typed them in one argument, split at blanks.
QStringList SearchWords(const QString& words);

// A local date (YYYY-MM-DD) as the UTC milliseconds its day begins at; none when it is no date.
std::optional<qint64> LocalDayStartMs(const QString& date);
std::optional<qint64> LocalDayEndMs(const QString& date);

// A found line as the search prints it: "YYYY-MM-DD HH:MM:SS CHANNEL TEXT", in local time.
QString FoundLineText(const FoundLine& line);

// Prints the lines of the history that match, oldest first, one a line, and returns the exit
// status: 0 (also when nothing matches or there is no history yet), or 2 with a message on err
// when the database cannot be opened or read.
int PrintSearch(HistoryDatabase& database, const HistoryQuery& query, std::FILE* out,
                std::FILE* err);

}  // namespace zarivok
