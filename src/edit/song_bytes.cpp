/*
 * Maps one running byte number onto the separate parts of gSong, and copies all those parts out in
 * the same order. songByte and readSongBytes must agree on the layout, or a byte found in a copy
 * would be looked up elsewhere in the Song.
 */
#include "edit/song_bytes.h"

#include <cstring>

namespace vorbix {

uint8_t* songByte(int offset) {
    if (offset < SongBytesOrderList) {
        // With 1792 bytes to a pattern, offset 2000 is byte 208 of pattern 1.
        auto* cells = reinterpret_cast<uint8_t*>(gSong.patterns[offset / PatternCellBytes]);
        return cells + offset % PatternCellBytes;
    }
    if (offset < SongBytesLength) {
        return gSong.orderList + (offset - SongBytesOrderList);
    }
    if (offset < SongBytesSpeed) {
        return reinterpret_cast<uint8_t*>(&gSong.songLength) + (offset - SongBytesLength);
    }
    if (offset < SongBytesInstruments) {
        return reinterpret_cast<uint8_t*>(&gSong.speed) + (offset - SongBytesSpeed);
    }
    if (offset < SongBytesSequences) {
        return reinterpret_cast<uint8_t*>(gSong.instruments) + (offset - SongBytesInstruments);
    }
    // Takes every remaining offset unchecked, so callers must stay below SongByteCount.
    return reinterpret_cast<uint8_t*>(gSong.sequences) + (offset - SongBytesSequences);
}

void readSongBytes(uint8_t* out) {
    for (int p = 0; p < PatternCount; ++p) {
        std::memcpy(out + p * PatternCellBytes, gSong.patterns[p], PatternCellBytes);
    }
    std::memcpy(out + SongBytesOrderList, gSong.orderList, OrderListSize);
    std::memcpy(out + SongBytesLength, &gSong.songLength, 4);
    std::memcpy(out + SongBytesSpeed, &gSong.speed, 4);
    std::memcpy(out + SongBytesInstruments, gSong.instruments, sizeof gSong.instruments);
    std::memcpy(out + SongBytesSequences, gSong.sequences, sizeof gSong.sequences);
}

}  // namespace vorbix
