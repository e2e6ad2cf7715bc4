#pragma once

#include <QString>
#include <optional>
#include <utility>
#include <vector>

#include "history/HistoryRow.h"

namespace zarivok {

// Where the history is kept. One object is one connection, used by one thread only: the
// writer's thread, or the program searching from the command line.
class HistoryDatabase {
  public:
    virtual ~HistoryDatabase() = default;

    struct Opened {
        // Empty when the database is open and its schema current.
        QString problem;
        // A file that was not a database and was moved aside before a new one was begun.
        QString movedAside;
        // Searching: there is no history yet (nothing is created for it).
        bool absent = false;
    };
    virtual Opened Open() = 0;
    virtual void Close() = 0;

    // Whether the problem the last Open, Write or WriteImported gave is an outage: a database
    // server that cannot be reached for now, or a connection to it that was lost. Nothing is
    // wrong with the history itself then, so the writer says so once as news rather than as a
    // problem, and opens the connection anew before it tries again. A file never has one.
    virtual bool Outage() const { return false; }

    // Writes the rows in one transaction; the problem when they could not be written (nothing
    // of them is then kept, and they may be written again).
    virtual std::optional<QString> Write(const HistoryBot& bot,
                                         const std::vector<HistoryRow>& rows) = 0;

    // The last query.limit lines that match, oldest first; the problem when it failed.
    virtual std::optional<QString> Search(const HistoryQuery& query,
                                          std::vector<FoundLine>* found) = 0;

    // The user's last talk, emote, join, leave or whisper among every bot's rows on server.
    virtual std::optional<QString> Seen(const QString& user, const QString& server,
                                        std::optional<SeenLine>* seen) = 0;

    // Deletes at most batch of bot's rows older than beforeMs; how many it deleted, or -1.
    virtual int DeleteOlder(const HistoryBot& bot, qint64 beforeMs, int batch) = 0;

    // Day logs read into the history. How many of the first lines of bot's log (its file name,
    // "2026-12-11.log") are in already: 0 when none. Reading the logs again adds only the rest.
    virtual std::optional<QString> ImportedLines(const HistoryBot& bot, const QString& log,
                                                 qint64* lines) = 0;
    // Writes rows as Write does and notes, in the same transaction, that the first lines of log
    // are in: an import cut off anywhere adds each line once when it is run again.
    virtual std::optional<QString> WriteImported(const HistoryBot& bot,
                                                 const std::vector<HistoryRow>& rows,
                                                 const QString& log, qint64 lines) = 0;
    // The time and text of each of bot's rows from fromMs (included) to untilMs (excluded), in
    // no particular order: what an import looks at so as not to add a line the bot kept live.
    virtual std::optional<QString> KeptLines(const HistoryBot& bot, qint64 fromMs, qint64 untilMs,
                                             std::vector<std::pair<qint64, QString>>* lines) = 0;
};

}  // namespace zarivok
