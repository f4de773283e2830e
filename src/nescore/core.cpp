/*
 * Hosts a libretro core from a shared library: loads it, resolves its functions into a table of
 * pointers, and turns the core's callbacks into stored pictures, sound and messages. The calls
 * have an order: open, then loadImage, then runFrame as often as needed; another image needs
 * unloadImage first. While a frame runs, the core calls back synchronously into the static
 * functions of Callbacks, which find their object through one global pointer and append to its
 * audio buffer or replace its picture. ROM bytes are changed under a running image by encoding
 * each patch as a Game Genie code and handing it to the core's cheat interface.
 */
#include "nescore/core.h"

#include <dlfcn.h>
#include <libretro.h>
#include <sys/stat.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <type_traits>

#ifndef NESCORE_MULTIARCH
#define NESCORE_MULTIARCH ""
#endif

namespace nescore {

// Function pointers into the loaded library, filled by open() through dlsym. The signatures must
// match those in libretro.h, because the cast from void* checks nothing. The entries from
// serializeSize down are optional and may be null after a successful open.
struct CoreApi {
    unsigned (*apiVersion)();
    void (*init)();
    void (*deinit)();
    void (*getSystemInfo)(retro_system_info*);
    void (*getSystemAvInfo)(retro_system_av_info*);
    void (*setEnvironment)(retro_environment_t);
    void (*setVideoRefresh)(retro_video_refresh_t);
    void (*setAudioSample)(retro_audio_sample_t);
    void (*setAudioSampleBatch)(retro_audio_sample_batch_t);
    void (*setInputPoll)(retro_input_poll_t);
    void (*setInputState)(retro_input_state_t);
    void (*setControllerPortDevice)(unsigned, unsigned);
    bool (*loadGame)(const retro_game_info*);
    void (*unloadGame)();
    void (*run)();
    size_t (*serializeSize)();
    bool (*serialize)(void*, size_t);
    bool (*unserialize)(const void*, size_t);
    void* (*getMemoryData)(unsigned);
    size_t (*getMemorySize)(unsigned);
    void (*cheatReset)();
    void (*cheatSet)(unsigned, bool, const char*);
};

namespace {

// libretro callbacks carry no user pointer, so they reach the open Core
// through this one pointer; open() refuses a second Core.
Core* gOpenCore = nullptr;

constexpr const char* NoFolder = "/nonexistent";

// stat follows symbolic links, so a link to a regular file counts; a missing path or a directory
// gives false.
bool isFile(const std::string& path) {
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

// Pixels of the two 16-bit libretro formats as 0xRRGGBB; a channel's top
// bits repeat in its new low bits so that full intensity stays full.
uint32_t widen5(uint32_t v) { return v << 3 | v >> 2; }
// 63 becomes 252 | 3 = 255, and 32 becomes 128 | 2 = 130.
uint32_t widen6(uint32_t v) { return v << 2 | v >> 4; }
// Red sits in bits 10-14, green in 5-9 and blue in 0-4; the top bit is ignored. 0x7FFF gives
// 0xFFFFFF.
uint32_t from0rgb1555(uint16_t p) {
    return widen5((p >> 10) & 31) << 16 | widen5((p >> 5) & 31) << 8 | widen5(p & 31);
}
// Green has six bits here, so red starts one bit higher than in 0RGB1555 and green needs widen6.
uint32_t fromRgb565(uint16_t p) {
    return widen5((p >> 11) & 31) << 16 | widen6((p >> 5) & 63) << 8 | widen5(p & 31);
}

}  // namespace

// For "Region; auto|ntsc" the choices start at 8 and the bar is at 12, so the result is the 4
// characters "auto". Without "; " the text is taken from its beginning; without a bar, substr
// clamps the oversized count and the rest of the string is the default.
std::string coreOptionDefault(const std::string& declaration) {
    size_t start = declaration.find("; ");
    start = start == std::string::npos ? 0 : start + 2;
    return declaration.substr(start, declaration.find('|', start) - start);
}

// Static functions, because libretro takes plain C function pointers. Being nested in Core and its
// friend, they may write its private members. They use gOpenCore mostly unchecked, which holds
// because open() sets it before it registers the first of them.
struct Core::Callbacks {
    static bool environment(unsigned cmd, void* data) {
        Core* core = gOpenCore;
        switch (cmd) {
            // Allows the core to pass a null picture for a repeated frame; videoRefresh then
            // leaves the last picture in place.
            case RETRO_ENVIRONMENT_GET_CAN_DUPE:
                *static_cast<bool*>(data) = true;
                return true;
            case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT: {
                int format = *static_cast<const retro_pixel_format*>(data);
                // A refused format leaves pixelFormat_ as it was, so videoRefresh handles just
                // these three layouts.
                if (format != RETRO_PIXEL_FORMAT_0RGB1555 &&
                    format != RETRO_PIXEL_FORMAT_XRGB8888 && format != RETRO_PIXEL_FORMAT_RGB565) {
                    return false;
                }
                core->pixelFormat_ = format;
                return true;
            }
            case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
                static_cast<retro_log_callback*>(data)->log = &Callbacks::log;
                return true;
            case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
            case RETRO_ENVIRONMENT_GET_SAVE_DIRECTORY:
                // The core will not start without these folders, yet an image
                // must sound the same wherever it is played: a folder that never
                // exists (Debian keeps /nonexistent so) gives it no database, no
                // palette or BIOS files to read, and no place to leave saves.
                *static_cast<const char**>(data) = NoFolder;
                return true;
            case RETRO_ENVIRONMENT_SET_VARIABLES:
                // A new declaration replaces the whole list. The strings handed out by
                // GET_VARIABLE point into these entries, so they hold only until this happens
                // again.
                core->options_.clear();
                for (auto* v = static_cast<const retro_variable*>(data); v && v->key; ++v) {
                    core->options_.emplace_back(v->key,
                                                coreOptionDefault(v->value ? v->value : ""));
                }
                return true;
            case RETRO_ENVIRONMENT_GET_VARIABLE: {
                auto* v = static_cast<retro_variable*>(data);
                // An unknown key leaves the value null and the call returns false. The core
                // receives a pointer into options_, not a copy, so the entries must not be altered
                // while it may still read them.
                v->value = nullptr;
                for (const auto& [key, value] : core->options_) {
                    if (v->key && key == v->key) {
                        v->value = value.c_str();
                    }
                }
                return v->value != nullptr;
            }
            // The options keep their declared defaults, so there is no change for the core to pick
            // up.
            case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
                *static_cast<bool*>(data) = false;
                return true;
            case RETRO_ENVIRONMENT_SHUTDOWN:
                // The request comes from inside a call into the core, where it could not be
                // unloaded; it is only noted here for the host to read through
                // shutdownRequested().
                core->shutdownRequested_ = true;
                return true;
            case RETRO_ENVIRONMENT_SET_PERFORMANCE_LEVEL:
            case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
            case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO:
            case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
                return true;
            default:
                // Everything else, options and system folders included, is
                // "not supported": the core then keeps its defaults, which is
                // the sound of a stock NES.
                return false;
        }
    }

