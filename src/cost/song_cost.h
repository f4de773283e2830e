// What a song costs the NES: the player's 6502 cycles per frame, run on the
// real cartridge image frame by frame (cpu6502::NsfMachine, the play call as
// an NSF player makes it, JSR and RTS included), and the cartridge's bytes.
//
// A song is measured through once and through its loop once more, since the
// lasting effects still on at the loop can make the second time heavier; a
// jump back (Bxx) ends it the same way, and F00 at once. Cycles are CPU
// cycles of the NTSC 2A03, 29,780 to a frame.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "song/song.h"

namespace vorbix {

constexpr int DefaultCycleBudget = 3000;
constexpr int NtscFrameCycles = 29780;
// About an hour of music at 60 frames a second: a song that plays on longer
// than that without coming round (a slow speed over a long order list) is
// measured that far and marked cut.
constexpr uint64_t CostFrameLimit = 216000;

// The cartridge's PRG space as the image builder lays it out.
struct CartridgeBytes {
    long player = 0;         // playvbx.prg
    long songFirstForm = 0;  // the song file up to its announced end
    long songExtension = 0;  // the bytes after it ("VBXE" and its chunks)
    long free = 0;           // left before the vectors
};

// The RAM the player wrote while it was measured ($0000-$07FF).
struct PlayerRam {
    int zeroPage = 0;  // bytes of $00-$FF
    int stack = 0;     // bytes of $0100-$01FF (its calls and pushes)
    int other = 0;     // bytes of $0200-$07FF
    int total() const { return zeroPage + stack + other; }
};

struct SongCost {
    int songLength = 0;  // the order list's entries
    // The worst frame of each row, per order entry (0 .. songLength - 1) and
    // row: the most cycles of any frame spent on it; 0 for a row never played.
    std::vector<std::array<uint32_t, PatternRowCount>> rowWorst;
    uint32_t worst = 0;  // the worst frame of the song
    int worstEntry = -1, worstRow = -1;
    double average = 0;  // cycles per frame over every frame measured
    uint64_t frames = 0;
    bool stopped = false;  // F00 ended it
    bool cut = false;      // CostFrameLimit reached first
    CartridgeBytes bytes;
    PlayerRam ram;
    std::string error;  // why it could not be measured; empty when it was

    // Rows over `budget` cycles, in order of entry and row.
    int rowsOver(uint32_t budget) const;
};

// The song file bytes `song` with the player `player` (both as the image
// builder takes them), from order entry 0, row 0. `error` is set (and
// nothing else measured) when they do not fit the cartridge or the player
// does not return from a call.
SongCost measureSong(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song,
                     uint64_t frameLimit = CostFrameLimit);

// The worst frame of each row of `pattern`: over the order entries that play
// it, from `cost` of the same song; for a pattern the song never plays, the
// pattern measured on its own (from its row 0, with the song's speed, until
// it ends or breaks). `played` says which of the two it is.
std::array<uint32_t, PatternRowCount> patternRowWorst(const std::vector<uint8_t>& player,
                                                      const std::vector<uint8_t>& song,
                                                      const SongCost& cost, int pattern,
                                                      bool* played = nullptr);

// The cartridge's bytes for these sizes; free may be negative when they do
// not fit.
CartridgeBytes cartridgeBytes(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song);

// 3240 as "3,240", as the cost figures are shown.
std::string groupedNumber(uint64_t value);

}  // namespace vorbix
