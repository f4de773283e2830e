// The emulated NES that plays the song inside the editor: the same core as
// runnes (src/nescore) running the cartridge image the play command builds,
// as a sound source for the platform's stream. The main thread starts,
// updates and stops it and reads the player's position; the platform's
// sound thread renders it. Every call is safe from either thread.
//
// An image is loaded into the core once; every later image (another song, an
// edit while playing, a typed note's one-row song) differs from it only in
// the song's bytes, which reach the machine as ROM patches: no image load
// (the core keeps about 1.5 MB from every load, and a load takes 14 ms).
// Only a change of most of the song (the order list made longer, an
// instrument added) loads the new image, when patching would cost more.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "nescore/core.h"
#include "platform/platform.h"
#include "song/player_interface.h"

namespace vorbix {

// The player's host interface: fixed bytes of the player (CPU addresses) that
// a host patches in its own copy of the image, and fixed RAM the player keeps
// its position in and reads its mute mask from.
constexpr uint16_t PlayerStartEntryAddress = player::StartEntryByte;
constexpr uint16_t PlayerStartRowAddress = player::StartRowByte;
constexpr uint16_t PlayerEntryRam = player::PlayingEntryRam;       // order entry whose row sounds
constexpr uint16_t PlayerRowRam = player::PlayingRowRam;           // row that sounds
constexpr uint16_t PlayerFrameRam = player::PlayingFrameRam;       // frame within that row
constexpr uint16_t PlayerStoppedRam = player::StoppedRam;          // non-zero after F00
constexpr uint16_t PlayerMuteRam = player::MuteMaskRam;            // bit c mutes channel c
constexpr uint16_t PlayerSongChangesRam = player::SongChangesRam;  // moved on at each change

// Frames the player's reset spends before its first `play` (two waits for
// the vertical blank, then init): run, not heard, when the machine starts.
constexpr int PlayerLeadInFrames = 3;

// Where the player is, read from its RAM after an emulated frame.
struct PlayerPosition {
    int entry = 0;
    int row = 0;
    int frame = 0;
    bool stopped = false;
    // The pattern the entry named in the song the machine read at that
    // frame; -1 when the song's bytes do not say.
    int pattern = -1;
    bool operator==(const PlayerPosition&) const = default;
};

class NesMachine : public SoundSource {
public:
    NesMachine() = default;
    NesMachine(const NesMachine&) = delete;
    NesMachine& operator=(const NesMachine&) = delete;

    // Loads the core library (once). False with one line in `error` when
    // there is none or it cannot be used.
    bool open(std::string& error);
    bool isOpen() const;
    // Unloads the core; open() may load it again.
    void close();

    // Powers the NES on with the 40976-byte `image`, whose song starts
    // `songAt` bytes into the program ROM, and runs the player's reset,
    // unheard, so that the next sound rendered is its first frame of music.
    // False with `error` when the core refuses the image.
    bool start(const std::vector<uint8_t>& image, size_t songAt, std::string& error);
    // What update did.
    enum class Update { Patched, Loaded, Deferred, Failed };
    // Puts `image` under the running machine between two frames: the CPU,
    // RAM and sound chip go on as they were, the player reads the new song
    // from its next row on. Patched when the changed bytes went in as ROM
    // patches; Loaded when the image had to be loaded (the machine's state
    // kept), which happens only with `mayLoad`, else Deferred (nothing
    // changed; ask again later); Failed with `error` (the machine stops).
    Update update(const std::vector<uint8_t>& image, bool mayLoad, std::string& error);
    // Silence from the next sample on; the image stays loaded.
    void stop();
    // True from start until stop (or a failed swap).
    bool running() const;

    // The mask the player reads at PlayerMuteRam, written before every frame.
    void setMuteMask(uint8_t mask);

    // The position of the frame whose sound is heard now, when `queued` of
    // the sample frames rendered so far have not been heard yet; the
    // position after the last frame run when the marks reach back no further.
    PlayerPosition positionHeard(uint64_t queued) const;
    // The position after the last frame run.
    PlayerPosition positionNow() const;
    // Sample frames rendered so far, over the machine's life.
    uint64_t framesRendered() const;

    // Milliseconds the last start and the last update took (loading included).
    double lastStartMs() const;
    double lastSwapMs() const;
    // Images loaded into the core over the machine's life.
    int imagesLoaded() const;

    // SoundSource: runs as many emulated frames as the block needs.
    void renderSound(int16_t* out, size_t frames) override;

private:
    struct FrameMark {
        uint64_t firstSample;  // stream sample frame at which the frame's sound starts
        PlayerPosition position;
    };

    void runFrame();  // with mutex_ held
    PlayerPosition readPosition();
    // With mutex_ held: the core reads `image`'s program ROM from now on.
    // `keepState`: the machine goes on as it was (else it is left at power-on).
    Update bringIn(const std::vector<uint8_t>& image, bool keepState, bool mayLoad,
                   std::string& error);
    bool load(const std::vector<uint8_t>& image, bool keepState, std::string& error);

    mutable std::mutex mutex_;
    std::unique_ptr<nescore::Core> core_;
    bool open_ = false;
    bool running_ = false;
    uint8_t muteMask_ = 0;
    // Moved on whenever the song under the machine changes; written to
    // PlayerSongChangesRam before every frame, so that the player finds the
    // song's parts again.
    uint8_t songChanges_ = 0;
    std::vector<int16_t> pending_;   // the last frame's samples not yet handed out
    size_t pendingAt_ = 0;           // values of pending_ already handed out
    uint64_t rendered_ = 0;          // sample frames handed out
    uint64_t queuedFromFrames_ = 0;  // sample frames the frames run so far have made
    std::deque<FrameMark> marks_;
    PlayerPosition now_;
    double startMs_ = 0;
    double swapMs_ = 0;
    int imagesLoaded_ = 0;
    std::vector<uint8_t> loaded_;   // the image as loaded into the core
    std::vector<uint8_t> seen_;     // the image as the machine reads it, patches included
    std::vector<bool> patched_;     // per program ROM byte: a patch is in force
    size_t patches_ = 0;            // addresses patched
    std::vector<uint8_t> powerOn_;  // the machine's state right after the load
    size_t songAt_ = 0;             // the song's offset in the program ROM
};

}  // namespace vorbix
