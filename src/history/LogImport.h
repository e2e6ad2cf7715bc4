#pragma once

#include <QDate>
#include <QString>
#include <cstdio>
#include <functional>

#include "history/DayLogRows.h"
#include "history/HistoryDatabase.h"

namespace zarivok {

// Reading the day logs (folder/YYYY-MM-DD.log; other files are left alone) into the history, in
// date order, as bot's rows. What each log added is noted with its rows, so that reading them
// again adds only the lines that came since, and an import cut off anywhere adds each line once
// when it is run again. A line the bot kept live in the history, within a second of its stamp, is
// read without a row of its own.
struct LogImport {
    QString folder;
    HistoryBot bot;
    // Before the first log: no channel, and the account's name as the bot's own.
    DayLogContext start;
    // Rows written in one transaction.
    int batch = 5000;
    // The last line of a log without its line end is one the bot is writing at this moment,
    // when the log is today's or yesterday's: it is left for the next import.
    QDate today = QDate::currentDate();
};

struct LogImportStep {
    enum class What { kReading, kRead, kUnreadable };
    What what = What::kReading;
    QString log;     // the file's name
    int number = 0;  // from 1, of count
    int count = 0;
    qint64 lines = 0;  // kRead: the lines it added
    QString problem;   // kUnreadable
};

struct LogImportResult {
    qint64 lines = 0;  // rows added
    int logs = 0;      // logs that added one at least
    int unreadable = 0;
    // The history could not be read or written: the import stopped there.
    std::optional<QString> problem;
};

// Runs the import over an open database; step hears of each log as it goes.
LogImportResult ImportDayLogs(const LogImport& import, HistoryDatabase& database,
                              const std::function<void(const LogImportStep&)>& step);

// --import-logs: opens the database, imports with progress on err (a line rewritten in place when
// err is a terminal, one line per log that added lines otherwise) and a summary, and returns the
// exit status: 0 when done, 2 when the history cannot be opened or written.
int PrintLogImport(const LogImport& import, HistoryDatabase& database, std::FILE* err);

}  // namespace zarivok
