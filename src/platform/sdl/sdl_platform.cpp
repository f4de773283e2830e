#include "platform/sdl/sdl_platform.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <thread>

#include "platform/sdl/scancodes.h"

extern char** environ;

namespace vorbix {

namespace {

constexpr uint8_t KeyEsc = 1;
constexpr uint8_t KeyBackspace = 14;
constexpr uint8_t KeyEnter = 28;
constexpr uint8_t KeyY = 21;
constexpr uint8_t ConsoleAttribute = 0x07;  // light grey on black, as DOS prints

constexpr int AudioRate = 48000;

// Sound libraries tell of a machine without a sound card on stderr, many
// lines each; that is no fault here (the speaker falls back to silence), so
// their words are held back while the sound opens.
class QuietStderr {
public:
    QuietStderr() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) {
            ::dup2(null, STDERR_FILENO);
        }
        if (null >= 0) {
            ::close(null);
        }
    }
    ~QuietStderr() {
        if (saved_ >= 0) {
            std::fflush(stderr);
            ::dup2(saved_, STDERR_FILENO);
            ::close(saved_);
        }
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    int saved_;
};

// About 21 ms: a typed note still sounds at once, and the sound thread wakes
// only 47 times a second while the editor idles.
constexpr int AudioBufferSamples = 1024;

}  // namespace

