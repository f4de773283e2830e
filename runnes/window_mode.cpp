#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "modes.h"
#include "scope.h"

namespace runnes {

namespace {

constexpr int Scale = 2;
constexpr double QueueSeconds = 0.050;  // sound waiting in SDL's queue
// The device's own buffer in sample frames: 10 ms at 48 kHz, a whole number
// of milliseconds, which SDL's dummy driver needs to keep time.
constexpr int DeviceFrames = 480;
constexpr int ScopeFrames = 1024;  // sample frames shown across the scope
constexpr size_t HistoryFrames = 16384;
constexpr int MaxFramesPerTurn = 8;  // frames run between two looks at the events

std::string baseName(const std::string& path) {
    size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// A synthesized way out for tests without a keyboard: RUNNES_TEST_EXIT is
// "esc:MS" (an Esc key press) or "close:MS" (the window's close button),
// MS milliseconds after the window opened. Both go through SDL's event queue
// like the real ones.
struct TestExit {
    enum Kind { None, Esc, Close } kind = None;
    double afterMs = 0;
    bool sent = false;
};

TestExit testExitFromEnvironment() {
    TestExit exit;
    const char* text = std::getenv("RUNNES_TEST_EXIT");
    if (text == nullptr) {
        return exit;
    }
    double ms = 0;
    if (std::sscanf(text, "esc:%lf", &ms) == 1) {
        exit.kind = TestExit::Esc;
    } else if (std::sscanf(text, "close:%lf", &ms) == 1) {
        exit.kind = TestExit::Close;
    }
    exit.afterMs = ms;
    return exit;
}

void sendTestExit(const TestExit& exit, Uint32 windowId) {
    SDL_Event event{};
    if (exit.kind == TestExit::Esc) {
        event.type = SDL_KEYDOWN;
        event.key.windowID = windowId;
        event.key.state = SDL_PRESSED;
        event.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
        event.key.keysym.sym = SDLK_ESCAPE;
    } else {
        event.type = SDL_WINDOWEVENT;
        event.window.windowID = windowId;
        event.window.event = SDL_WINDOWEVENT_CLOSE;
    }
    SDL_PushEvent(&event);
}

// Opens the sound device for the core's rate; without a usable device, SDL's
// dummy driver, which takes the sound at the same pace and plays it nowhere.
SDL_AudioDeviceID openAudio(int rate, bool& dummy) {
    SDL_AudioSpec want{};
    want.freq = rate;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = DeviceFrames;
    // Sound libraries looking for a card that is not there print pages of
    // complaints; runnes says nothing about it, it plays on without sound.
    std::fflush(stderr);
    const int savedStderr = dup(STDERR_FILENO);
    const int devNull = ::open("/dev/null", O_WRONLY);
    if (savedStderr >= 0 && devNull >= 0) {
        dup2(devNull, STDERR_FILENO);
    }
    SDL_AudioDeviceID device = 0;
    for (int attempt = 0; attempt < 2 && device == 0; ++attempt) {
        if (attempt == 1) {
            SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        }
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            continue;
        }
        SDL_AudioSpec have{};
        device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
        if (device == 0) {
            SDL_QuitSubSystem(SDL_INIT_AUDIO);
        }
    }
    if (savedStderr >= 0 && devNull >= 0) {
        dup2(savedStderr, STDERR_FILENO);
    }
    if (savedStderr >= 0) {
        ::close(savedStderr);
    }
    if (devNull >= 0) {
        ::close(devNull);
    }
    const char* driver = device != 0 ? SDL_GetCurrentAudioDriver() : nullptr;
    dummy = driver != nullptr && std::strcmp(driver, "dummy") == 0;
    return device;
}

// The mono sound of the last HistoryFrames sample frames, indexed by the
// running count of frames queued.
struct SoundHistory {
    std::vector<float> samples = std::vector<float>(HistoryFrames);
    uint64_t total = 0;

