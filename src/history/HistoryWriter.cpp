#include "history/HistoryWriter.h"

#include <malloc.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <QMetaObject>
#include <algorithm>
#include <chrono>

#include "base/CoarseClock.h"

namespace zarivok {

HistoryWriter::HistoryWriter(std::unique_ptr<HistoryDatabase> database, QObject* context,
                             Reports reports)
    : database_(std::move(database)), context_(context), reports_(std::move(reports)) {
    // The full-text index merges its segments in buffers of megabytes. The C library would
    // raise its threshold for mapping such blocks after the first is freed and take the next
    // ones from the heap, where the holes they leave keep the bot's size at its largest merge
    // for good; a fixed threshold maps each and gives it back when it is freed.
    static const bool fixed = ::mallopt(M_MMAP_THRESHOLD, kMapFrom) != 0;
    Q_UNUSED(fixed);
    thread_ = std::thread([this] { Run(); });
}

HistoryWriter::~HistoryWriter() { Stop(); }

void HistoryWriter::Add(HistoryBatch batch) {
    if (batch.Empty()) return;
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    const size_t held = queuedRows_ + waiting_.load(std::memory_order_relaxed);
    const size_t room = held >= kMaxWaiting ? 0 : kMaxWaiting - held;
    if (batch.Size() > room) {
        dropped_ += batch.Size() - room;
        batch.Truncate(room);
        if (batch.Empty()) return;
    }
    const bool wake = queuedRows_ < kWakeAt && queuedRows_ + batch.Size() >= kWakeAt;
    queuedRows_ += batch.Size();
    queue_.push_back({std::move(batch), {}});
    if (wake) {
        lock.unlock();
        wake_.notify_one();
    }
}

void HistoryWriter::Ask(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back({{}, std::move(job)});
        ++jobs_;
    }
    wake_.notify_one();
}

void HistoryWriter::Stop() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_one();
    if (thread_.joinable()) thread_.join();
}

void HistoryWriter::Tell(const std::function<void(const QString&)>& report, const QString& text) {
    if (!report) return;
    QMetaObject::invokeMethod(
        context_, [report, text] { report(text); }, Qt::QueuedConnection);
}

bool HistoryWriter::Reopen() {
    const HistoryDatabase::Opened opened = database_->Open();
    if (!opened.movedAside.isEmpty()) {
        Tell(reports_.problem,
             QStringLiteral("The history file was not a database: it is kept as %1, and a new one "
                            "is begun.")
                 .arg(opened.movedAside));
    }
    open_ = opened.problem.isEmpty();
    if (!open_ && !failing_) {
        failing_ = true;
        if (database_->Outage()) {
            TellOutage(opened.problem);
        } else {
            Tell(reports_.problem,
                 QStringLiteral("The history cannot be opened: %1. Lines wait to be written.")
                     .arg(opened.problem));
        }
    }
    return open_;
}

void HistoryWriter::TellOutage(const QString& problem) {
    Tell(reports_.news,
         QStringLiteral("The history's database cannot be reached: %1. Lines wait to be written.")
             .arg(problem));
}