SdlPlatform::~SdlPlatform() {
    ticks_.stop();
    if (audioDevice_ != 0) {
        SDL_CloseAudioDevice(audioDevice_);
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (sdlStarted_) {
        SDL_Quit();
    }
}

bool SdlPlatform::open(std::string& error) {
    // Ctrl+C and kill end the program as for any other, not through the
    // window's close (which raises the exit prompt).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // Present through the window system's shared memory: for a page that
    // changes a few cells at a time this is far cheaper than a GL context,
    // which on machines without a GPU (and under Xvfb) renders in software.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    int started;
    {
        // The window systems that are not there say so on stderr; SDL's own
        // reason is the one worth a line.
        const QuietStderr quiet;
        started = SDL_Init(SDL_INIT_VIDEO);
    }
    if (started != 0) {
        error = SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    // Without a window system SDL falls back to windows nobody can see; those
    // serve only when asked for by name (as the tests do).
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* asked = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    if (driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0) &&
        (asked == nullptr || std::strstr(asked, driver) == nullptr)) {
        error = "no window system to show it on (DISPLAY and WAYLAND_DISPLAY are not set)";
        return false;
    }
    // Twice the VGA's size, unless the screen is too small for that.
    int scale = DefaultScale;
    SDL_Rect usable;
    if (SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0) {
        scale =
            std::clamp(std::min(usable.w / NativeWidth, usable.h / NativeHeight), 1, DefaultScale);
    }
    window_ = SDL_CreateWindow("Vorbix", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                               NativeWidth * scale, NativeHeight * scale, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_SetWindowMinimumSize(window_, NativeWidth, NativeHeight);
    if (SDL_GetWindowSurface(window_) == nullptr) {
        error = SDL_GetError();
        return false;
    }
    SDL_StartTextInput();
    openAudio();
    origin_ = Clock::now();
    fullRepaint_ = true;
    service();
    return true;
}

void SdlPlatform::openAudio() {
    SDL_AudioSpec want{};
    want.freq = AudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = AudioBufferSamples;
    want.callback = audioCallback;
    want.userdata = this;
    const QuietStderr quiet;
    // The first try takes whatever device the system offers; without one, the
    // dummy driver keeps the speaker's state and makes no sound.
    for (const char* driver : {static_cast<const char*>(nullptr), "dummy"}) {
        if (driver != nullptr) {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            continue;
        }
        SDL_AudioSpec have{};
        audioDevice_ =
            SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
        if (audioDevice_ != 0) {
            const char* name = SDL_GetCurrentAudioDriver();
            audioDriver_ = name != nullptr ? name : "";
            wave_ = std::make_unique<SquareWave>(have.freq);
            SDL_PauseAudioDevice(audioDevice_, 0);
            return;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    wave_ = std::make_unique<SquareWave>(AudioRate);
}

void SdlPlatform::audioCallback(void* self, Uint8* stream, int length) {
    auto* platform = static_cast<SdlPlatform*>(self);
    platform->wave_->render(reinterpret_cast<float*>(stream),
                            length / static_cast<int>(sizeof(float)));
}

// --- Time ------------------------------------------------------------------

int64_t SdlPlatform::currentFrame() const {
    const auto since = std::chrono::duration_cast<std::chrono::nanoseconds>(Clock::now() - origin_);
    return frameAtNs(since.count());
}

SdlPlatform::Clock::time_point SdlPlatform::frameTime(int64_t frame) const {
    return origin_ + std::chrono::nanoseconds(frameStartNs(frame));
}

SdlPlatform::Clock::time_point SdlPlatform::nextPhaseChange() const {
    // Both phases turn on multiples of 8 frames.
    return frameTime((currentFrame() / 8 + 1) * 8);
}

// --- Events and keys -------------------------------------------------------

void SdlPlatform::pushKey(uint8_t code) {
    textTarget_ = UINT64_MAX;
    if (droppingKeys_) {
        return;
    }
    if (pushed_ - popped_ >= KeyBufferSize) {
        return;  // the buffer is full: the key is lost, as on the PC
    }
    keys_[pushed_ % KeyBufferSize] = KeyEntry{code, 0};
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
bool SdlPlatform::exitBannerShown() const {
    for (int x = 1; x <= 78; ++x) {
        const TextCell top = display_[31 * ScreenColumns + x];
        const TextCell bottom = display_[33 * ScreenColumns + x];
        if (top.character != 223 || top.attribute != 0x7F || bottom.character != 220 ||
            bottom.attribute != 0x7F) {
            return false;
        }
    }
    return true;
}

void SdlPlatform::windowClosed() {
    if (droppingKeys_) {
        closeWhileDropping_ = true;
        return;
    }
    // Closing is Esc, which raises the exit prompt; closing once more while
    // the prompt is up answers it.
    const uint8_t code = exitBannerShown() ? KeyY : KeyEsc;
    if (pushed_ - popped_ >= KeyBufferSize) {
        --pushed_;  // a full buffer must not swallow the close
    }
    pushKey(code);
}

void SdlPlatform::toggleFullScreen() {
    const bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0;
    if (!full) {
        SDL_GetWindowSize(window_, &windowedWidth_, &windowedHeight_);
    }
    SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP);
    if (full) {
        // Without a window manager SDL keeps the screen's size for the window
        // it gave back, and the page would be laid out for a surface larger
        // than the window: cut off on the right and at the bottom.
        int w = 0, h = 0;
        SDL_GetWindowSize(window_, &w, &h);
        if (w != windowedWidth_ || h != windowedHeight_) {
            SDL_SetWindowSize(window_, windowedWidth_, windowedHeight_);
        }
    }
    fullRepaint_ = true;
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
            const uint8_t code = setOneCode(event.key.keysym.scancode);
            if (code == FullScreenKeyCode) {
                if (event.key.repeat == 0) {
                    toggleFullScreen();
                }
                textTarget_ = UINT64_MAX;
            } else if (code != 0) {
                pushKey(code);
            } else {
                textTarget_ = UINT64_MAX;
            }
            break;
        }
        case SDL_TEXTINPUT: {
            // SDL sends the text a key typed right after its key event.
            const unsigned char c = static_cast<unsigned char>(event.text.text[0]);
            if (textTarget_ >= popped_ && textTarget_ < pushed_ && c >= 32 && c < 127 &&
                event.text.text[1] == '\0') {
                keys_[textTarget_ % KeyBufferSize].text = static_cast<char>(c);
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

// --- Display ---------------------------------------------------------------

void SdlPlatform::setFiftyRowMode() {
    // Another program may have had the screen: paint it all anew.
    fullRepaint_ = true;
}

void SdlPlatform::showPage(const TextCell* page) {
    // The loop shows a whole page every frame, mostly the same as the last:
    // only a change is worth comparing cell by cell.
    if (std::memcmp(page, display_.data(), sizeof display_) != 0 ||
        std::memcmp(page, page_.data(), sizeof page_) != 0) {
        std::copy(page, page + ScreenCells, page_.begin());
        display_ = page_;
        dirty_ = true;
    }
    emptyPolls_ = 0;
    processEvents();
    service();
}

void SdlPlatform::waitVerticalRetrace() {
    // A key that comes while the loop waits ends the wait, once a frame, so
    // the loop takes it and still shows its effect at this boundary: a key is
    // on the screen at most one frame after it was pressed. Keys still in
    // SDL's queue count as come: they came after the loop took its key.
    const bool keyWaiting = pushed_ != popped_;
    const int64_t next = currentFrame() + 1;
    const Clock::time_point deadline = frameTime(next);
    emptyPolls_ = 0;
    processEvents();
    while (true) {
        if (!keyWaiting && pushed_ != popped_ && earlyReturnFrame_ != next) {
            earlyReturnFrame_ = next;
            return;
        }
        if (Clock::now() >= deadline) {
            return;
        }
        waitEvents(deadline);
        if (fullRepaint_) {
            service();
        }
    }
}

void SdlPlatform::setCursor(int x, int y, bool hidden) {
    if (hidden != cursorHidden_) {
        cursorHidden_ = hidden;
        dirty_ = true;
    }
    moveConsole(x, y);
}

void SdlPlatform::service() {
    const int64_t frame = currentFrame();
    if (dirty_ || fullRepaint_ || blinkPhaseVisible(frame) != paintedBlink_ ||
        cursorPhaseVisible(frame) != paintedCursor_) {
        repaint();
    }
}

void SdlPlatform::paintCell(SDL_Surface* surface, int x, int y, const CellLook& look) {
    uint8_t indices[CellHeight][CellWidth];
    drawCell(look, &indices[0][0], CellWidth);
    const int scale = std::max(1, std::min(surface->w / NativeWidth, surface->h / NativeHeight));
    const int left = (surface->w - NativeWidth * scale) / 2 + x * CellWidth * scale;
    const int top = (surface->h - NativeHeight * scale) / 2 + y * CellHeight * scale;
    const int bytes = surface->format->BytesPerPixel;
    for (int row = 0; row < CellHeight; ++row) {
        for (int sy = 0; sy < scale; ++sy) {
            const int py = top + row * scale + sy;
            if (py < 0 || py >= surface->h) {
                continue;
            }
            auto* line = static_cast<uint8_t*>(surface->pixels) +
                         static_cast<ptrdiff_t>(py) * surface->pitch;
            for (int column = 0; column < CellWidth; ++column) {
                const Uint32 colour = mappedColour_[indices[row][column]];
                for (int sx = 0; sx < scale; ++sx) {
                    const int px = left + column * scale + sx;
                    if (px < 0 || px >= surface->w) {
                        continue;
                    }
                    if (bytes == 4) {
                        reinterpret_cast<Uint32*>(line)[px] = colour;
                    } else {
                        std::memcpy(line + px * bytes, &colour, static_cast<size_t>(bytes));
                    }
                }
            }
        }
    }
}

void SdlPlatform::repaint() {
    if (window_ == nullptr) {
        return;
    }
    SDL_Surface* surface = SDL_GetWindowSurface(window_);
    if (surface == nullptr) {
        return;
    }
    bool full = fullRepaint_;
    if (surface != surface_) {
        surface_ = surface;
        for (int i = 0; i < 16; ++i) {
            mappedColour_[i] =
                SDL_MapRGB(surface->format, VgaPalette[i].r, VgaPalette[i].g, VgaPalette[i].b);
        }
        full = true;
    }
    const int64_t frame = currentFrame();
    const bool blinkVisible = blinkPhaseVisible(frame);
    const bool cursorVisible = cursorPhaseVisible(frame);
    const int scale = std::max(1, std::min(surface->w / NativeWidth, surface->h / NativeHeight));
    const int left = (surface->w - NativeWidth * scale) / 2;
    const int top = (surface->h - NativeHeight * scale) / 2;

    if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) {
        return;
    }
    if (full) {
        SDL_FillRect(surface, nullptr, mappedColour_[0]);  // the borders are black
    }
    SDL_Rect rects[ScreenRows];
    int rectCount = 0;
    for (int y = 0; y < ScreenRows; ++y) {
        int first = ScreenColumns, last = -1;
        for (int x = 0; x < ScreenColumns; ++x) {
            const int i = y * ScreenColumns + x;
            const bool cursorHere = !cursorHidden_ && x == cursorX_ && y == cursorY_;
            const CellLook look = lookOf(display_[i], cursorHere, blinkVisible, cursorVisible);
            if (full || !(look == painted_[i])) {
                painted_[i] = look;
                paintCell(surface, x, y, look);
                first = std::min(first, x);
                last = x;
            }
        }
        if (last >= 0) {
            SDL_Rect rect{left + first * CellWidth * scale, top + y * CellHeight * scale,
                          (last - first + 1) * CellWidth * scale, CellHeight * scale};
            // Keep the rectangle inside the window when it is smaller than the page.
            const int x0 = std::max(rect.x, 0), y0 = std::max(rect.y, 0);
            const int x1 = std::min(rect.x + rect.w, surface->w),
                      y1 = std::min(rect.y + rect.h, surface->h);
            if (x1 > x0 && y1 > y0) {
                rects[rectCount++] = SDL_Rect{x0, y0, x1 - x0, y1 - y0};
            }
        }
    }
    if (SDL_MUSTLOCK(surface)) {
        SDL_UnlockSurface(surface);
    }
    if (full) {
        SDL_UpdateWindowSurface(window_);
    } else if (rectCount > 0) {
        SDL_UpdateWindowSurfaceRects(window_, rects, rectCount);
    }
    paintedBlink_ = blinkVisible;
    paintedCursor_ = cursorVisible;
    dirty_ = false;
    fullRepaint_ = false;
}

// --- Keyboard ----------------------------------------------------------------

uint8_t SdlPlatform::pollKey() {
    processEvents();
    service();
    KeyEntry entry{};
    if (popKey(entry)) {
        emptyPolls_ = 0;
        return entry.code;
    }
    // Polled again with no frame shown in between: the caller is waiting for
    // a key in a loop. Rest until a key comes or the next frame, rather than
    // spin a core, and keep the blinking and the cursor going meanwhile.
    if (emptyPolls_ > 0) {
        waitEvents(std::min(frameTime(currentFrame() + 1), nextPhaseChange()));
        service();
        if (popKey(entry)) {
            emptyPolls_ = 0;
            return entry.code;
        }
    }
    ++emptyPolls_;
    return 0;
}

ModifierState SdlPlatform::readModifierState() {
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

// --- Timer and speaker -------------------------------------------------------

void SdlPlatform::installTickTimer(TickHandler handler) { ticks_.start(handler); }

void SdlPlatform::removeTickTimer() { ticks_.stop(); }

void SdlPlatform::setTimerDivisor(uint16_t divisor) { ticks_.setDivisor(divisor); }

void SdlPlatform::speakerOn(uint16_t divisor) {
    wave_->setDivisor(divisor);
    wave_->setGate(true);
    speakerOn_ = true;
}

void SdlPlatform::speakerOff() {
    if (wave_ != nullptr) {
        wave_->setGate(false);
    }
    speakerOn_ = false;
}

bool SdlPlatform::speakerIsOn() { return speakerOn_; }

// --- Console -----------------------------------------------------------------

void SdlPlatform::moveConsole(int x, int y) {
    consoleX_ = std::clamp(x, 0, ScreenColumns - 1);
    consoleY_ = std::clamp(y, 0, ScreenRows - 1);
    if (consoleX_ != cursorX_ || consoleY_ != cursorY_) {
        cursorX_ = consoleX_;
        cursorY_ = consoleY_;
        dirty_ = true;
    }
}

void SdlPlatform::consoleWrite(char c) {
    int x = consoleX_, y = consoleY_;
    if (c == '\n') {
        x = 0;
        ++y;
    } else if (c == '\r') {
        x = 0;
    } else if (c == '\b') {
        x = std::max(0, x - 1);
    } else {
        display_[y * ScreenColumns + x] = TextCell{static_cast<uint8_t>(c), ConsoleAttribute};
        dirty_ = true;
        if (++x == ScreenColumns) {
            x = 0;
            ++y;
        }
    }
    if (y == ScreenRows) {
        // Off the bottom: the console scrolls the page up, as a text console does.
        std::copy(display_.begin() + ScreenColumns, display_.end(), display_.begin());
        std::fill(display_.end() - ScreenColumns, display_.end(), TextCell{' ', ConsoleAttribute});
        dirty_ = true;
        y = ScreenRows - 1;
    }
    moveConsole(x, y);
}

bool SdlPlatform::readLine(char* buffer, size_t capacity) {
    if (capacity == 0) {
        return false;
    }
    size_t length = 0;
    buffer[0] = '\0';
    for (;;) {
        KeyEntry entry{};
        while (popKey(entry)) {
            if (entry.code == KeyEsc) {
                // Abandoned: the caller does nothing, and the next frame
                // covers what was echoed.
                buffer[0] = '\0';
                return false;
            }
            if (entry.code == KeyEnter) {
                buffer[length] = '\0';
                consoleWrite('\r');
                consoleWrite('\n');
                service();
                return true;
            }
            if (entry.code == KeyBackspace) {
                if (length > 0) {
                    --length;
                    consoleWrite('\b');
                    // The frame shows through again where the character was.
                    const int i = consoleY_ * ScreenColumns + consoleX_;
                    display_[i] = page_[i];
                    dirty_ = true;
                }
                continue;
            }
            if (entry.text != 0 && length + 1 < capacity) {
                buffer[length++] = entry.text;
                consoleWrite(entry.text);
            }
        }
        // One event at a time, so that a name typed or pasted in a burst
        // never overflows the key buffer.
        service();
        handleNextEvent(nextPhaseChange());
    }
}

void SdlPlatform::writeText(const char* text) {
    std::fputs(text, stdout);
    std::fflush(stdout);
    for (const char* p = text; *p != '\0'; ++p) {
        consoleWrite(*p);
    }
    service();
}

uint8_t SdlPlatform::waitKey() {
    for (;;) {
        KeyEntry entry{};
        if (popKey(entry)) {
            return entry.code;
        }
        service();
        handleNextEvent(nextPhaseChange());
    }
}

void SdlPlatform::holdLastPage(double seconds) {
    processEvents();
    dropKeys();
    const Clock::time_point end = Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                                     std::chrono::duration<double>(seconds));
    while (Clock::now() < end) {
        KeyEntry entry{};
        if (popKey(entry)) {
            return;
        }
        service();
        waitEvents(std::min(end, nextPhaseChange()));
    }
}

// --- System ------------------------------------------------------------------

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

int SdlPlatform::runCommand(const char* commandLine) {
    std::fflush(stdout);
    std::fflush(stderr);
    pid_t child = 0;
    char shell[] = "sh";
    char option[] = "-c";
    std::string command = commandLine;
    char* argv[] = {shell, option, command.data(), nullptr};
    if (posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv, environ) != 0) {
        return -1;
    }
    // The window stays alive while the command runs: events are taken (so
    // the desktop does not call it hung), keys are dropped, the frame stays.
    droppingKeys_ = true;
    dropKeys();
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
        service();
        waitEvents(Clock::now() + std::chrono::milliseconds(20));
    }
    processEvents();
    droppingKeys_ = false;
    dropKeys();
    if (closeWhileDropping_) {
        closeWhileDropping_ = false;
        windowClosed();
    }
    fullRepaint_ = true;
    service();
    if (status == -1) {
        return -1;
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace vorbix
