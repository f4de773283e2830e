// The system calls: the time of day as a seed, and commands run through the
// shell while the window stays alive and Esc or a close can end them.
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <string>

#include "platform/exit_status.h"
#include "platform/sdl/sdl_platform.h"
#include "platform/shell_command.h"

namespace vorbix {

uint32_t SdlPlatform::biosTickCount() {
    // Timer ticks since midnight at the PC's standard 18.2 Hz.
    const auto now = std::chrono::system_clock::now();
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    const auto sinceSecond = now - std::chrono::system_clock::from_time_t(seconds);
    const double day = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                       std::chrono::duration<double>(sinceSecond).count();
    return static_cast<uint32_t>(day * TimerInputClock / 65536.0);
}

void SdlPlatform::endRunningCommand() {
    if (runningChild_ > 0) {
        endShellCommand(runningChild_, false);
    }
}

int SdlPlatform::runCommand(const char* commandLine) {
    std::fflush(stdout);
    std::fflush(stderr);
    // A group of its own, so that Esc or a close can end all it started.
    const pid_t child = startShellCommand(commandLine, true);
    if (child < 0) {
        return -1;
    }
    // The window stays alive while the command runs: events are taken (so
    // the desktop does not call it hung), the frame stays, keys are dropped
    // but for Esc and the close, which end the command.
    droppingKeys_ = true;
    endRequested_ = false;
    dropKeys();
    runningChild_ = child;
    bool terminated = false;
    bool killed = false;
    Clock::time_point killAt{};
    int status = 0;
    for (;;) {
        const pid_t done = waitpid(child, &status, WNOHANG);
        if (done == child) {
            break;
        }
        if (done < 0 && errno != EINTR) {
            status = -1;
            break;
        }
        if (endRequested_ && !terminated) {
            endShellCommand(child, false);
            terminated = true;
            killAt = Clock::now() + CommandGracePeriod;
        }
        if (terminated && !killed && Clock::now() >= killAt) {
            endShellCommand(child, true);
            killed = true;
        }
        doWaitWork();
        service();
        waitEvents(Clock::now() + std::chrono::milliseconds(20));
    }
    runningChild_ = -1;
    // Whatever the shell left running in its group goes with it.
    if (terminated && !killed) {
        endShellCommand(child, true);
    }
    processEvents();
    droppingKeys_ = false;
    endRequested_ = false;
    dropKeys();
    fullRepaint_ = true;
    service();
    return exitStatusOf(status);
}

}  // namespace vorbix
