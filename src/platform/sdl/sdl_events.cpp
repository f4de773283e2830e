// The window's events drained into the key buffer: keys by position, the
// text they typed, the close, and the waits that end on a key.
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <thread>

#include "platform/scan_codes.h"
#include "platform/sdl/scancodes.h"
#include "platform/sdl/sdl_platform.h"

namespace vorbix {

namespace {

ModifierState modifiersOf(Uint16 mod) {
    ModifierState state{};
    state.leftShift = (mod & KMOD_LSHIFT) != 0 ? 1 : 0;
    state.rightShift = (mod & KMOD_RSHIFT) != 0 ? 1 : 0;
    state.leftCtrl = (mod & KMOD_LCTRL) != 0 ? 1 : 0;
    state.rightCtrl = (mod & KMOD_RCTRL) != 0 ? 1 : 0;
    state.leftAlt = (mod & KMOD_LALT) != 0 ? 1 : 0;
    // Some layouts report AltGr as the mode switch key.
    state.rightAlt = (mod & (KMOD_RALT | KMOD_MODE)) != 0 ? 1 : 0;
    return state;
}

}  // namespace

void SdlPlatform::pushKey(uint8_t code, const ModifierState& mods) {
    textTarget_ = UINT64_MAX;
    if (droppingKeys_) {
        endRequested_ = endRequested_ || code == KeyEsc;
        return;
    }
    if (pushed_ - popped_ >= KeyBufferSize) {
        return;  // the buffer is full: the key is lost, as on the PC
    }
    keys_[pushed_ % KeyBufferSize] = KeyEntry{code, {}, mods};
    textTarget_ = pushed_;
    ++pushed_;
}

bool SdlPlatform::popKey(KeyEntry& entry) {
    if (popped_ == pushed_) {
        return false;
    }
    entry = keys_[popped_ % KeyBufferSize];
    ++popped_;
    return true;
}

void SdlPlatform::dropKeys() {
    popped_ = pushed_;
    textTarget_ = UINT64_MAX;
}

// The exit prompt's banner, as the core draws it: rows 31 and 33 of half
// blocks, white on light grey, from column 1 to 78.
void SdlPlatform::windowClosed() {
    if (droppingKeys_) {
        endRequested_ = true;
        return;
    }
    if (pushed_ - popped_ >= KeyBufferSize) {
        --pushed_;  // a full buffer must not swallow the close
    }
    pushKey(WindowClosedCode);
}

void SdlPlatform::handleEvent(const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            windowClosed();
            break;
        case SDL_WINDOWEVENT:
            switch (event.window.event) {
                case SDL_WINDOWEVENT_EXPOSED:
                case SDL_WINDOWEVENT_SHOWN:
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_SIZE_CHANGED:
                    fullRepaint_ = true;
                    break;
                default:
                    break;
            }
            break;
        case SDL_KEYDOWN: {
            // SDL stamps the event when it reads it from the window system.
            const Uint32 age = SDL_GetTicks() - event.key.timestamp;
            lastKeyDownAt_ = Clock::now() - std::chrono::milliseconds(age < 1000 ? age : 0);
            const uint8_t code = setOneCode(event.key.keysym.scancode);
            if (code == FullScreenKeyCode) {
                if (event.key.repeat == 0) {
                    toggleFullScreen();
                }
                textTarget_ = UINT64_MAX;
            } else if (code != 0) {
                pushKey(code, modifiersOf(event.key.keysym.mod));
            } else {
                textTarget_ = UINT64_MAX;
            }
            break;
        }
        case SDL_TEXTINPUT: {
            // SDL sends the text a key typed right after its key event: any
            // character, in UTF-8, that is not a control character.
            const char* text = event.text.text;
            const size_t length = std::strlen(text);
            const bool printable =
                length > 0 && static_cast<unsigned char>(text[0]) >= 32 && text[0] != 127;
            if (printable && length < KeyTextBytes) {
                if (textTarget_ >= popped_ && textTarget_ < pushed_) {
                    std::memcpy(keys_[textTarget_ % KeyBufferSize].text, text, length + 1);
                } else if (readingLine_ && pushed_ - popped_ < KeyBufferSize) {
                    // Text without a key of its own (a key outside the PC's
                    // layout, a compose sequence, an input method): only the
                    // line input takes it.
                    KeyEntry& entry = keys_[pushed_ % KeyBufferSize];
                    entry = KeyEntry{0, {}, {}};
                    std::memcpy(entry.text, text, length + 1);
                    ++pushed_;
                }
            }
            textTarget_ = UINT64_MAX;
            break;
        }
        default:
            break;
    }
}

bool SdlPlatform::processEvents() {
    bool any = false;
    SDL_Event event;
    while (SDL_PollEvent(&event) != 0) {
        handleEvent(event);
        any = true;
    }
    return any;
}

bool SdlPlatform::handleNextEvent(Clock::time_point deadline) {
    SDL_Event event;
    bool came = SDL_PollEvent(&event) != 0;
    if (!came) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (left.count() >= 1) {
            const int ms = static_cast<int>(std::min<int64_t>(left.count(), 1000));
            came = SDL_WaitEventTimeout(&event, ms) != 0;
        }
    }
    if (!came) {
        // SDL waits in whole milliseconds; the rest of the way on the steady clock.
        if (Clock::now() < deadline) {
            std::this_thread::sleep_until(deadline);
        }
        came = SDL_PollEvent(&event) != 0;
    }
    if (!came) {
        return false;
    }
    handleEvent(event);
    // A key and the text it typed belong together: take both at once.
    SDL_Event next;
    if (event.type == SDL_KEYDOWN &&
        SDL_PeepEvents(&next, 1, SDL_PEEKEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1 &&
        next.type == SDL_TEXTINPUT && SDL_PollEvent(&next) != 0) {
        handleEvent(next);
    }
    return true;
}

