// The song as a file for NSF players: the NSF (version 1), the NSFe and the
// NSF2 forms of the player and the song file, and the play time those carry.
//
// All of it works on bytes in memory: no files are read or written here.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorbix {

constexpr double NtscFramesPerSecond = 60.0988;
constexpr size_t NsfTextMaxBytes = 31;          // an NSF text field: 31 bytes and a zero
constexpr size_t NsfeTextMaxBytes = 255;        // an NSFe auth text, as the song's own texts
constexpr int32_t LoopFadeMilliseconds = 5000;  // the fade after a song that starts over

// How long the song plays as the player plays it, counted in frames.
struct SongPlayTime {
    int64_t frames = 0;  // from the first row to the loop point, or to the F00 row
    bool stops = false;  // true: F00 (or an empty order list) ends it; false: it starts over

    // The frames in milliseconds at the NTSC frame rate, at most INT32_MAX.
    int32_t milliseconds() const;
    // What players fade over after that: 0 for a song that stops (it is
    // silent by then), LoopFadeMilliseconds for one that starts over.
    int32_t fadeMilliseconds() const { return stops ? 0 : LoopFadeMilliseconds; }
};

// The play time of the song file `song` (`size` bytes), following the order
// list and the rows as the player does: a row lasts `speed` frames (the
// header's, 0 counting as 6, then each Fxx's from its row on), Dxx goes on at
// row xx of the next order entry, F00 stops, and after the last entry the song
// starts over at entry 0. The loop point is where the song comes back to an
// order entry and row that it has played at the same speed: from there on it
// repeats itself. An entry naming a pattern the file does not hold, or rows
// beyond the end of the bytes, count as empty rows.
SongPlayTime songPlayTime(const uint8_t* song, size_t size);

// The texts of an NSF. An empty text is written as "<?>", the NSF's "not known".
struct NsfTexts {
    std::string title;
    std::string artist;
    std::string copyright;
};

// The title a song file's name gives: its last part without ".vbx" (in any
// letter case), e.g. "songs/Intro.vbx" gives "Intro".
std::string titleFromFileName(const std::string& path);

// Empty when `text` fits an NSF text field (at most `limit` bytes:
// NsfTextMaxBytes, or NsfeTextMaxBytes for the NSFe and NSF2 forms);
// otherwise the message to show, naming the field as `field`.
std::string nsfTextProblem(const std::string& field, const std::string& text,
                           size_t limit = NsfTextMaxBytes);

// `text` as the NSF header's 32-byte field holds it: at most NsfTextMaxBytes
// bytes, cut between two UTF-8 characters.
std::string nsfHeaderText(const std::string& text);
// Empty when every text fits the NSF header whole; else one line naming the
// texts the header cuts, e.g. "the NSF header holds 31 bytes a text: the
// title is cut there". `whole` adds where they are kept whole.
std::string nsfHeaderCutLine(const NsfTexts& texts, const char* whole = nullptr);

// The NSF (version 1): the 128-byte header with the player's entry points
// and the texts (each cut as nsfHeaderText cuts it), then `player` and
// `song`. False, with `error` set and `out` untouched, when a text is longer
// than NsfeTextMaxBytes or player and song together exceed the room below
// the CPU's vectors (PlayerAndSongMaxBytes, cartridgeRoomProblem's words).
bool buildNsf(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song,
              const NsfTexts& texts, std::vector<uint8_t>& out, std::string& error);

// The NSFe: chunks INFO, DATA (player and song), auth (the texts, whole),
// time and fade (from `time`), NEND. False as for buildNsf.
bool buildNsfe(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song,
               const NsfTexts& texts, const SongPlayTime& time, std::vector<uint8_t>& out,
               std::string& error);

// The NSF2: the NSF header with version 2 (its texts cut as for buildNsf),
// no NSF2 features flagged and the program's length in bytes $7D..$7F, then
// player and song, then the NSFe chunks auth (the texts whole), time, fade
// and NEND. An NSF player of version 1 plays it as an
// NSF. False as for buildNsf.
bool buildNsf2(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song,
               const NsfTexts& texts, const SongPlayTime& time, std::vector<uint8_t>& out,
               std::string& error);

}  // namespace vorbix
