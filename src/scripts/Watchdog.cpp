/*
 * Runs a thread that wakes every kLook, or when the destructor stops it. It interrupts the runtime
 * Begin armed once that has run for kLimit. Begin and End share these fields with it under one
 * mutex.
 */
#include "scripts/Watchdog.h"

#include "scripts/ScriptRuntime.h"

namespace zarivok {

Watchdog::Watchdog() : thread_([this] { Watch(); }) {}

Watchdog::~Watchdog() {
    {
        const std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    stop_.notify_one();
    thread_.join();
}

void Watchdog::Begin(ScriptRuntime& runtime) {
    const std::lock_guard lock(mutex_);
    running_ = &runtime;
    began_ = std::chrono::steady_clock::now();
    interrupted_ = false;
}

bool Watchdog::End() {
    const std::lock_guard lock(mutex_);
    // Disarmed under the lock: once End returns, the runtime may go, and nothing here touches
    // it again.
    running_ = nullptr;
    return interrupted_;
}

void Watchdog::Watch() {
    std::unique_lock lock(mutex_);
    while (!stopping_) {
        stop_.wait_for(lock, kLook);
        if (stopping_ || running_ == nullptr || interrupted_) continue;
        if (std::chrono::steady_clock::now() - began_ >= kLimit) {
            // Called under the lock, so End cannot return and let the runtime go meanwhile;
            // interrupted_ keeps it to one interrupt per call.
            running_->Interrupt();
            interrupted_ = true;
        }
    }
}

}  // namespace zarivok
