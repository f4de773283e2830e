#include "platform/headless/headless.h"

#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/cp437.h"
#include "platform/exit_status.h"
#include "platform/scan_codes.h"
#include "platform/shell_command.h"

namespace vorbix {

HeadlessPlatform::HeadlessPlatform() : display_(ScreenCells, TextCell{0, 0}) {}

void HeadlessPlatform::queue(const std::vector<ScriptEvent>& events) {
    events_.insert(events_.end(), events.begin(), events.end());
}

void HeadlessPlatform::queueKey(uint8_t code, ModifierState mods) {
    ScriptEvent event;
    event.kind = ScriptEvent::Key;
    event.code = code;
    event.mods = mods;
    events_.push_back(event);
}

void HeadlessPlatform::queueWait(int polls) {
    ScriptEvent event;
    event.kind = ScriptEvent::Wait;
    event.count = polls;
    events_.push_back(event);
}

void HeadlessPlatform::queueType(const std::string& text, bool enter) {
    ScriptEvent event;
    event.kind = ScriptEvent::Type;
    event.text = text;
    event.enter = enter;
    events_.push_back(event);
}

std::string HeadlessPlatform::screenText() const {
    std::string out;
    for (int y = 0; y < ScreenRows; ++y) {
        for (int x = 0; x < ScreenColumns; ++x) {
            uint8_t c = display_[y * ScreenColumns + x].character;
            appendCp437AsUtf8(out, c);
        }
        out += '\n';
    }
    return out;
}

std::string HeadlessPlatform::attributeText() const {
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (int y = 0; y < ScreenRows; ++y) {
        for (int x = 0; x < ScreenColumns; ++x) {
            uint8_t a = display_[y * ScreenColumns + x].attribute;
            out += Hex[a >> 4];
            out += Hex[a & 15];
        }
        out += '\n';
    }
    return out;
}

std::string HeadlessPlatform::cursorText() const {
    return std::to_string(cursorX_) + " " + std::to_string(cursorY_) +
           (cursorHidden_ ? " hidden\n" : " shown\n");
}

std::string HeadlessPlatform::toneText() const {
    std::string out;
    for (const std::string& line : toneLog_) {
        out += line;
        out += '\n';
    }
    return out;
}

uint64_t HeadlessPlatform::tickPeriod() const {
    return 70ull * (divisor_ == 0 ? 65536u : divisor_);
}

void HeadlessPlatform::setFiftyRowMode() { ++fiftyRowCalls_; }

void HeadlessPlatform::showPage(const TextCell* page) {
    display_.assign(page, page + ScreenCells);
    if (endAfterFlip_) {
        throw ScriptEnded{};
    }
}

void HeadlessPlatform::waitVerticalRetrace() {
    emptySinceRetrace_ = false;
    ++frames_;
    // One frame is 1/70 s: 1193182 / 70 input-clock cycles, kept times 70 so
    // the count stays exact.
    clock_ += TimerInputClock;
    // The stream's sample frames up to the end of this frame, counted from
    // the start so that 70 frames make exactly one second of sound.
    const uint64_t soundUntil = frames_ * SoundStreamRate / 70;
    const size_t count = static_cast<size_t>(soundUntil - soundFrames_);
    soundFrames_ = soundUntil;
    if (source_ != nullptr || keepSound_) {
        block_.assign(2 * count, 0);
        if (source_ != nullptr) {
            source_->renderSound(block_.data(), count);
        }
        if (keepSound_) {
            sound_.insert(sound_.end(), block_.begin(), block_.end());
        }
    }
    if (handler_ == nullptr) {
        return;
    }
    const uint64_t period = tickPeriod();
    while (nextTick_ <= clock_) {
        ++ticks_;
        handler_();
        nextTick_ += period;
    }
}

void HeadlessPlatform::setCursor(int x, int y, bool hidden) {
    cursorX_ = x;
    cursorY_ = y;
    cursorHidden_ = hidden;
    consoleX_ = x;
    consoleY_ = y;
}

void HeadlessPlatform::noteEmptyQueue() {
    if (emptySinceRetrace_ || endAfterFlip_) {
        // A wait that polls without pause meets the end of the script.
        throw ScriptEnded{};
    }
    emptySinceRetrace_ = true;
    endAfterFlip_ = true;
}

uint8_t HeadlessPlatform::pollKey() {
    mods_ = {};
    doWaitWork();
    // A wait of no polls leaves nothing for a poll to find.
    while (!events_.empty() && events_.front().kind == ScriptEvent::Wait &&
           events_.front().count <= 0) {
        events_.pop_front();
    }
    if (events_.empty()) {
        noteEmptyQueue();
        return 0;
    }
    ScriptEvent& head = events_.front();
    switch (head.kind) {
        case ScriptEvent::Key: {
            uint8_t code = head.code;
            mods_ = head.mods;
            events_.pop_front();
            return code;
        }
        case ScriptEvent::Wait:
            if (--head.count <= 0) {
                events_.pop_front();
            }
            return 0;
        case ScriptEvent::Type:
            throw ScriptError(head.line, "type outside a file-name prompt");
    }
    return 0;
}

ModifierState HeadlessPlatform::readModifierState() { return mods_; }

void HeadlessPlatform::installTickTimer(TickHandler handler) {
    handler_ = handler;
    nextTick_ = clock_ + tickPeriod();
}

void HeadlessPlatform::removeTickTimer() { handler_ = nullptr; }

void HeadlessPlatform::setTimerDivisor(uint16_t divisor) {
    divisor_ = divisor;
    nextTick_ = clock_ + tickPeriod();
}

void HeadlessPlatform::speakerOn(uint16_t divisor) {
    if (speakerOn_ && speakerDivisor_ == divisor) {
        return;
    }
    speakerOn_ = true;
    speakerDivisor_ = divisor;
    toneLog_.push_back(std::to_string(ticks_) + " on " + std::to_string(divisor));
}

void HeadlessPlatform::speakerOff() {
    if (!speakerOn_) {
        return;
    }
    speakerOn_ = false;
    toneLog_.push_back(std::to_string(ticks_) + " off");
}

bool HeadlessPlatform::speakerIsOn() { return speakerOn_; }

void HeadlessPlatform::setSoundSource(SoundSource* source) { source_ = source; }

TypedKey HeadlessPlatform::waitTypedKey() {
    for (;;) {
        doWaitWork();
        if (events_.empty()) {
            throw ScriptEnded{};
        }
        ScriptEvent& head = events_.front();
        if (head.kind == ScriptEvent::Key) {
            const uint8_t code = head.code;
            mods_ = head.mods;
            events_.pop_front();
            return TypedKey{code, {}};
        }
        if (head.kind == ScriptEvent::Wait) {
            events_.pop_front();
            continue;
        }
        // A typed line gives its characters one at a time, then its Enter.
        if (!head.text.empty()) {
            TypedKey key{0, {}};
            const size_t length = firstUtf8CharacterBytes(head.text);
            head.text.copy(key.text, length);
            head.text.erase(0, length);
            return key;
        }
        const bool enter = head.enter;
        events_.pop_front();
        if (enter) {
            return TypedKey{KeyEnter, {}};
        }
    }
}

void HeadlessPlatform::writeText(const char* text) {
    consoleOutput_ += text;
    std::fputs(text, stdout);
    std::fflush(stdout);
}

uint8_t HeadlessPlatform::waitKey() {
    for (;;) {
        doWaitWork();
        if (events_.empty()) {
            throw ScriptEnded{};
        }
        ScriptEvent head = events_.front();
        events_.pop_front();
        if (head.kind == ScriptEvent::Key) {
            return head.code;
        }
        if (head.kind == ScriptEvent::Type) {
            throw ScriptError(head.line, "type outside a file-name prompt");
        }
    }
}

uint32_t HeadlessPlatform::biosTickCount() { return FixedBiosTickCount; }

int HeadlessPlatform::runCommand(const char* commandLine) {
    std::fflush(stdout);
    // In the caller's process group, so that an interrupt at the terminal
    // reaches the command as it would under std::system.
    const pid_t child = startShellCommand(commandLine, false);
    if (child < 0) {
        return -1;
    }
    int status = 0;
    for (;;) {
        const pid_t done = ::waitpid(child, &status, WNOHANG);
        if (done == child) {
            return exitStatusOf(status);
        }
        if (done < 0 && errno != EINTR) {
            return -1;
        }
        doWaitWork();
        ::usleep(10000);
    }
}

}  // namespace vorbix