bool SdlPlatform::waitEvents(Clock::time_point deadline) {
    if (!handleNextEvent(deadline)) {
        return false;
    }
    processEvents();
    return true;
}

void SdlPlatform::takeQueuedEvents() {
    SDL_Event event;
    while (SDL_PeepEvents(&event, 1, SDL_GETEVENT, SDL_FIRSTEVENT, SDL_LASTEVENT) == 1) {
        handleEvent(event);
    }
}

void SdlPlatform::waitVerticalRetrace() {
    // A key that comes while the loop waits ends the wait, once a frame, so
    // the loop takes it and still shows its effect at this boundary: a key is
    // on the screen at most one frame after it was pressed. Keys still in
    // SDL's queue count as come: they came after the loop took its key.
    //
    // One wait a frame, in whole milliseconds (up to one late, on a grid that
    // does not drift), which also reads the window system once: the frame's
    // only look at the event queue while nothing happens.
    const bool keyWaiting = pushed_ != popped_;
    const int64_t next = currentFrame() + 1;
    const Clock::time_point deadline = frameTime(next);
    emptyPolls_ = 0;
    while (true) {
        if (!keyWaiting && pushed_ != popped_ && earlyReturnFrame_ != next) {
            earlyReturnFrame_ = next;
            return;
        }
        const Clock::time_point now = Clock::now();
        if (now >= deadline) {
            return;
        }
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - now);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, static_cast<int>(std::min<int64_t>(left.count(), 1000))) !=
            0) {
            handleEvent(event);
            takeQueuedEvents();
        }
        ticks_.deliver();
        if (fullRepaint_) {
            service();
        }
    }
}

bool SdlPlatform::popKeyWithCode(KeyEntry& entry) {
    while (popKey(entry)) {
        if (entry.code != 0) {
            return true;
        }
    }
    return false;
}

uint8_t SdlPlatform::pollKey() {
    // The line input is over once the program polls for keys again.
    readingLine_ = false;
    // The keys SDL holds; the window system itself is read while the loop
    // waits for the retrace, or below when the caller waits in a loop.
    takeQueuedEvents();
    service();
    KeyEntry entry{};
    lastKeyHeld_ = false;
    if (popKeyWithCode(entry)) {
        emptyPolls_ = 0;
        lastKeyHeld_ = true;
        lastKeyMods_ = entry.mods;
        return entry.code;
    }
    // Polled again with no frame shown in between: the caller is waiting for
    // a key in a loop. Rest until a key comes or the next frame, rather than
    // spin a core, and keep the blinking and the cursor going meanwhile.
    if (emptyPolls_ > 0) {
        doWaitWork();
        waitEvents(std::min(frameTime(currentFrame() + 1), nextPhaseChange()));
        service();
        if (popKeyWithCode(entry)) {
            emptyPolls_ = 0;
            lastKeyHeld_ = true;
            lastKeyMods_ = entry.mods;
            return entry.code;
        }
    }
    ++emptyPolls_;
    return 0;
}

ModifierState SdlPlatform::readModifierState() {
    // Keys wait in the buffer: a chord typed quickly is read as it was
    // pressed, even when Ctrl has been let go by the time its key is taken.
    if (lastKeyHeld_) {
        return lastKeyMods_;
    }
    const Uint8* held = SDL_GetKeyboardState(nullptr);
    ModifierState state{};
    state.leftShift = held[SDL_SCANCODE_LSHIFT] ? 1 : 0;
    state.rightShift = held[SDL_SCANCODE_RSHIFT] ? 1 : 0;
    state.leftCtrl = held[SDL_SCANCODE_LCTRL] ? 1 : 0;
    state.rightCtrl = held[SDL_SCANCODE_RCTRL] ? 1 : 0;
    state.leftAlt = held[SDL_SCANCODE_LALT] ? 1 : 0;
    // Some layouts report AltGr as the mode switch key.
    state.rightAlt = (held[SDL_SCANCODE_RALT] || held[SDL_SCANCODE_MODE]) ? 1 : 0;
    return state;
}

uint8_t SdlPlatform::waitKey() {
    readingLine_ = false;
    for (;;) {
        KeyEntry entry{};
        if (popKeyWithCode(entry)) {
            return entry.code;
        }
        doWaitWork();
        service();
        handleNextEvent(nextPhaseChange());
    }
}

TypedKey SdlPlatform::waitTypedKey() {
    // From now until the program reads keys otherwise, text that comes
    // without a key (an input method, a remapped key) is the line's too.
    readingLine_ = true;
    for (;;) {
        KeyEntry entry{};
        if (popKey(entry)) {
            TypedKey key{entry.code, {}};
            std::memcpy(key.text, entry.text, sizeof key.text);
            return key;
        }
        // One event at a time, so that a name typed or pasted in a burst
        // never overflows the key buffer.
        doWaitWork();
        service();
        handleNextEvent(nextPhaseChange());
    }
}

void SdlPlatform::holdLastPage(double seconds) {
    processEvents();
    dropKeys();
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    // Polled, not waited for: an event that ends SDL's wait makes it send the
    // window a wake-up over its second connection to the X server, and the
    // window goes right after this key; arriving after it, that message is an
    // X error, which ends the program with status 1.
    constexpr auto PollPeriod = std::chrono::milliseconds(10);
    while (Clock::now() < end) {
        processEvents();
        KeyEntry entry{};
        if (popKey(entry)) {
            return;
        }
        service();
        std::this_thread::sleep_until(
            std::min({end, nextPhaseChange(), Clock::now() + PollPeriod}));
    }
}

}  // namespace vorbix