    static void log(retro_log_level level, const char* format, ...) {
        // The core's chatter would break the one-line messages of runnes;
        // its last warning is kept to explain a refused image.
        if (level < RETRO_LOG_WARN || gOpenCore == nullptr) {
            return;
        }
        char text[256];
        va_list args;
        va_start(args, format);
        // Longer messages are cut to 255 characters plus the terminator.
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::string line = text;
        // Trailing line ends go, so that the message fits in the parentheses loadImage puts it in.
        while (!line.empty() &&
               (line.back() == '\n' || line.back() == '\r' || line.back() == ' ')) {
            line.pop_back();
        }
        if (!line.empty()) {
            gOpenCore->lastCoreMessage_ = line;
        }
    }

    // Converts the core's frame to tightly packed 0xRRGGBB. When pictures are off or the frame is
    // a repeat (null data), neither the picture nor its serial changes, so a reader can tell from
    // the serial whether there is something new.
    static void videoRefresh(const void* data, unsigned width, unsigned height, size_t pitch) {
        Core* core = gOpenCore;
        if (!core->keepPictures_ || data == nullptr) {
            return;
        }
        Picture& pic = core->picture_;
        pic.width = static_cast<int>(width);
        pic.height = static_cast<int>(height);
        pic.pixels.resize(size_t(width) * height);
        const auto* row = static_cast<const uint8_t*>(data);
        uint32_t* out = pic.pixels.data();
        // pitch is the length of a row in bytes and may exceed the visible width, so the input row
        // advances by it while the output runs on without gaps.
        for (unsigned y = 0; y < height; ++y, row += pitch) {
            if (core->pixelFormat_ == RETRO_PIXEL_FORMAT_XRGB8888) {
                const auto* in = reinterpret_cast<const uint32_t*>(row);
                for (unsigned x = 0; x < width; ++x) {
                    *out++ = in[x] & 0xFFFFFF;
                }
            } else {
                const auto* in = reinterpret_cast<const uint16_t*>(row);
                bool rgb565 = core->pixelFormat_ == RETRO_PIXEL_FORMAT_RGB565;
                for (unsigned x = 0; x < width; ++x) {
                    *out++ = rgb565 ? fromRgb565(in[x]) : from0rgb1555(in[x]);
                }
            }
        }
        ++pic.serial;
    }

