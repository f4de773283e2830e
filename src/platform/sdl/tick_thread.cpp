#include "platform/sdl/tick_thread.h"

#include <chrono>

namespace vorbix {

void TickThread::start(TickHandler handler) {
    stop();
    stopping_ = false;
    thread_ = std::thread([this, handler] { run(handler); });
}

void TickThread::stop() {
    if (!thread_.joinable()) {
        return;
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    thread_.join();
}

void TickThread::run(TickHandler handler) {
    using Clock = std::chrono::steady_clock;
    Clock::time_point next = Clock::now();
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        next += std::chrono::nanoseconds(tickPeriodNs(divisor_.load()));
        const Clock::time_point now = Clock::now();
        // After a long stall (a suspended machine) start a new grid rather
        // than deliver a burst of stale ticks.
        if (now - next > std::chrono::milliseconds(250)) {
            next = now;
        }
        if (wake_.wait_until(lock, next, [this] { return stopping_; })) {
            return;
        }
        lock.unlock();
        handler();
        lock.lock();
        if (stopping_) {
            return;
        }
    }
}

}  // namespace vorbix
