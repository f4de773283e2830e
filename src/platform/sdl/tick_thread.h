// The timer interrupt as a thread: calls a handler at TimerInputClock /
// divisor Hz on the steady clock, from start until stop. Ticks are scheduled
// on a fixed grid from the start, so their rate does not drift with the
// handler's run time or the thread's wake-up delays.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>

#include "platform/platform.h"

namespace vorbix {

// Nanoseconds between ticks for a timer divisor (0 counts as 65536).
constexpr int64_t tickPeriodNs(uint16_t divisor) {
    const int64_t count = divisor == 0 ? 65536 : divisor;
    return count * 1000000000 / TimerInputClock;
}

class TickThread {
public:
    TickThread() = default;
    TickThread(const TickThread&) = delete;
    TickThread& operator=(const TickThread&) = delete;
    ~TickThread() { stop(); }

    // Starts calling `handler`; a running thread is stopped first.
    void start(TickHandler handler);
    // Stops the calls; none comes after this returns.
    void stop();
    // Rate from the next tick on; 0 counts as 65536, the timer's own rate.
    void setDivisor(uint16_t divisor) { divisor_.store(divisor); }
    bool running() const { return thread_.joinable(); }

private:
    void run(TickHandler handler);

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::atomic<uint16_t> divisor_{0};
};

}  // namespace vorbix
