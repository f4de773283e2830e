// The player's interface: what the cartridge image, the NSF forms and every
// host that runs playvbx.prg rely on. The player's own sources, its linker
// configuration and the build's check of the linked player are generated
// from these values (player/song_layout.cpp), so this is their one source.
#pragma once

#include <cstdint>

#include "song/song_codec.h"

namespace vorbix::player {

// Fixed entry points, CPU addresses.
constexpr uint16_t LoadAddress = 0x8000;  // the player's first byte
constexpr uint16_t ResetEntry = 0x8000;   // RESET and IRQ/BRK vector; never returns
constexpr uint16_t InitEntry = 0x8003;    // JMP init: the song from its start; RTS
constexpr uint16_t PlayEntry = 0x8006;    // JMP play: one frame of music; RTS
constexpr uint16_t NmiEntry = 0x8015;     // NMI handler: play with A, X, Y kept; RTI

// Player bytes a host patches in its own copy of the image: where init starts.
constexpr uint16_t StartEntryByte = 0x8009;  // order entry (past the end counts as 0)
constexpr uint16_t StartRowByte = 0x800A;    // row (above the last counts as the last)

// RAM the player keeps for a host, outside the zero page.
constexpr uint16_t HostRamStart = 0x0300;
constexpr uint16_t HostRamBytes = 0x0010;
constexpr uint16_t PlayingEntryRam = 0x0300;  // order entry of the row sounding
constexpr uint16_t PlayingRowRam = 0x0301;    // row sounding
constexpr uint16_t PlayingFrameRam = 0x0302;  // frame within that row
constexpr uint16_t StoppedRam = 0x0303;       // non-zero once F00 stopped the song
constexpr uint16_t MuteMaskRam = 0x0304;      // bit c mutes channel c
// A count the host moves on (mod 256) whenever it changes the song's bytes
// under the running player; the player finds what it keeps of the song again
// on the next frame it sees a new count.
constexpr uint16_t SongChangesRam = 0x0305;

// A PackedCell's second byte: the effect code above, the instrument below.
constexpr int CellEffectShift = 5;
constexpr uint8_t CellInstrumentMask = 0x1F;

// The room in the 32 KiB beside the largest first-form song file and the six
// vector bytes: the most the player may grow to.
constexpr int CartridgeRoomBytes = 0x8000 - 6;
constexpr int MaxBytes = CartridgeRoomBytes - SongFirstFormLargestBytes;
static_assert(MaxBytes == 7894);

// Offset in a player file of the byte at CPU address `address`.
constexpr int fileOffset(uint16_t address) { return address - LoadAddress; }

}  // namespace vorbix::player