    static void audioSample(int16_t left, int16_t right) {
        gOpenCore->audio_.push_back(left);
        gOpenCore->audio_.push_back(right);
    }

    // A frame here is one left/right pair, so `frames` of 100 means 200 samples. Returning the
    // full count tells the core that all of it was taken.
    static size_t audioSampleBatch(const int16_t* data, size_t frames) {
        auto& audio = gOpenCore->audio_;
        audio.insert(audio.end(), data, data + 2 * frames);
        return frames;
    }

    static void inputPoll() {}

    // No buttons are ever pressed: the song plays on its own.
    static int16_t inputState(unsigned, unsigned, unsigned, unsigned) { return 0; }
};

Core::Core() = default;

Core::~Core() { close(); }

// A non-empty RUNNES_CORE is returned without looking at the file, so a wrong path is reported by
// open() instead of being silently replaced by an installed core.
std::string Core::defaultPath() {
    if (const char* chosen = std::getenv("RUNNES_CORE"); chosen != nullptr && *chosen != '\0') {
        return chosen;
    }
    const std::string name = "nestopia_libretro.so";
    std::vector<std::string> places;
    if (std::strlen(NESCORE_MULTIARCH) > 0) {
        places.push_back(std::string("/usr/lib/") + NESCORE_MULTIARCH + "/libretro/");
    }
    places.push_back("/usr/lib/libretro/");
    places.push_back("/usr/local/lib/libretro/");
    for (const auto& place : places) {
        if (isFile(place + name)) {
            return place + name;
        }
    }
    return places.front() + name;
}

bool Core::open(const std::string& path, std::string& error) {
    if (gOpenCore != nullptr) {
        error = "another emulator core is already open";
        return false;
    }
    if (!isFile(path)) {
        error = "the NES emulator core " + path +
                " was not found (it comes with the Debian package libretro-nestopia)";
        return false;
    }
    // RTLD_NOW resolves the library's symbols here, so an unresolved function fails the load
    // instead of a later frame. RTLD_LOCAL keeps its symbols out of the lookup for libraries
    // loaded afterwards.
    library_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (library_ == nullptr) {
        const char* why = dlerror();
        error = "cannot load the emulator core " + path + ": " + (why ? why : "unknown error");
        return false;
    }

    api_ = std::make_unique<CoreApi>();
    bool complete = true;
    // Takes the function type from the slot it fills, so each symbol is cast to its own signature.
    // A missing symbol only clears `complete`; the check comes after all of them, before any is
    // called.
    auto bind = [&](auto& slot, const char* symbol) {
        void* address = dlsym(library_, symbol);
        if (address == nullptr) {
            complete = false;
        }
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(address);
    };
    bind(api_->apiVersion, "retro_api_version");
    bind(api_->init, "retro_init");
    bind(api_->deinit, "retro_deinit");
    bind(api_->getSystemInfo, "retro_get_system_info");
    bind(api_->getSystemAvInfo, "retro_get_system_av_info");
    bind(api_->setEnvironment, "retro_set_environment");
    bind(api_->setVideoRefresh, "retro_set_video_refresh");
    bind(api_->setAudioSample, "retro_set_audio_sample");
    bind(api_->setAudioSampleBatch, "retro_set_audio_sample_batch");
    bind(api_->setInputPoll, "retro_set_input_poll");
    bind(api_->setInputState, "retro_set_input_state");
    bind(api_->setControllerPortDevice, "retro_set_controller_port_device");
    bind(api_->loadGame, "retro_load_game");
    bind(api_->unloadGame, "retro_unload_game");
    bind(api_->run, "retro_run");
    // Optional: a core without them gives no RAM to look at and no state to
    // keep when the image is swapped.
    auto bindOptional = [&](auto& slot, const char* symbol) {
        slot = reinterpret_cast<std::remove_reference_t<decltype(slot)>>(dlsym(library_, symbol));
    };
    bindOptional(api_->serializeSize, "retro_serialize_size");
    bindOptional(api_->serialize, "retro_serialize");
    bindOptional(api_->unserialize, "retro_unserialize");
    bindOptional(api_->getMemoryData, "retro_get_memory_data");
    bindOptional(api_->getMemorySize, "retro_get_memory_size");
    bindOptional(api_->cheatReset, "retro_cheat_reset");
    bindOptional(api_->cheatSet, "retro_cheat_set");
    if (!complete) {
        error = path + " is not a libretro core (it lacks the libretro functions)";
        // initialised_ is still false here, so close() drops the table and the library without
        // calling deinit, which may be among the missing functions.
        close();
        return false;
    }
    // The version is asked before any other call, since the meaning of the rest of the interface
    // depends on it.
    if (unsigned version = api_->apiVersion(); version != RETRO_API_VERSION) {
        error = "the emulator core " + path + " speaks libretro API version " +
                std::to_string(version) + ", runnes needs version " +
                std::to_string(RETRO_API_VERSION);
        close();
        return false;
    }

    // Must precede setEnvironment: the core may call environment() during that call or during
    // init, and the callback dereferences this pointer at once. libretro in turn wants the
    // environment set before init.
    gOpenCore = this;
    api_->setEnvironment(&Callbacks::environment);
    api_->init();
    initialised_ = true;
    api_->setVideoRefresh(&Callbacks::videoRefresh);
    api_->setAudioSample(&Callbacks::audioSample);
    api_->setAudioSampleBatch(&Callbacks::audioSampleBatch);
    api_->setInputPoll(&Callbacks::inputPoll);
    api_->setInputState(&Callbacks::inputState);
    return true;
}

bool Core::loadImage(const std::string& name, std::vector<uint8_t> image, std::string& error) {
    // A loaded image has to be unloaded first; this does not replace it.
    if (!initialised_ || gameLoaded_) {
        error = "the emulator core is not ready for an image";
        return false;
    }
    // Kept in members because the core is given raw pointers to the bytes and the name.
    image_ = std::move(image);
    imageName_ = name;

    retro_system_info info{};
    api_->getSystemInfo(&info);
    retro_game_info game{};
    game.path = imageName_.c_str();
    // A core that wants the full path opens the file itself; then data stays null and size 0, and
    // only the path counts.
    if (!info.need_fullpath) {
        game.data = image_.data();
        game.size = image_.size();
    }
    // Ensures that a reason quoted after a refusal stems from this load and not from an earlier
    // one.
    lastCoreMessage_.clear();
#if defined(__SANITIZE_ADDRESS__)
    // The core keeps about 1 MB from every load to the end of the process,
    // which is not ours to free. A program loads one image and then patches
    // its song's bytes, so the leak checker leaves the first load of the
    // process out of its report and names every further one.
    static bool firstLoad = true;
    if (firstLoad) {
        __lsan_disable();
    }
    const bool loadedGame = api_->loadGame(&game);
    // Restored before the result is looked at, so a refused image cannot leave leak tracking
    // switched off.
    if (firstLoad) {
        __lsan_enable();
        firstLoad = false;
    }
#else
    const bool loadedGame = api_->loadGame(&game);
#endif
    if (!loadedGame) {
        error = "the emulator core refused " + name;
        if (!lastCoreMessage_.empty()) {
            error += " (" + lastCoreMessage_ + ")";
        }
        return false;
    }
    // Set before clearRomPatches, which does nothing without a loaded image.
    gameLoaded_ = true;
    api_->setControllerPortDevice(0, RETRO_DEVICE_JOYPAD);
    // The core keeps its codes from one image to the next.
    clearRomPatches();

    retro_system_av_info av{};
    api_->getSystemAvInfo(&av);
    sampleRate_ = av.timing.sample_rate;
    framesPerSecond_ = av.timing.fps;
    baseWidth_ = static_cast<int>(av.geometry.base_width);
    baseHeight_ = static_cast<int>(av.geometry.base_height);
    maxWidth_ = static_cast<int>(av.geometry.max_width);
    maxHeight_ = static_cast<int>(av.geometry.max_height);
    // Written as negated range checks so that NaN, for which every comparison is false, is
    // rejected too.
    if (!(sampleRate_ >= 8000 && sampleRate_ <= 384000) ||
        !(framesPerSecond_ >= 10 && framesPerSecond_ <= 240)) {
        error = "the emulator core reports an unusable timing (" + std::to_string(sampleRate_) +
                " Hz, " + std::to_string(framesPerSecond_) + " frames a second)";
        return false;
    }
    return true;
}

// Returns once the core has finished the frame; by then its callbacks have filled audio_ and
// picture_. The sound piles up over frames until clearAudio.
void Core::runFrame() {
    if (gameLoaded_) {
        api_->run();
    }
}

// All three functions are required, so a non-zero size also means that a saved state can be put
// back.
size_t Core::stateSize() const {
    return gameLoaded_ && api_->serializeSize && api_->serialize && api_->unserialize
               ? api_->serializeSize()
               : 0;
}

bool Core::saveState(std::vector<uint8_t>& state) const {
    // Asked anew for each save, and the buffer is resized to fit. With size 0 the caller's vector
    // is left untouched.
    const size_t size = stateSize();
    if (size == 0) {
        return false;
    }
    state.resize(size);
    return api_->serialize(state.data(), state.size());
}

bool Core::loadState(const std::vector<uint8_t>& state) {
    return gameLoaded_ && !state.empty() && api_->unserialize(state.data(), state.size());
}

void Core::unloadImage() {
    if (gameLoaded_) {
        api_->unloadGame();
    }
    gameLoaded_ = false;
}

// A view of the core's own memory, not a copy: writes reach the running machine, and the span must
// not be used once the image is unloaded.
std::span<uint8_t> Core::systemRam() {
    if (!gameLoaded_ || !api_->getMemoryData || !api_->getMemorySize) {
        return {};
    }
    auto* data = static_cast<uint8_t*>(api_->getMemoryData(RETRO_MEMORY_SYSTEM_RAM));
    const size_t size = api_->getMemorySize(RETRO_MEMORY_SYSTEM_RAM);
    if (data == nullptr) {
        return {};
    }
    return {data, size};
}

std::string gameGenieCode(uint16_t address, uint8_t value) {
    // The six-letter form: 15 address bits and 8 data bits, scrambled over
    // six 4-bit letters; bit 3 of the third letter clear marks it as six long.
    static constexpr char Letters[] = "APZLGITYEOXUKSVN";
    // The top address bit is dropped, so $11D9 and $91D9 give the same code; patchRom therefore
    // refuses addresses below $8000.
    const unsigned a = address & 0x7FFF;
    const unsigned d = value;
    // Example: $91D9 read as $AD has a = 0x11D9 and d = 0xAD, which gives the letters 13, 10, 5,
    // 9, 1, 9, or "SXIOPO". The third entry holds three address bits only, so it stays below 8 as
    // the six-letter form requires.
    const unsigned n[6] = {
        (d & 7) | (d >> 4 & 8),  (d >> 4 & 7) | (a >> 4 & 8), a >> 4 & 7,
        (a >> 12 & 7) | (a & 8), (a & 7) | (a >> 8 & 8),      (a >> 8 & 7) | (d & 8),
    };
    std::string code(6, ' ');
    for (int i = 0; i < 6; ++i) {
        code[static_cast<size_t>(i)] = Letters[n[i]];
    }
    return code;
}

bool Core::canPatchRom() const { return api_ && api_->cheatReset && api_->cheatSet; }

bool Core::patchRom(std::span<const RomPatch> patches) {
    if (!gameLoaded_ || !canPatchRom()) {
        return false;
    }
    // Patches are applied one by one, so those ahead of a refused address stay in force when this
    // returns false.
    for (const RomPatch& patch : patches) {
        if (patch.address < 0x8000) {
            return false;
        }
        // The core keeps one code an address: a later one replaces it.
        api_->cheatSet(0, true, gameGenieCode(patch.address, patch.value).c_str());
    }
    return true;
}

void Core::clearRomPatches() {
    if (gameLoaded_ && canPatchRom()) {
        api_->cheatReset();
    }
}

// Safe to repeat, and usable on a half-finished open: each stage is undone only if it was reached.
// The order is the reverse of setting up, with the image unloaded before deinit.
void Core::close() {
    if (api_ && initialised_) {
        if (gameLoaded_) {
            api_->unloadGame();
        }
        api_->deinit();
    }
    gameLoaded_ = false;
    initialised_ = false;
    // Cleared only after unloadGame and deinit, during which the core may still log or query its
    // environment. The comparison keeps a Core that never opened from detaching the one that did.
    if (gOpenCore == this) {
        gOpenCore = nullptr;
    }
    // The table points into the library, so it goes before the library is unmapped.
    api_.reset();
#if defined(__SANITIZE_ADDRESS__)
    // The leak checker reports at exit and can only name the core's own
    // leaks while the core is still mapped.
#else
    if (library_ != nullptr) {
        dlclose(library_);
    }
#endif
    library_ = nullptr;
}

}  // namespace nescore
