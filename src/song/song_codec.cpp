/*
 * Turns the global Song into the bytes of a song file and puts such bytes back into it. Encoding
 * counts the Instruments and Patterns in use, writes header, Instruments, order list, offset table
 * and Cells in that order, then lets encodeSongExtension append what these cannot hold. Decoding
 * runs checkSongFile first and collects the extension in a separate object, so a refused file
 * leaves the Song alone. Both directions work on gSong, whose Pattern blocks must already exist.
 */
#include "song/song_codec.h"

#include <cstring>
#include <memory>
#include <string>

#include "song/pitch.h"
#include "song/song_extension.h"

namespace vorbix {

namespace {

constexpr int MaxNoteByte = HighestPitch;  // a packed note is its pitch index
constexpr int MaxPatternNumber = PatternCount - 1;

bool instrumentIsEmpty(const Instrument& instrument) {
    // Comparing raw bytes is exact here, since an Instrument is nine one-byte fields without
    // padding.
    static constexpr Instrument Empty = {};
    return std::memcmp(&instrument, &Empty, sizeof instrument) == 0;
}

bool patternHasMusic(int pattern) {
    for (int row = 0; row < PatternRowCount; ++row) {
        for (int channel = 0; channel < ChannelCount; ++channel) {
            const Cell& cell = cellAt(pattern, row, channel);
            // Instrument digits or a parameter alone do not count: a last Pattern holding nothing
            // else is not stored.
            if (cell.note != 0 || cell.effect != 0) {
                return true;
            }
        }
    }
    return false;
}

// The count reaches up to the last Instrument that is not empty, so gaps before it are stored too:
// with only Instrument 5 set the result is 5. Sequences play no part, as the extension has its own
// table for all 31 Instruments.
int usedInstrumentCount() {
    for (int n = InstrumentCount; n >= 1; --n) {
        if (!instrumentIsEmpty(gSong.instruments[n - 1])) {
            return n;
        }
    }
    return 0;
}

int usedPatternCount() {
    for (int p = PatternCount - 1; p >= 0; --p) {
        if (patternHasMusic(p)) {
            return p + 1;
        }
    }
    return 0;
}

void packInstrument(const Instrument& in, uint8_t* out) {
    out[0] = out[1] = out[2] = 0;
    for (const InstrumentField& field : InstrumentFieldTable) {
        // The mask keeps an oversized value out of the neighbouring bits. Duty 2, hold 1, envelope
        // 1 and volume 15 give 0x80 | 0x20 | 0x10 | 0x0F = 0xBF in byte 0.
        out[field.registerByte] |=
            static_cast<uint8_t>((in.*field.member & field.maximum) << field.lowBit);
    }
}

Instrument unpackInstrument(const uint8_t* in) {
    Instrument out;
    for (const InstrumentField& field : InstrumentFieldTable) {
        out.*field.member =
            static_cast<uint8_t>((in[field.registerByte] >> field.lowBit) & field.maximum);
    }
    return out;
}

void unpackCell(const uint8_t* in, Cell& cell) {
    if (in[0] == 0) {
        cell.note = 0;  // the octave of an empty note is kept: it was never stored
    } else {
        // The index counts from 1, hence the subtraction: 12 gives note 12 of octave 0, and 13
        // gives note 1 of octave 1. Without it, 12 would land in octave 1.
        cell.note = static_cast<uint8_t>((in[0] - 1) % 12 + 1);
        cell.octave = static_cast<uint8_t>((in[0] - 1) / 12);
    }
    cell.instrumentHigh = (in[1] >> 4) & 1;
    cell.instrumentLow = in[1] & 15;
    cell.effect = EffectFromCodeTable[in[1] >> 5];
    cell.paramHigh = in[2] >> 4;
    cell.paramLow = in[2] & 15;
}

}  // namespace

void packCell(const Cell& cell, uint8_t* out) {
    // A cut or a release has no pitch: the first form keeps it as no note.
    out[0] = isPitchedNote(cell) ? static_cast<uint8_t>(pitchIndex(cell)) : 0;
    // Effect code in bits 7..5, instrument in bits 4..0: effect C has code 1, so with instrument
    // 18 the byte is 0x20 | 0x10 | 0x02 = 0x32.
    out[1] = static_cast<uint8_t>(EffectCodeTable[cell.effect & 15] << 5 |
                                  (cell.instrumentHigh & 1) << 4 | (cell.instrumentLow & 15));
    out[2] = static_cast<uint8_t>((cell.paramHigh & 15) << 4 | (cell.paramLow & 15));
}

// `out` must have room for SongFileLargestBytes, as nothing here checks its size. Offsets are
// counted from out[0], the start of the file.
size_t encodeSong(uint8_t* out) {
    const int n = usedInstrumentCount();
    const int p = usedPatternCount();
    // Held at its bounds so that a damaged length can never overrun `out`.
    const int length = gSong.songLength < 1               ? 1
                       : gSong.songLength > MaxSongLength ? MaxSongLength
                                                          : gSong.songLength;
    size_t at = 0;
    for (char letter : SongFileMagic) {
        out[at++] = static_cast<uint8_t>(letter);
    }
    out[at++] = SongFileVersion;
    out[at++] = static_cast<uint8_t>(gSong.speed);
    out[at++] = static_cast<uint8_t>(n);
    out[at++] = static_cast<uint8_t>(p);
    out[at++] = static_cast<uint8_t>(length);
    for (int i = 0; i < n; ++i) {
        packInstrument(gSong.instruments[i], out + at);
        at += PackedInstrumentBytes;
    }
    for (int i = 0; i < length; ++i) {
        out[at++] = gSong.orderList[i];
    }
    // The offset table is filled in once the Patterns are placed.
    const size_t table = at;
    // Two bytes per Pattern are left free, so that the Cells start right behind the table.
    at += 2 * static_cast<size_t>(p);
    for (int k = 0; k < p; ++k) {
        out[table + 2 * k] = static_cast<uint8_t>(at & 0xFF);
        out[table + 2 * k + 1] = static_cast<uint8_t>((at >> 8) & 0xFF);
        for (int row = 0; row < PatternRowCount; ++row) {
            for (int channel = 0; channel < ChannelCount; ++channel) {
                packCell(cellAt(k, row, channel), out + at);
                at += PackedCellBytes;
            }
        }
    }
    // Passing the same p loses nothing: a Cell that needs the extension has a nonzero note or
    // effect, so its Pattern is already counted.
    return encodeSongExtension(out, at, p);
}

std::vector<uint8_t> encodeSong() {
    // Written where the largest file fits, kept from call to call, then
    // copied out at its own size: a typed note or an edit makes one small
    // vector, not one of the largest file's size.
    thread_local std::vector<uint8_t> scratch(SongFileLargestBytes);
    const size_t size = encodeSong(scratch.data());
    return std::vector<uint8_t>(scratch.begin(), scratch.begin() + static_cast<ptrdiff_t>(size));
}

bool songNeedsExtension() {
    // The extension is what follows the first form's announced end.
    const std::vector<uint8_t> bytes = encodeSong();
    return bytes.size() > announcedSongFileBytes(bytes.data());
}

std::string checkSongFile(const uint8_t* data, size_t size) {
    if (size < SongFileHeaderBytes) {
        return "it ends within its 8-byte header (" + std::to_string(size) + " bytes)";
    }
    // The counts are bounded before positions are worked out from them, and the size is compared
    // before any byte behind the header is read.
    const int n = data[SongHeaderInstrumentCountAt];
    const int p = data[SongHeaderPatternCountAt];
    const int length = data[SongHeaderLengthAt];
    if (n > InstrumentCount) {
        return "its header names " + std::to_string(n) + " instruments, at most " +
               std::to_string(InstrumentCount);
    }
    if (p > PatternCount) {
        return "its header names " + std::to_string(p) + " patterns, at most " +
               std::to_string(PatternCount);
    }
    if (length < 1 || length > MaxSongLength) {
        return "its song length is " + std::to_string(length) + ", not 1 to " +
               std::to_string(MaxSongLength);
    }
    // With one Instrument, length 1 and one Pattern, the order list is at 8 + 3 = 11, the Cells at
    // 11 + 1 + 2 = 14, and the end at 14 + 768 = 782.
    const size_t instrumentsAt = SongFileHeaderBytes;
    const size_t orderAt = instrumentsAt + PackedInstrumentBytes * static_cast<size_t>(n);
    const size_t cellsAt = orderAt + static_cast<size_t>(length) + 2 * static_cast<size_t>(p);
    const size_t end = cellsAt + PackedPatternBytes * static_cast<size_t>(p);
    if (size < end) {
        return "it is cut short: " + std::to_string(size) + " bytes where its header announces " +
               std::to_string(end);
    }
    for (int i = 0; i < length; ++i) {
        if (data[orderAt + i] > MaxPatternNumber) {
            return "order list entry " + std::to_string(i) + " names pattern " +
                   std::to_string(data[orderAt + i]) + ", at most " +
                   std::to_string(MaxPatternNumber);
        }
    }
    // Just the note byte of each Cell can be out of range; unpackCell masks the other two bytes or
    // looks them up in a table covering all codes.
    for (size_t at = cellsAt; at < end; at += PackedCellBytes) {
        if (data[at] > MaxNoteByte) {
            return "the note at byte " + std::to_string(at) + " is " + std::to_string(data[at]) +
                   ", at most " + std::to_string(MaxNoteByte);
        }
    }
    return {};
}

bool decodeSong(const uint8_t* data, size_t size) {
    std::vector<std::string> skipped;
    return decodeSong(data, size, skipped);
}

bool decodeSong(const uint8_t* data, size_t size, std::vector<std::string>& skipped) {
    if (!checkSongFile(data, size).empty()) {
        return false;
    }
    const int n = data[SongHeaderInstrumentCountAt];
    const int p = data[SongHeaderPatternCountAt];
    const int length = data[SongHeaderLengthAt];
    const size_t instrumentsAt = SongFileHeaderBytes;
    const size_t orderAt = instrumentsAt + PackedInstrumentBytes * static_cast<size_t>(n);
    const size_t cellsAt = orderAt + static_cast<size_t>(length) + 2 * static_cast<size_t>(p);
    const size_t end = announcedSongFileBytes(data);
    // Value-initialised, so what no chunk fills reaches applySongExtension as empty.
    const auto parts = std::make_unique<SongExtensionParts>();
    if (size > end) {
        decodeSongExtension(data, size, end, p, cellsAt, *parts, skipped);
    }

    // Everything is checked: from here on the Song changes.
    for (int i = 0; i < n; ++i) {
        gSong.instruments[i] = unpackInstrument(data + instrumentsAt + PackedInstrumentBytes * i);
    }
    gSong.songLength = length;
    std::memcpy(gSong.orderList, data + orderAt, static_cast<size_t>(length));
    std::memset(gSong.orderList + length, 0, OrderListSize - static_cast<size_t>(length));
    // The Patterns are read one after another from here; the offsets stored in the table are not
    // consulted.
    const uint8_t* packed = data + cellsAt;
    for (int k = 0; k < p; ++k) {
        for (int row = 0; row < PatternRowCount; ++row) {
            for (int channel = 0; channel < ChannelCount; ++channel) {
                unpackCell(packed, cellAt(k, row, channel));
                packed += PackedCellBytes;
            }
        }
    }
    // Patterns the file does not hold are cleared, or those of the previous song would remain.
    for (int k = p; k < PatternCount; ++k) {
        std::memset(gSong.patterns[k], 0, PatternCellBytes);
    }
    // This has to follow the unpacking, because it replaces effects and notes in Cells that
    // unpackCell has just written.
    applySongExtension(*parts);
    return true;
}

std::vector<uint8_t> songFileAsLoaded(const uint8_t* data, size_t size,
                                      std::vector<std::string>& skipped) {
    if (!decodeSong(data, size, skipped)) {
        return {};
    }
    const size_t first = announcedSongFileBytes(data);
    std::vector<uint8_t> bytes(first + SongExtensionLargestBytes);
    std::memcpy(bytes.data(), data, first);
    // encodeSongExtension reads gSong, so it relies on the decoding above. The Pattern count is
    // the header's own, not usedPatternCount, to agree with the first part copied here.
    bytes.resize(encodeSongExtension(bytes.data(), first, data[SongHeaderPatternCountAt]));
    return bytes;
}

// Needs eight readable bytes and does not check the counts. Each Pattern costs 770 bytes: 768 of
// Cells and 2 in the offset table.
size_t announcedSongFileBytes(const uint8_t* header) {
    const size_t n = header[SongHeaderInstrumentCountAt];
    const size_t p = header[SongHeaderPatternCountAt];
    const size_t length = header[SongHeaderLengthAt];
    return SongFileHeaderBytes + PackedInstrumentBytes * n + length + (2 + PackedPatternBytes) * p;
}

}  // namespace vorbix
