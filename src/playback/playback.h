// Playing the song inside the editor: the keys that start, loop and stop it,
// follow, mute and solo, the typed note heard as the NES plays it, and the
// edits made while it plays put under the running machine. The sound comes
// from an emulated NES (NesMachine) running the same image the play command
// builds, with the player's start entry and row patched in its own copy.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "playback/nes_machine.h"
#include "song/song.h"

namespace vorbix {

enum class PlayMode : uint8_t {
    Stopped,
    Song,     // the order list from a start entry and row
    Pattern,  // one pattern looped from a start row
    Note,     // a typed note, for as long as a preview tone
};

// What the views mark of the playing: the row that sounds, drawn in yellow in
// the pattern view while that pattern is on screen (with follow off), and the
// muted channels, whose headings say so. Kept by the playback, read by the
// views.
struct PlayingMarks {
    int32_t pattern = -1;       // pattern whose row sounds; -1 when none is marked
    int32_t row = -1;           // 0..63
    uint8_t mutedChannels = 0;  // bit c for channel c
};

// The playback's state; one instance, as for the Song.
struct PlaybackState {
    PlayMode mode = PlayMode::Stopped;
    bool follow = true;           // Scroll Lock: the editor's place follows the sound
    bool speakerPreview = false;  // Alt+T: typed notes as a speaker tone instead
    uint8_t muteMask = 0;         // bit c mutes channel c
    int32_t loopPattern = 0;      // the pattern F10 loops
    int32_t noteStartTick = 0;    // TickCounter when the typed note started
    int32_t framesSinceSwap = 3;  // updates since an edit last loaded an image
    int startEntry = 0;           // where the running machine's player started
    int startRow = 0;
    PlayerPosition heard;       // the player's position in the sound heard now
    PlayingMarks marks;         // for the views
    std::vector<uint8_t> song;  // the song file bytes behind the running image
    // Why there is no emulated NES; empty once openPlayback found one.
    std::string unavailable = "the emulator core is not loaded";
};

extern PlaybackState gPlayback;
// The emulated NES the playback drives; tests read its figures.
NesMachine& playbackMachine();

// Loads the core and the player at start-up. False (with gPlayback.unavailable
// set) when either is missing: typed notes then sound on the speaker and the
// playing keys say why they cannot play.
// `playerFile` null means findPlayerFile().
bool openPlayback(const char* playerFile = nullptr);
// Stops the sound and gives the stream back; at shutdown.
void closePlayback();
// True while a song or pattern plays (not for a typed note).
bool songPlaying();

// F9 (entry 0, row 0) and Shift+F9: the song from `entry` (0 when it lies
// past the song's end) at `row`. Gives why it cannot play ("" when it plays)
// for the caller to show.
std::string playSongFrom(int entry, int row);
// F10: `pattern` alone from `row`, looping; why it cannot, as playSongFrom.
std::string playPatternLoop(int pattern, int row);
// F12, and before Enter, the load command and leaving: silence.
void stopPlayback();
// Alt+F9 and Alt+F10 on channel `channel`.
void toggleMute(int channel);
void toggleSolo(int channel);
// Scroll Lock: follow on or off (no playing mark left behind).
void toggleFollow();
// Alt+T: typed notes heard through the NES or on the speaker.
void toggleSpeakerPreview();

// A note typed into `channel` heard through the NES, with its instrument, as
// the player would play it. False when the speaker must sound it instead
// (Alt+T, or no emulated NES); true also when the song plays and nothing is
// previewed over it.
bool previewNoteOnNes(int channel, const Cell& cell);

// Once per main-loop iteration: puts edits under the running machine, reads
// the position heard, follows it or marks it, ends a typed note after the
// preview tone's time and a song stopped by F00.
// Gives why the playing stopped when it failed ("" otherwise), for the caller
// to show.
std::string updatePlayback();

// The song file bytes `song` with the order list reduced to the one entry
// `pattern`, so that the player loops it.
std::vector<uint8_t> patternLoopSong(const std::vector<uint8_t>& song, int pattern);
// A song of one row: `cell` (note and instrument, no effect) on `channel`
// with the instruments of `song`, at the slowest speed.
std::vector<uint8_t> singleNoteSong(const std::vector<uint8_t>& song, int channel,
                                    const Cell& cell);

// Back to the start values, the machine silent; for tests.
void resetPlaybackState();

}  // namespace vorbix
