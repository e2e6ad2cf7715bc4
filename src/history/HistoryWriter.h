#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "history/HistoryBatch.h"
#include "history/HistoryDatabase.h"

namespace zarivok {

// Writes the history on a thread of its own, so that the receive pipeline, the pane and the send
// queue never wait on the disk. The bot's thread only appends to a bounded queue; the writer takes
// what has gathered at least every kBatchMs and writes it in one transaction. While the database
// cannot be written, the rows wait (up to kMaxWaiting; beyond that new rows are counted and
// dropped) and the writer tries again after a growing delay of at most kMaxRetryMs. A database
// server that cannot be reached is an outage rather than a fault: it is told once, as news, and
// each try opens a new connection.
class HistoryWriter {
  public:
    static constexpr int kBatchMs = 100;
    static constexpr size_t kWakeAt = 20000;
    // A write of this many rows gives the memory they took back to the system.
    static constexpr size_t kTrimAfterRows = 10000;
    // Blocks of this size or more are mapped on their own (the C library's default at start).
    static constexpr int kMapFrom = 128 * 1024;
    static constexpr size_t kMaxWaiting = 200000;
    static constexpr int kMaxRetryMs = 30000;
    // The writer thread's niceness (0 is the bot's own; 19 the least share of a busy core).
    static constexpr int kNiceness = 10;

    struct Reports {
        // Each is called on the context's thread: a problem (a red line), news (yellow).
        std::function<void(const QString&)> problem;
        std::function<void(const QString&)> news;
    };
    // A job runs on the writer's thread after every row added before it was written (or could
    // not be); database is null while none is open.
    using Job = std::function<void(HistoryDatabase* database)>;

    HistoryWriter(std::unique_ptr<HistoryDatabase> database, QObject* context, Reports reports);
    ~HistoryWriter();
    HistoryWriter(const HistoryWriter&) = delete;
    HistoryWriter& operator=(const HistoryWriter&) = delete;

    // Takes the batch's rows (those beyond kMaxWaiting are counted and dropped).
    void Add(HistoryBatch batch);
    void Ask(Job job);
    // Writes what waits (one more try if the database fails) and ends the thread.
    void Stop();

  private:
    struct Item {
        HistoryBatch batch;
        Job job;
    };
    void Run();
    bool Reopen();
    bool WriteWaiting();
    // After many rows, gives the memory they took back to the system, so that the bot's size
    // follows what it holds rather than the largest flood it has seen. written is counted in and
    // cleared.
    void TrimIfDue(size_t& written, bool caughtUp, bool beforeJob);
    void Tell(const std::function<void(const QString&)>& report, const QString& text);
    // One yellow line for each outage, however many tries it lasts.
    void TellOutage(const QString& problem);

    std::unique_ptr<HistoryDatabase> database_;
    QObject* context_;
    Reports reports_;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Item> queue_;
    size_t queuedRows_ = 0;
    size_t jobs_ = 0;
    size_t dropped_ = 0;
    bool stopping_ = false;
    std::atomic<size_t> waiting_{0};  // rows taken from the queue and not yet written

    // The writer's thread alone.
    std::vector<Item> unwritten_;
    bool open_ = false;
    bool failing_ = false;
    int retryMs_ = 0;
    size_t sinceTrim_ = 0;
    qint64 trimmedMs_ = 0;
    std::thread thread_;
};

}  // namespace zarivok
