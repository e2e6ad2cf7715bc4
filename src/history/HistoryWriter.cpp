#include "history/HistoryWriter.h"

#include <QMetaObject>
#include <algorithm>
#include <chrono>

namespace zarivok {

HistoryWriter::HistoryWriter(std::unique_ptr<HistoryDatabase> database, QObject* context,
                             Reports reports)
    : database_(std::move(database)), context_(context), reports_(std::move(reports)) {
    thread_ = std::thread([this] { Run(); });
}

HistoryWriter::~HistoryWriter() { Stop(); }

void HistoryWriter::Add(const HistoryBot& bot, HistoryRow row) {
    std::unique_lock lock(mutex_);
    if (stopping_) return;
    if (queue_.size() + waiting_.load(std::memory_order_relaxed) >= kMaxWaiting) {
        ++dropped_;
        return;
    }
    queue_.push_back({bot, std::move(row), {}});
    if (queue_.size() == kWakeAt) {
        lock.unlock();
        wake_.notify_one();
    }
}

void HistoryWriter::Ask(Job job) {
    {
        std::lock_guard lock(mutex_);
        if (stopping_) return;
        queue_.push_back({{}, {}, std::move(job)});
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
    std::vector<Item> kept;
    std::vector<HistoryRow> rows;
    bool writing = open_;
    size_t at = 0;
    while (at < unwritten_.size()) {
        if (unwritten_[at].job) {
            unwritten_[at].job(open_ ? database_.get() : nullptr);
            ++at;
            continue;
        }
        size_t end = at;
        while (end < unwritten_.size() && !unwritten_[end].job &&
               unwritten_[end].bot == unwritten_[at].bot) {
            ++end;
        }
        if (writing) {
            rows.clear();
            for (size_t i = at; i < end; ++i) rows.push_back(unwritten_[i].row);
            if (const auto problem = database_->Write(unwritten_[at].bot, rows)) {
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
        if (!writing) {
            for (size_t i = at; i < end; ++i) kept.push_back(std::move(unwritten_[i]));
        }
        at = end;
    }
    unwritten_ = std::move(kept);
    waiting_.store(unwritten_.size(), std::memory_order_relaxed);
    return unwritten_.empty();
}

void HistoryWriter::Run() {
    Reopen();
    for (;;) {
        bool stopping = false;
        size_t dropped = 0;
        {
            std::unique_lock lock(mutex_);
            const auto wait = std::chrono::milliseconds(failing_ ? retryMs_ : kBatchMs);
            wake_.wait_for(lock, wait,
                           [this] { return stopping_ || jobs_ > 0 || queue_.size() >= kWakeAt; });
            stopping = stopping_;
            dropped = std::exchange(dropped_, 0);
            jobs_ = 0;
            unwritten_.reserve(unwritten_.size() + queue_.size());
            for (Item& item : queue_) unwritten_.push_back(std::move(item));
            queue_.clear();
            waiting_.store(unwritten_.size(), std::memory_order_relaxed);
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