    void add(const std::vector<int16_t>& stereo) {
        for (size_t i = 0; i + 1 < stereo.size(); i += 2) {
            samples[total++ % HistoryFrames] = (stereo[i] + stereo[i + 1]) / 65536.0f;
        }
    }
    float at(uint64_t frame) const { return samples[frame % HistoryFrames]; }
};

// Draws the ScopeFrames frames that end at `playHead`, started at a rising
// crossing of their mean so that a steady tone stands still.
void drawScope(SDL_Renderer* renderer, const SoundHistory& history, uint64_t playHead, int top,
               int width) {
    SDL_SetRenderDrawColor(renderer, 0, 40, 0, 255);
    SDL_Rect area{0, top, width, ScopeHeight};
    SDL_RenderFillRect(renderer, &area);
    SDL_SetRenderDrawColor(renderer, 0, 90, 0, 255);
    SDL_RenderDrawLine(renderer, 0, top + ScopeHeight / 2, width, top + ScopeHeight / 2);
    if (history.total < 2 * ScopeFrames + 2) {
        return;
    }

    playHead = std::clamp<uint64_t>(playHead, 2 * ScopeFrames + 2, history.total);
    uint64_t start = playHead - ScopeFrames;
    float mean = 0;
    for (uint64_t f = start; f < playHead; ++f) {
        mean += history.at(f);
    }
    mean /= ScopeFrames;
    for (uint64_t f = start; f > playHead - 2 * ScopeFrames; --f) {
        if (history.at(f - 1) < mean && history.at(f) >= mean) {
            start = f;
            break;
        }
    }
    std::vector<SDL_Point> points(width);
    for (int x = 0; x < width; ++x) {
        float value = history.at(start + uint64_t(x) * ScopeFrames / width) - mean;
        int y = top + ScopeHeight / 2 - scopeOffset(value);
        points[x] = {x, std::clamp(y, top, top + ScopeHeight - 1)};
    }
    SDL_SetRenderDrawColor(renderer, 80, 255, 80, 255);
    SDL_RenderDrawLines(renderer, points.data(), width);
}

struct QueueStats {
    double minMs = 1e9, maxMs = 0;
    int underruns = 0;
    // Looks at the queue before a refill, and those that found it under half
    // its target: a loop that cannot keep up is low again and again, where a
    // machine that stalls the program once shows one low look.
    int looks = 0, lowLooks = 0;
    uint64_t framesQueued = 0;  // sample frames handed to SDL over the run
};

}  // namespace

int playInWindow(Core& core, const std::string& imagePath, RunStats& stats) {
    // A 512-pixel picture and a line needs no graphics card; setting up
    // OpenGL alone would delay the first note by up to a tenth of a second.
    // The environment's SDL_RENDER_DRIVER and SDL_FRAMEBUFFER_ACCELERATION
    // still win over these.
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        reportError(std::string("cannot open a window: ") + SDL_GetError());
        return 1;
    }
    // Without a display SDL falls back on a window drawn in memory that no
    // one sees and no key reaches: it would play on, never to be ended.
    // Asked for by name (SDL_VIDEODRIVER), such a window is the caller's.
    const char* driver = SDL_GetCurrentVideoDriver();
    const char* chosen = std::getenv("SDL_VIDEODRIVER");
    if ((chosen == nullptr || *chosen == '\0') && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        SDL_Quit();
        reportError(
            "cannot open a window: no display (neither DISPLAY nor WAYLAND_DISPLAY is set)");
        return 1;
    }
    // The window fits a usual frame; a wider one (the core's optional NTSC
    // filter) is squeezed into the same place.
    const int pictureWidth = core.baseWidth() > 0 ? core.baseWidth() : 256;
    const int pictureHeight = core.baseHeight() > 0 ? core.baseHeight() : 240;
    const int textureWidth = std::max(core.maxWidth(), pictureWidth);
    const int textureHeight = std::max(core.maxHeight(), pictureHeight);
    const int width = pictureWidth * Scale;
    const int height = pictureHeight * Scale + ScopeHeight;
    const std::string title = "runnes - " + baseName(imagePath) + " - Esc: back";
    SDL_Window* window =
        SDL_CreateWindow(title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width,
                         height, SDL_WINDOW_RESIZABLE);
    SDL_Renderer* renderer = window ? SDL_CreateRenderer(window, -1, 0) : nullptr;
    SDL_Texture* texture =
        renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                     textureWidth, textureHeight)
                 : nullptr;
    if (texture == nullptr) {
        reportError(std::string("cannot open a window: ") + SDL_GetError());
        if (renderer) {
            SDL_DestroyRenderer(renderer);
        }
        if (window) {
            SDL_DestroyWindow(window);
        }
        SDL_Quit();
        return 1;
    }
    SDL_RenderSetLogicalSize(renderer, width, height);

    const int rate = int(std::lround(core.sampleRate()));
    bool dummyAudio = false;
    const SDL_AudioDeviceID audio = openAudio(rate, dummyAudio);
    const uint32_t queueTarget = uint32_t(rate * QueueSeconds);

    TestExit testExit = testExitFromEnvironment();
    SoundHistory history;
    QueueStats queueStats;
    uint64_t framesRun = 0;
    uint64_t shownSerial = 0;
    bool audioStarted = false;
    const Clock::time_point opened = Clock::now();
    // Without any sound device the frames are paced by the clock instead.
    double nextFrameMs = 0;
    bool running = true;

    auto runOne = [&] {
        core.runFrame();
        if (stats.firstFrameMs < 0) {
            stats.firstFrameMs = msSince(stats.started);
        }
        ++framesRun;
        history.add(core.audio());
        if (audio != 0 && !core.audio().empty()) {
            SDL_QueueAudio(audio, core.audio().data(), Uint32(core.audio().size() * 2));
            queueStats.framesQueued += core.audio().size() / 2;
        }
        core.clearAudio();
    };

    while (running) {
        SDL_Event event;
        while (SDL_PollEvent(&event)) {
            if (event.type == SDL_QUIT ||
                (event.type == SDL_KEYDOWN && event.key.keysym.sym == SDLK_ESCAPE) ||
                (event.type == SDL_WINDOWEVENT && event.window.event == SDL_WINDOWEVENT_CLOSE)) {
                running = false;
            }
        }
        if (!running || core.shutdownRequested()) {
            break;
        }
        const double nowMs = msSince(opened);
        if (testExit.kind != TestExit::None && !testExit.sent && nowMs >= testExit.afterMs) {
            sendTestExit(testExit, SDL_GetWindowID(window));
            testExit.sent = true;
        }

        uint32_t queued = 0;
        if (audio != 0) {
            queued = SDL_GetQueuedAudioSize(audio) / 4;
            if (audioStarted) {
                if (queued == 0) {
                    ++queueStats.underruns;
                }
                ++queueStats.looks;
                if (queued < queueTarget / 2) {
                    ++queueStats.lowLooks;
                }
                queueStats.minMs = std::min(queueStats.minMs, queued * 1000.0 / rate);
                queueStats.maxMs = std::max(queueStats.maxMs, queued * 1000.0 / rate);
            }
            // The device's clock alone decides when the next frame is due, so
            // the emulation never drifts from the sound.
            // A core that gave no sound would never fill the queue; the
            // cap keeps the window answering Esc all the same.
            for (int n = 0; queued < queueTarget && n < MaxFramesPerTurn; ++n) {
                runOne();
                queued = SDL_GetQueuedAudioSize(audio) / 4;
            }
        } else {
            const double frameMs = 1000.0 / core.framesPerSecond();
            if (nowMs - nextFrameMs > 250) {
                nextFrameMs = nowMs;
            }
            for (int n = 0; nextFrameMs <= nowMs && n < MaxFramesPerTurn; ++n) {
                runOne();
                nextFrameMs += frameMs;
            }
        }

        const Picture& picture = core.picture();
        if (picture.serial != shownSerial) {
            shownSerial = picture.serial;
            SDL_Rect source{0, 0, std::min(picture.width, textureWidth),
                            std::min(picture.height, textureHeight)};
            SDL_UpdateTexture(texture, &source, picture.pixels.data(),
                              picture.width * int(sizeof(uint32_t)));
            SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
            SDL_RenderClear(renderer);
            SDL_Rect target{0, 0, pictureWidth * Scale, pictureHeight * Scale};
            SDL_RenderCopy(renderer, texture, &source, &target);
            const uint64_t playHead =
                history.total - std::min<uint64_t>(history.total, queued + DeviceFrames);
            drawScope(renderer, history, playHead, pictureHeight * Scale, width);
            SDL_RenderPresent(renderer);
        }
        // The sound starts once the first picture is up, so that a slow
        // first present cannot eat into the queue.
        if (audio != 0 && !audioStarted) {
            SDL_PauseAudioDevice(audio, 0);
            audioStarted = true;
        }

        // Sleep until the queue is about to fall under its target.
        double waitMs = audio != 0 ? (double(queued) - queueTarget) * 1000.0 / rate
                                   : nextFrameMs - msSince(opened);
        SDL_Delay(Uint32(std::clamp(waitMs, 1.0, 8.0)));
    }

    if (std::getenv("RUNNES_STATS") != nullptr) {
        const double seconds = msSince(opened) / 1000;
        // The sound the device has taken, by its own clock.
        const uint64_t left = audio != 0 ? SDL_GetQueuedAudioSize(audio) / 4 : 0;
        const double heard =
            double(queueStats.framesQueued - std::min(queueStats.framesQueued, left)) / rate;
        std::fprintf(stderr,
                     "runnes: first retro_run %.1f ms after start; %llu frames in %.2f s "
                     "(%.2f a second); sound %s, queue %.1f..%.1f ms, %d underruns, "
                     "low at %d of %d looks, %.2f s heard\n",
                     stats.firstFrameMs, (unsigned long long)framesRun, seconds,
                     seconds > 0 ? framesRun / seconds : 0.0,
                     audio == 0   ? "clock-paced"
                     : dummyAudio ? "dummy"
                                  : "device",
                     queueStats.minMs > queueStats.maxMs ? 0.0 : queueStats.minMs, queueStats.maxMs,
                     queueStats.underruns, queueStats.lowLooks, queueStats.looks, heard);
    }
    if (audio != 0) {
        SDL_CloseAudioDevice(audio);
    }
    SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}

}  // namespace runnes