// Writes the rows that wait, each bot's run of them in one transaction, and runs the jobs between
// them in their turn. Once the database fails, the rows after it wait for the next try while the
// jobs still run (reading what is there). False when rows are left waiting.
bool HistoryWriter::WriteWaiting() {
    size_t written = 0;
    std::vector<Item> kept;
    std::vector<HistoryRow> rows;
    bool writing = open_;
    size_t at = 0;
    while (at < unwritten_.size()) {
        if (unwritten_[at].job) {
            // Whoever asks (a search, a seen, the soak's look at the bot's size) finds the
            // memory of the rows before it given back.
            rows = {};
            TrimIfDue(written, true, true);
            unwritten_[at].job(open_ ? database_.get() : nullptr);
            ++at;
            continue;
        }
        const HistoryBot& bot = unwritten_[at].batch.Bot();
        size_t end = at;
        size_t count = 0;
        while (end < unwritten_.size() && !unwritten_[end].job &&
               unwritten_[end].batch.Bot() == bot) {
            count += unwritten_[end].batch.Size();
            ++end;
        }
        written += writing ? count : 0;
        if (writing) {
            // Made room for once: a flood's run is hundreds of batches, and growing the vector
            // to each one's exact size moved every row before it again, each time.
            rows.clear();
            rows.reserve(count);
            for (size_t i = at; i < end; ++i) unwritten_[i].batch.AppendRows(&rows);
            if (const auto problem = database_->Write(bot, rows)) {
                writing = false;
                const bool outage = database_->Outage();
                if (outage) {
                    // A connection that was lost stays lost: the next try begins with a new one,
                    // and the jobs meanwhile see no database rather than a broken one.
                    database_->Close();
                    open_ = false;
                }
                if (!failing_) {
                    failing_ = true;
                    if (outage) {
                        TellOutage(*problem);
                    } else {
                        Tell(reports_.problem,
                             QStringLiteral("The history cannot be written: %1. Lines wait to be "
                                            "written.")
                                 .arg(*problem));
                    }
                }
            } else if (failing_) {
                failing_ = false;
                Tell(reports_.news, QStringLiteral("The history is written again."));
            }
        }
        for (size_t i = at; i < end; ++i) {
            if (!writing) {
                kept.push_back(std::move(unwritten_[i]));
            } else {
                unwritten_[i].batch = HistoryBatch();
            }
        }
        at = end;
    }
    // The rows' strings go now rather than with the next batch; after a flood, the memory its
    // rows and their index took goes back to the system, so that a bot's size follows what it
    // holds rather than the largest flood it has seen.
    rows = {};
    unwritten_ = std::move(kept);
    bool caughtUp = unwritten_.empty();
    if (caughtUp) {
        std::lock_guard lock(mutex_);
        caughtUp = queuedRows_ == 0;
    }
    TrimIfDue(written, caughtUp, false);
    size_t waiting = 0;
    for (const Item& item : unwritten_) waiting += item.batch.Size();
    waiting_.store(waiting, std::memory_order_relaxed);
    return unwritten_.empty();
}

void HistoryWriter::TrimIfDue(size_t& written, bool caughtUp, bool beforeJob) {
    sinceTrim_ += std::exchange(written, 0);
    if (sinceTrim_ == 0) return;
    // Before a job, whenever rows came since; caught up, at most once a second. Never in the
    // middle of a flood: the bot's thread would wait on the C library's lock meanwhile and then
    // fault the pages given back in again.
    const qint64 now = CoarseMonotonicMs();
    if (!beforeJob && !(caughtUp && now - trimmedMs_ >= 1000)) return;
    sinceTrim_ = 0;
    trimmedMs_ = now;
    ::malloc_trim(0);
}

void HistoryWriter::Run() {
    // Keeping lines is background work: where cores are few, the bot's own thread (and the
    // server's lines it answers) go first, and the writer takes what they leave. Its queue holds
    // the rows of a flood meanwhile. Linux sets a thread's niceness by its thread id.
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), kNiceness);
    Reopen();
    for (;;) {
        bool stopping = false;
        size_t dropped = 0;
        {
            std::unique_lock lock(mutex_);
            const auto wait = std::chrono::milliseconds(failing_ ? retryMs_ : kBatchMs);
            wake_.wait_for(lock, wait,
                           [this] { return stopping_ || jobs_ > 0 || queuedRows_ >= kWakeAt; });
            stopping = stopping_;
            dropped = std::exchange(dropped_, 0);
            jobs_ = 0;
            unwritten_.reserve(unwritten_.size() + queue_.size());
            for (Item& item : queue_) unwritten_.push_back(std::move(item));
            queue_.clear();
            waiting_.fetch_add(std::exchange(queuedRows_, 0), std::memory_order_relaxed);
        }
        if (dropped > 0) {
            Tell(reports_.news, QStringLiteral("%1 line(s) were not kept: the history's queue "
                                               "was full.")
                                    .arg(dropped));
        }
        if (!open_) Reopen();
        const bool written = WriteWaiting();
        retryMs_ = written ? 0 : std::min(kMaxRetryMs, std::max(1000, retryMs_ * 2));
        if (stopping) break;
    }
    database_->Close();
}

}  // namespace zarivok
