// The SDL backend's life: opening the window and the sound, the frame clock,
// the timer and the speaker. The rest of the class sits beside this file:
// sdl_events.cpp, sdl_paint.cpp, sdl_console.cpp, sdl_system.cpp.
#include "platform/sdl/sdl_platform.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/sdl/ansi_page.h"
#include "platform/window.h"

namespace vorbix {

namespace {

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

// About 11 ms at 48 kHz: the device's own buffer is the floor of the time
// from a key to its sound (a new sound waits behind what the device holds).
// Measured at a PulseAudio sink, 512 frames take a typed note to its sound
// in 21 ms median and F9 in 18 (1024: 34 and 28); 256 saves 5 ms more but
// wakes the sound thread 190 times a second while playing and leaves a
// loaded machine one late wake-up from a gap. The ring the sound thread
// fills stays 85 ms ahead either way, so no block finds it dry. The device
// closes after a second of silence, so the idle editor is not woken.
constexpr int AudioBufferSamples = 512;

}  // namespace

SdlPlatform::~SdlPlatform() {
    // The sound goes before the window: closing an audio device can post an
    // event, and SDL 2.26 then wakes the event wait through the window it
    // last waited on; were that window gone, the X server's BadWindow reply
    // would end the program in Xlib's error handler. At the end of a session
    // the closing page has already closed the sound, so nothing waits here.
    closeSound();
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
    }
    if (sdlStarted_) {
        SDL_Quit();
    }
}

void SdlPlatform::closeSound() {
    ticks_.stop();
    if (audioDevice_ != 0) {
        SDL_CloseAudioDevice(audioDevice_);
        audioDevice_ = 0;
    }
    stream_.stop();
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

namespace {

SDL_AudioSpec speakerSpec(void* platform, SDL_AudioCallback callback) {
    SDL_AudioSpec want{};
    want.freq = AudioRate;
    want.format = AUDIO_F32SYS;
    want.channels = 1;
    want.samples = AudioBufferSamples;
    want.callback = callback;
    want.userdata = platform;
    return want;
}

// Nothing has sounded for this long: the device is closed.
constexpr std::chrono::seconds AudioIdleClose{1};

}  // namespace

void SdlPlatform::openAudio() {
    const SDL_AudioSpec want = speakerSpec(this, audioCallback);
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
        // The stream mixed in is at this very rate: SDL converts for a
        // device that runs at another.
        audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (audioDevice_ != 0) {
            const char* name = SDL_GetCurrentAudioDriver();
            audioDriver_ = name != nullptr ? name : "";
            audioAvailable_ = true;
            lastSoundAt_ = Clock::now();
            wave_ = std::make_unique<SquareWave>(have.freq);
            SDL_PauseAudioDevice(audioDevice_, 0);
            stream_.start();
            return;
        }
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    wave_ = std::make_unique<SquareWave>(AudioRate);
}

bool SdlPlatform::openAudioDevice() {
    lastSoundAt_ = Clock::now();
    if (audioDevice_ != 0 || !audioAvailable_) {
        return audioDevice_ != 0;
    }
    const SDL_AudioSpec want = speakerSpec(this, audioCallback);
    SDL_AudioSpec have{};
    audioDevice_ = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (audioDevice_ != 0) {
        SDL_PauseAudioDevice(audioDevice_, 0);
    }
    return audioDevice_ != 0;
}

void SdlPlatform::closeIdleAudio() {
    if (audioDevice_ == 0) {
        return;
    }
    const Clock::time_point now = Clock::now();
    if (speakerOn_ || stream_.hasSource() || !wave_->silent()) {
        lastSoundAt_ = now;
        return;
    }
    if (now - lastSoundAt_ >= AudioIdleClose) {
        SDL_CloseAudioDevice(audioDevice_);
        audioDevice_ = 0;
    }
}

void SdlPlatform::setSoundSource(SoundSource* source) {
    if (source != nullptr) {
        openAudioDevice();
    }
    // Measured from the key that asked for it, when one came this frame.
    const Clock::time_point now = Clock::now();
    stream_.setSource(source,
                      now - lastKeyDownAt_ < std::chrono::milliseconds(100) ? lastKeyDownAt_ : now);
}

void SdlPlatform::audioCallback(void* self, Uint8* stream, int length) {
    auto* platform = static_cast<SdlPlatform*>(self);
    auto* samples = reinterpret_cast<float*>(stream);
    const int count = length / static_cast<int>(sizeof(float));
    platform->wave_->render(samples, count);
    platform->stream_.mixInto(samples, count);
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

// --- Timer and speaker -------------------------------------------------------

void SdlPlatform::installTickTimer(TickHandler handler) { ticks_.start(handler); }

void SdlPlatform::removeTickTimer() { ticks_.stop(); }

void SdlPlatform::setTimerDivisor(uint16_t divisor) { ticks_.setDivisor(divisor); }

void SdlPlatform::speakerOn(uint16_t divisor) {
    openAudioDevice();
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

// --- The window for the rest of the program ----------------------------------

std::unique_ptr<Platform> openWindowPlatform(std::string& error) {
    auto platform = std::make_unique<SdlPlatform>();
    if (!platform->open(error)) {
        return nullptr;
    }
    return platform;
}

void holdClosingPage(Platform& window, double seconds) {
    auto* platform = dynamic_cast<SdlPlatform*>(&window);
    if (platform == nullptr) {
        return;
    }
    // The window goes when the program ends; the terminal keeps the page.
    if (isatty(STDOUT_FILENO)) {
        const std::string page = ansiPage(platform->display());
        std::fwrite(page.data(), 1, page.size(), stdout);
        std::fflush(stdout);
    }
    // The page is silent: the sound threads end while it is read, not after
    // the key that leaves.
    platform->closeSound();
    platform->holdLastPage(seconds);
}

std::string soundStreamReport(Platform& window) {
    auto* platform = dynamic_cast<SdlPlatform*>(&window);
    if (platform == nullptr) {
        return {};
    }
    const SoundStreamStats stats = platform->soundStreamStats();
    char line[200];
    std::snprintf(line, sizeof line,
                  "sound stream: %llu device blocks, %llu found it dry, %u..%u frames queued at a "
                  "block, %.1f ms from the last start's key to its first sound at the device",
                  static_cast<unsigned long long>(stats.callbacks),
                  static_cast<unsigned long long>(stats.dryCallbacks), stats.lowestQueued,
                  stats.highestQueued, stats.firstSoundMs);
    return line;
}

}  // namespace vorbix
