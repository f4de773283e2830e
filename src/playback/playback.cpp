#include "playback/playback.h"

#include <cstring>

#include "edit/editor_state.h"
#include "platform/platform.h"
#include "platform/process_reset.h"
#include "preview/preview.h"
#include "song/player_interface.h"
#include "song/rom_image.h"
#include "song/song_codec.h"

namespace vorbix {

PlaybackState gPlayback;

namespace {

// A typed note lasts as long as the preview tone: until more than this many
// ticks have passed since it started.
constexpr int32_t NoteTicks = PreviewToneTicks;
// The slowest speed the header can give: a typed note's one row never ends
// before the note is stopped.
constexpr uint8_t SlowestSpeed = 0xFF;
// An edit goes under the running machine as ROM patches, in well under a
// millisecond. One that changes most of the song (the order list made longer,
// an instrument added) loads the image instead, which holds the machine for
// about 15 ms while the sound thread waits to render: such edits in a burst
// (keys held down) load at most once in this many frames, so the sound queued
// ahead never runs low.
constexpr int32_t SwapSpacing = 3;

// Never destroyed: the core library's own state goes at exit before any
// destructor of ours could unload it; closePlayback unloads it in time.
NesMachine& machine() {
    static NesMachine* instance = new NesMachine;
    return *instance;
}

// The player's bytes, read once at start-up.
std::vector<uint8_t>& playerBytes() {
    static std::vector<uint8_t> bytes;
    return bytes;
}

// The song file bytes of the Song as it is now. The song is encoded in
// every main-loop iteration while it plays, and at every typed note: into
// one buffer kept from call to call, so that none of it allocates.
const std::vector<uint8_t>& currentSongBytes() {
    static std::vector<uint8_t> bytes;
    bytes.resize(SongFileLargestBytes);
    bytes.resize(encodeSong(bytes.data()));
    return bytes;
}

// The image the play command would build for `song`, starting at `entry`
// and `row`, laid out in one buffer kept from call to call (the machine
// keeps its own copy); empty when they do not fit.
const std::vector<uint8_t>& imageFor(const std::vector<uint8_t>& song, int entry, int row) {
    static std::vector<uint8_t> image;
    const std::vector<uint8_t>& player = playerBytes();
    const size_t entryAt = CartridgeHeaderBytes + player::fileOffset(PlayerStartEntryAddress);
    const size_t rowAt = CartridgeHeaderBytes + player::fileOffset(PlayerStartRowAddress);
    if (!layOutRomImage(player.data(), player.size(), song.data(), song.size(), image) ||
        player.size() <= rowAt - CartridgeHeaderBytes) {
        image.clear();
        return image;
    }
    image[entryAt] = static_cast<uint8_t>(entry);
    image[rowAt] = static_cast<uint8_t>(row);
    return image;
}

// The song the running machine should play now, for the mode playing:
// `song` itself, or the pattern loop made of it.
const std::vector<uint8_t>& songForMode(const std::vector<uint8_t>& song) {
    static std::vector<uint8_t> loop;
    if (gPlayback.mode == PlayMode::Pattern) {
        loop = patternLoopSong(song, gPlayback.loopPattern);
        return loop;
    }
    return song;
}

void showMarks() {
    gPlayback.marks.mutedChannels = gPlayback.muteMask;
    gPlayback.marks.pattern = -1;
    gPlayback.marks.row = -1;
}

// Why the machine could not start `song` in `mode`; "" once it plays.
std::string startMachine(PlayMode mode, const std::vector<uint8_t>& song, int entry, int row) {
    if (!gPlayback.unavailable.empty()) {
        return gPlayback.unavailable;
    }
    // What the last start left queued (a typed note still sounding) is
    // dropped, and the sound thread lets go of the machine while it starts.
    gPlatform->setSoundSource(nullptr);
    gPlayback.mode = mode;
    const std::vector<uint8_t>& played = songForMode(song);
    const std::vector<uint8_t>& image = imageFor(played, entry, row);
    std::string error;
    if (image.empty()) {
        error = cartridgeRoomProblem(playerBytes().size(), played.size());
        if (error.empty()) {
            error = "the player cannot be placed in the cartridge";
        }
    }
    if (image.empty() || !machine().start(image, playerBytes().size(), error)) {
        gPlayback.mode = PlayMode::Stopped;
        gPlatform->setSoundSource(nullptr);
        return error;
    }
    gPlayback.song = song;
    gPlayback.startEntry = entry;
    gPlayback.startRow = row;
    machine().setMuteMask(mode == PlayMode::Note ? 0 : gPlayback.muteMask);
    gPlatform->setSoundSource(&machine());
    return {};
}

// Where the player is in the song as the editor sees it: the order entry
// and pattern of the song (the pattern loop plays its one entry).
void follow(const PlayerPosition& at) {
    int pattern = gPlayback.loopPattern;
    if (gPlayback.mode == PlayMode::Song) {
        const int entry = at.entry < gSong.songLength && at.entry < OrderListSize ? at.entry : 0;
        // The pattern the machine played, which an edit of the order list
        // may have changed since.
        pattern = at.pattern >= 0 ? at.pattern : gSong.orderList[entry];
        if (gPlayback.follow) {
            gEditor.orderCursor = entry;
        }
    }
    const int row = at.row < PatternRowCount ? at.row : 0;
    if (gPlayback.follow) {
        gEditor.currentPattern = pattern;
        gEditor.currentRow = row;
    } else {
        gPlayback.marks.pattern = pattern;
        gPlayback.marks.row = row;
    }
}

}  // namespace

NesMachine& playbackMachine() { return machine(); }

bool openPlayback(const char* playerFile) {
    gPlayback.unavailable.clear();
    const std::string path = playerFile != nullptr ? playerFile : findPlayerFile();
    std::vector<uint8_t>& player = playerBytes();
    player.clear();
    if (std::FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb")) {
        player.resize(PlayerFileMaxBytes + 1);
        player.resize(std::fread(player.data(), 1, player.size(), file));
        std::fclose(file);
    }
    if (player.empty() || player.size() > PlayerFileMaxBytes) {
        gPlayback.unavailable = "the player playvbx.prg is missing";
        return false;
    }
    std::string error;
    if (!machine().open(error)) {
        gPlayback.unavailable = error;
        return false;
    }
    return true;
}

void closePlayback() {
    stopPlayback();
    machine().close();
    gPlayback.unavailable = "the emulator core is not loaded";
}

bool songPlaying() {
    return gPlayback.mode == PlayMode::Song || gPlayback.mode == PlayMode::Pattern;
}

std::string playSongFrom(int entry, int row) {
    stopPlayback();
    if (entry < 0 || entry >= gSong.songLength) {
        entry = 0;
    }
    return startMachine(PlayMode::Song, currentSongBytes(), entry, row & (PatternRowCount - 1));
}

std::string playPatternLoop(int pattern, int row) {
    stopPlayback();
    gPlayback.loopPattern = pattern & (PatternCount - 1);
    return startMachine(PlayMode::Pattern, currentSongBytes(), 0, row & (PatternRowCount - 1));
}

void stopPlayback() {
    if (gPlayback.mode != PlayMode::Stopped) {
        machine().stop();
        if (gPlatform != nullptr) {
            gPlatform->setSoundSource(nullptr);
        }
    }
    gPlayback.mode = PlayMode::Stopped;
    showMarks();
}

void toggleMute(int channel) {
    gPlayback.muteMask ^= static_cast<uint8_t>(1u << (channel & 3));
    machine().setMuteMask(gPlayback.mode == PlayMode::Note ? 0 : gPlayback.muteMask);
    gPlayback.marks.mutedChannels = gPlayback.muteMask;
}

void toggleSolo(int channel) {
    const uint8_t alone = static_cast<uint8_t>(0x0F & ~(1u << (channel & 3)));
    gPlayback.muteMask = gPlayback.muteMask == alone ? 0 : alone;
    machine().setMuteMask(gPlayback.mode == PlayMode::Note ? 0 : gPlayback.muteMask);
    gPlayback.marks.mutedChannels = gPlayback.muteMask;
}

void toggleFollow() {
    gPlayback.follow = !gPlayback.follow;
    gPlayback.marks.pattern = -1;
    gPlayback.marks.row = -1;
}

void toggleSpeakerPreview() { gPlayback.speakerPreview = !gPlayback.speakerPreview; }

bool previewNoteOnNes(int channel, const Cell& cell) {
    if (songPlaying()) {
        return true;
    }
    if (gPlayback.speakerPreview || !gPlayback.unavailable.empty()) {
        return false;
    }
    const std::vector<uint8_t>& song = currentSongBytes();
    if (!startMachine(PlayMode::Note, singleNoteSong(song, channel, cell), 0, 0).empty()) {
        return false;
    }
    toneOff();
    gPlayback.noteStartTick = TickCounter.load(std::memory_order_relaxed);
    return true;
}

std::string updatePlayback() {
    if (gPlayback.mode == PlayMode::Stopped) {
        return {};
    }
    if (gPlayback.mode == PlayMode::Note) {
        const int32_t now = TickCounter.load(std::memory_order_relaxed);
        const int32_t elapsed = static_cast<int32_t>(
            static_cast<uint32_t>(now) - static_cast<uint32_t>(gPlayback.noteStartTick));
        if (elapsed > NoteTicks) {
            stopPlayback();
        }
        return {};
    }
    if (gPlayback.framesSinceSwap < SwapSpacing) {
        ++gPlayback.framesSinceSwap;
    }
    const std::vector<uint8_t>& song = currentSongBytes();
    if (song != gPlayback.song) {
        const std::vector<uint8_t>& played = songForMode(song);
        // An edit that takes the song past the cartridge's room stops it.
        if (std::string room = cartridgeRoomProblem(playerBytes().size(), played.size());
            !room.empty()) {
            stopPlayback();
            return room;
        }
        std::string error;
        const NesMachine::Update done =
            machine().update(imageFor(played, gPlayback.startEntry, gPlayback.startRow),
                             gPlayback.framesSinceSwap >= SwapSpacing, error);
        if (done == NesMachine::Update::Failed) {
            stopPlayback();
            return error;
        }
        if (done == NesMachine::Update::Loaded) {
            gPlayback.framesSinceSwap = 0;
        }
        if (done != NesMachine::Update::Deferred) {
            gPlayback.song = song;
        }
    }
    const uint64_t queued = gPlatform->soundFramesTaken() - gPlatform->soundFramesHeard();
    gPlayback.heard = machine().positionHeard(queued);
    if (gPlayback.heard.stopped) {
        stopPlayback();
        return {};
    }
    follow(gPlayback.heard);
    return {};
}

std::vector<uint8_t> patternLoopSong(const std::vector<uint8_t>& song, int pattern) {
    if (song.size() < SongFileHeaderBytes) {
        return song;
    }
    const size_t n = song[SongHeaderInstrumentCountAt];
    const size_t p = song[SongHeaderPatternCountAt];
    const size_t length = song[SongHeaderLengthAt];
    const size_t orderAt = SongFileHeaderBytes + PackedInstrumentBytes * n;
    const size_t offsetsAt = orderAt + length;
    if (song.size() < offsetsAt + 2 * p) {
        return song;
    }
    std::vector<uint8_t> out(song.begin(), song.begin() + static_cast<ptrdiff_t>(orderAt));
    out[SongHeaderLengthAt] = 1;
    out.push_back(static_cast<uint8_t>(pattern));
    // The pattern data moves by the entries left out.
    const int moved = static_cast<int>(length) - 1;
    for (size_t k = 0; k < p; ++k) {
        const int offset = song[offsetsAt + 2 * k] | song[offsetsAt + 2 * k + 1] << 8;
        const int shifted = offset - moved;
        out.push_back(static_cast<uint8_t>(shifted & 0xFF));
        out.push_back(static_cast<uint8_t>(shifted >> 8));
    }
    out.insert(out.end(), song.begin() + static_cast<ptrdiff_t>(offsetsAt + 2 * p), song.end());
    return out;
}

std::vector<uint8_t> singleNoteSong(const std::vector<uint8_t>& song, int channel,
                                    const Cell& cell) {
    const size_t n = song.size() >= SongFileHeaderBytes ? song[SongHeaderInstrumentCountAt] : 0;
    const size_t instrumentsEnd = SongFileHeaderBytes + PackedInstrumentBytes * n;
    std::vector<uint8_t> out(
        song.begin(), song.begin() + static_cast<ptrdiff_t>(std::min(instrumentsEnd, song.size())));
    out.resize(instrumentsEnd, 0);
    out[SongHeaderSpeedAt] = SlowestSpeed;
    out[SongHeaderPatternCountAt] = 1;
    out[SongHeaderLengthAt] = 1;
    out.push_back(0);  // the order list: pattern 0
    const size_t patternAt = out.size() + 2;
    out.push_back(static_cast<uint8_t>(patternAt & 0xFF));
    out.push_back(static_cast<uint8_t>(patternAt >> 8));
    out.resize(patternAt + PackedPatternBytes, 0);
    Cell note = cell;
    note.effect = 0;
    note.paramHigh = 0;
    note.paramLow = 0;
    packCell(note, out.data() + patternAt + PackedCellBytes * static_cast<size_t>(channel & 3));
    return out;
}

void resetPlaybackState() {
    stopPlayback();
    const std::string unavailable = gPlayback.unavailable;
    gPlayback = PlaybackState{};
    gPlayback.unavailable = unavailable;
    gPlayback.marks = PlayingMarks{};
}

namespace {
const bool PlaybackResetRegistered = registerReset(ResetStage::Modules, [] {
    resetPlaybackState();
    return true;
});
}  // namespace

}  // namespace vorbix
