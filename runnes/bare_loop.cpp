// runnes_bare: the emulator core alone in a plain retro_run loop, with
// callbacks that do nothing, to measure how fast the core itself runs.
//
//   runnes_bare --seconds S FILE.nes
//
// Prints the time from start to the first retro_run and the speed as a
// multiple of real time, in the same words as RUNNES_STATS=1 of runnes.
//
// It calls the core's libretro functions itself, not through nescore::Core:
// as the baseline of the speed benchmark it must leave out everything the
// host adds. It is the one place besides src/nescore that includes libretro.h.

#include <dlfcn.h>
#include <libretro.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "ines_image.h"
#include "nescore/core.h"

namespace {

using Clock = std::chrono::steady_clock;

size_t gSampleFrames = 0;
// The core's options at their defaults, as runnes gives them.
std::vector<std::pair<std::string, std::string>> gOptions;

bool environment(unsigned cmd, void* data) {
    if (cmd == RETRO_ENVIRONMENT_GET_CAN_DUPE) {
        *static_cast<bool*>(data) = true;
        return true;
    }
    if (cmd == RETRO_ENVIRONMENT_SET_VARIABLES) {
        for (auto* v = static_cast<const retro_variable*>(data); v && v->key; ++v) {
            gOptions.emplace_back(v->key, nescore::coreOptionDefault(v->value ? v->value : ""));
        }
        return true;
    }
    if (cmd == RETRO_ENVIRONMENT_GET_VARIABLE) {
        auto* v = static_cast<retro_variable*>(data);
        v->value = nullptr;
        for (const auto& [key, value] : gOptions) {
            if (v->key && key == v->key) {
                v->value = value.c_str();
            }
        }
        return v->value != nullptr;
    }
    if (cmd == RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY ||
        cmd == RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY) {
        *static_cast<const char**>(data) = "/nonexistent";
        return true;
    }
    return cmd == RETRO_ENVIRONMENT_SET_PIXEL_FORMAT;
}
void videoRefresh(const void*, unsigned, unsigned, size_t) {}
void audioSample(int16_t, int16_t) { ++gSampleFrames; }
size_t audioSampleBatch(const int16_t*, size_t frames) {
    gSampleFrames += frames;
    return frames;
}
void inputPoll() {}
int16_t inputState(unsigned, unsigned, unsigned, unsigned) { return 0; }

template <typename F>
F symbol(void* library, const char* name) {
    void* address = dlsym(library, name);
    if (address == nullptr) {
        std::fprintf(stderr, "runnes_bare: the core lacks %s\n", name);
        std::exit(1);
    }
    return reinterpret_cast<F>(address);
}

double msSince(Clock::time_point since) {
    return std::chrono::duration<double, std::milli>(Clock::now() - since).count();
}

}  // namespace

int main(int argc, char** argv) {
    const Clock::time_point started = Clock::now();
    if (argc != 4 || std::strcmp(argv[1], "--seconds") != 0) {
        std::fprintf(stderr, "usage: runnes_bare --seconds S FILE.nes\n");
        return 2;
    }
    const double seconds = std::atof(argv[2]);
    std::vector<uint8_t> image;
    std::string error;
    if (!runnes::readInesImage(argv[3], image, error)) {
        std::fprintf(stderr, "runnes_bare: %s\n", error.c_str());
        return 1;
    }
    const std::string path = nescore::Core::defaultPath();
    void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
        std::fprintf(stderr, "runnes_bare: cannot load %s\n", path.c_str());
        return 1;
    }
    symbol<void (*)(retro_environment_t)>(library, "retro_set_environment")(environment);
    symbol<void (*)()>(library, "retro_init")();
    symbol<void (*)(retro_video_refresh_t)>(library, "retro_set_video_refresh")(videoRefresh);
    symbol<void (*)(retro_audio_sample_t)>(library, "retro_set_audio_sample")(audioSample);
    symbol<void (*)(retro_audio_sample_batch_t)>(library,
                                                 "retro_set_audio_sample_batch")(audioSampleBatch);
    symbol<void (*)(retro_input_poll_t)>(library, "retro_set_input_poll")(inputPoll);
    symbol<void (*)(retro_input_state_t)>(library, "retro_set_input_state")(inputState);
    retro_game_info game{argv[3], image.data(), image.size(), nullptr};
    if (!symbol<bool (*)(const retro_game_info*)>(library, "retro_load_game")(&game)) {
        std::fprintf(stderr, "runnes_bare: the core refused %s\n", argv[3]);
        return 1;
    }
    retro_system_av_info av{};
    symbol<void (*)(retro_system_av_info*)>(library, "retro_get_system_av_info")(&av);
    auto run = symbol<void (*)()>(library, "retro_run");

    const size_t wanted = size_t(seconds * av.timing.sample_rate + 0.5);
    run();
    const double firstMs = msSince(started);
    const Clock::time_point loopStart = Clock::now();
    while (gSampleFrames < wanted) {
        run();
    }
    const double took = msSince(loopStart) / 1000;

    std::printf(
        "runnes_bare: first retro_run %.1f ms after start; rendered %.2f s in %.3f s "
        "(%.1f x real time)\n",
        firstMs, seconds, took, took > 0 ? seconds / took : 0.0);
    symbol<void (*)()>(library, "retro_unload_game")();
    symbol<void (*)()>(library, "retro_deinit")();
    dlclose(library);
    return 0;
}
