// The Song seen as one run of bytes, so that a change to any part of it (a
// Cell field, an Instrument field, an OrderList entry, the length, a sequence
// step) is named by one number. The order is fixed: the 32 Patterns' Cells,
// the OrderList, songLength and speed as their four bytes in memory, the 31
// Instruments, their 124 Sequences. The texts are no part of it (their
// length is not fixed): the history keeps them beside it.
#pragma once

#include <cstdint>

#include "song/song.h"

namespace vorbix {

constexpr int SongBytesPatterns = 0;
constexpr int SongBytesOrderList = PatternCount * PatternCellBytes;  // 57344
constexpr int SongBytesLength = SongBytesOrderList + OrderListSize;  // 57472
constexpr int SongBytesSpeed = SongBytesLength + 4;                  // 57476
constexpr int SongBytesInstruments = SongBytesSpeed + 4;             // 57480
constexpr int SongBytesSequences = SongBytesInstruments + InstrumentCount * InstrumentFieldCount;
constexpr int SequenceBytes = static_cast<int>(sizeof(Sequence));  // 256
constexpr int SongByteCount =
    SongBytesSequences + InstrumentCount * SequenceKindCount * SequenceBytes;

// The byte at `offset` (0..SongByteCount-1) in the Song's memory.
uint8_t* songByte(int offset);
// All SongByteCount bytes, in order, into `out`.
void readSongBytes(uint8_t* out);

}  // namespace vorbix
