// The NES emulator core: a libretro shared library opened with dlopen and run
// one video frame at a time. Both runnes and the editor's playback host the
// core through this class. Only the core's host (core.cpp) and the bare
// baseline runnes_bare (runnes/bare_loop.cpp, which calls the core directly
// to measure the core alone) include libretro.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace nescore {

struct CoreApi;

// The default of a core option from its declaration, "Description;
// first|second|...": the first choice.
std::string coreOptionDefault(const std::string& declaration);

// One video frame as 0xRRGGBB pixels, row after row, whatever format the core
// draws in.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    uint64_t serial = 0;  // counts frames the core has drawn; 0 before the first
};

// One byte of program ROM read as `value`.
struct RomPatch {
    uint16_t address;
    uint8_t value;
};

// The six-letter substitution code that reads `value` at CPU `address`
// ($8000-$FFFF).
std::string gameGenieCode(uint16_t address, uint8_t value);

class Core {
public:
    Core();
    ~Core();  // unloads the image, shuts the core down and closes the library
    Core(const Core&) = delete;
    Core& operator=(const Core&) = delete;

    // The library to load: $RUNNES_CORE when set, else the first of the
    // usual places of the Debian package that exists (the first place when none
    // does, so that the error names it).
    static std::string defaultPath();

    // Opens the library at `path`, checks its API version and initialises it.
    // At most one Core may be open at a time. On failure `error` holds one line
    // for the user and the Core stays closed.
    bool open(const std::string& path, std::string& error);

    // Hands the whole iNES image to the core (it keeps a copy here for the
    // core's lifetime). `name` is the file it came from, for the core and for
    // messages. False with `error` when the core refuses it.
    bool loadImage(const std::string& name, std::vector<uint8_t> image, std::string& error);

    // Whether runFrame keeps the pictures; off, the frames are drawn and dropped.
    void keepPictures(bool keep) { keepPictures_ = keep; }

    // Emulates one video frame: appends its sound to audio() and, when pictures
    // are kept, replaces picture().
    void runFrame();

    double sampleRate() const { return sampleRate_; }  // Hz, from the core
    double framesPerSecond() const { return framesPerSecond_; }
    int baseWidth() const { return baseWidth_; }  // pixels of a usual frame
    int baseHeight() const { return baseHeight_; }
    int maxWidth() const { return maxWidth_; }  // pixels of the largest
    int maxHeight() const { return maxHeight_; }

    // The sound of the frames run since the last clearAudio: interleaved
    // left/right 16-bit samples, so audio().size() / 2 sample frames.
    const std::vector<int16_t>& audio() const { return audio_; }
    void clearAudio() { audio_.clear(); }

    const Picture& picture() const { return picture_; }

    // --- Machine state, for a host that changes the image under a running NES.
    // Bytes of a saved state (retro_serialize_size); 0 without an image or
    // when the core cannot save one.
    size_t stateSize() const;
    // The whole machine (CPU, RAM, sound chip, cartridge registers) into
    // `state`. False when the core cannot save it.
    bool saveState(std::vector<uint8_t>& state) const;
    // Puts a state saved by saveState back. False when the core refuses it.
    bool loadState(const std::vector<uint8_t>& state);
    // Unloads the image (nothing runs until the next loadImage).
    void unloadImage();
    bool imageLoaded() const { return gameLoaded_; }

    // Bytes of the cartridge's program ROM ($8000-$FFFF) read as other
    // values from now on, through the core's code substitution: no image is
    // loaded and nothing else of the machine changes. A patch of an address
    // patched before replaces it, at next to no cost; a new address costs
    // time in proportion to the addresses patched so far (about 8 ns each).
    // False when the core cannot substitute, without an image, or for an
    // address below $8000. Loading an image clears them.
    bool patchRom(std::span<const RomPatch> patches);
    // Every byte read as the image has it again.
    void clearRomPatches();
    bool canPatchRom() const;

    // The console's work RAM as the core keeps it (2048 bytes on the NES,
    // $0000-$07FF), to read and write between frames; empty before an image
    // is loaded or when the core does not give it.
    std::span<uint8_t> systemRam();

    // True once the core has asked to be shut down.
    bool shutdownRequested() const { return shutdownRequested_; }

private:
    struct Callbacks;
    friend struct Callbacks;

    void close();

    void* library_ = nullptr;
    std::unique_ptr<CoreApi> api_;
    bool initialised_ = false;
    bool gameLoaded_ = false;
    bool keepPictures_ = true;
    bool shutdownRequested_ = false;
    int pixelFormat_ = 0;  // retro_pixel_format; 0RGB1555 until the core says otherwise
    double sampleRate_ = 0;
    double framesPerSecond_ = 0;
    int baseWidth_ = 0;
    int baseHeight_ = 0;
    int maxWidth_ = 0;
    int maxHeight_ = 0;
    std::string lastCoreMessage_;
    std::vector<std::pair<std::string, std::string>> options_;  // the core's defaults
    std::vector<uint8_t> image_;
    std::string imageName_;
    std::vector<int16_t> audio_;
    Picture picture_;
};

}  // namespace nescore
