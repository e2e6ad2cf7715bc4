#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

namespace zarivok {

class ScriptRuntime;

// Stops a script's code that runs too long. The code runs on the bot's own thread; the watchdog
// looks at it from a thread of its own a few times a second and only ever interrupts the
// runtime that is running now, so a runaway loop is cut short while the bot's thread is stuck
// in it. A call costs the bot's thread two uncontended locks and no wake-up: a script handles
// every line of a busy channel.
class Watchdog {
  public:
    static constexpr std::chrono::milliseconds kLimit{1000};
    // How often the watchdog looks: a runaway call is stopped within kLimit plus this.
    static constexpr std::chrono::milliseconds kLook{50};

    Watchdog();
    ~Watchdog();
    Watchdog(const Watchdog&) = delete;
    Watchdog& operator=(const Watchdog&) = delete;

    // Around one call into a script: Begin arms the watchdog for runtime, End disarms it and
    // tells whether it had to interrupt. Calls do not nest: a script's code never lets events
    // run.
    void Begin(ScriptRuntime& runtime);
    bool End();

  private:
    void Watch();

    std::mutex mutex_;
    std::condition_variable stop_;
    ScriptRuntime* running_ = nullptr;
    std::chrono::steady_clock::time_point began_;
    bool interrupted_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace zarivok
