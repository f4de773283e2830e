// The song file's format: the program's own compact binary form of a whole
// Song, turned into bytes and back. No files here: see song/song_io.h.
// docs/song-file.md gives both forms byte for byte.
//
// First form, all numbers little-endian (N instruments, L song length, P
// patterns):
//   0            8        header: "VBX", 0x10, speed, N, P, L
//   8            3N       PackedInstruments 1..N
//   8+3N         L        OrderList entries 0..L-1
//   8+3N+L       2P       offset from the file start of each Pattern's data
//   8+3N+L+2P    768P     Patterns 0..P-1: 64 rows x 4 channels x 3 bytes
// Second form: the same bytes, then at E = 8+3N+L+770P an extension ("VBXE",
// version 1, then chunks: 4-byte id, u16 length, data) holding what the first
// form cannot: cell extras (CELX), sequences (SEQS), texts (TEXT). A song that
// needs none of them is written in the first form.
// The player inside the cartridge image reads these same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "song/song.h"

namespace vorbix {

constexpr int SongFileHeaderBytes = 8;
// Where the header keeps the version, the speed and the three counts.
constexpr int SongHeaderVersionAt = 3;
constexpr int SongHeaderSpeedAt = 4;
constexpr int SongHeaderInstrumentCountAt = 5;
constexpr int SongHeaderPatternCountAt = 6;
constexpr int SongHeaderLengthAt = 7;
constexpr int PackedInstrumentBytes = 3;
constexpr int PackedCellBytes = 3;
constexpr int PackedPatternBytes = PackedCellBytes * PatternRowCount * ChannelCount;
constexpr int SongFirstFormLargestBytes = 24868;  // N 31, L 127, P 32
constexpr uint8_t SongFileVersion = 0x10;
constexpr char SongFileMagic[3] = {'V', 'B', 'X'};

// The extension of the second form, at the first form's announced end.
constexpr char SongExtensionMagic[4] = {'V', 'B', 'X', 'E'};
constexpr uint8_t SongExtensionVersion = 1;
constexpr int SongExtensionHeaderBytes = 5;  // magic, version
constexpr int SongChunkHeaderBytes = 6;      // id, u16 length of the data
constexpr int SongChunkLargestBytes = 0xFFFF;
constexpr char CellExtrasChunkId[4] = {'C', 'E', 'L', 'X'};
constexpr char SequencesChunkId[4] = {'S', 'E', 'Q', 'S'};
constexpr char TextsChunkId[4] = {'T', 'E', 'X', 'T'};

// CELX: P u16 offsets (from the file's first byte; 0 for no block), then
// 256-byte blocks, one byte per Cell (r, c) at 4r + c: the effect digit in
// bits 3..0, the note kind in bits 5..4, bits 7..6 zero.
constexpr int CellExtrasBlockBytes = PatternRowCount * ChannelCount;
constexpr uint8_t CellExtraEffectMask = 0x0F;
constexpr int CellExtraKindShift = 4;
constexpr uint8_t CellExtraKindMask = 0x30;
constexpr uint8_t CellKindNote = 0;  // the note as the first form holds it
constexpr uint8_t CellKindCut = 1;
constexpr uint8_t CellKindRelease = 2;

// SEQS: 31 x 4 u16 offsets (instrument 1..31, kinds in SequenceKind order;
// from the file's first byte, 0 for none), then records: length 1..252,
// loop, release (an index or SequenceNoPoint), mode, `length` signed steps.
constexpr int SequenceTableEntries = InstrumentCount * SequenceKindCount;
constexpr int SequenceRecordHeaderBytes = 4;

// TEXT: title, author, copyright, each a length byte and that many bytes.
constexpr int SongTextCount = 3;

// The largest second-form file: the largest first form with every chunk at
// its largest. Every offset in it is below 65536.
constexpr int SongExtensionLargestBytes =
    SongExtensionHeaderBytes +
    (SongChunkHeaderBytes + 2 * PatternCount + CellExtrasBlockBytes * PatternCount) +
    (SongChunkHeaderBytes + 2 * SequenceTableEntries +
     (SequenceRecordHeaderBytes + SequenceMaxSteps) * SequenceTableEntries) +
    (SongChunkHeaderBytes + SongTextCount * (1 + static_cast<int>(SongTextMaxBytes)));
constexpr int SongFileLargestBytes = SongFirstFormLargestBytes + SongExtensionLargestBytes;
static_assert(SongFileLargestBytes == 65907, "the largest song file, as docs/song-file.md has it");

// Effect digit -> 3-bit code stored in a PackedCell; digits without a code
// are stored as 0, no effect.
constexpr uint8_t EffectCodeTable[16] = {0, 4, 5, 6, 0, 0, 0, 7, 0, 0, 0, 0, 1, 3, 0, 2};
// Code -> effect digit read back.
constexpr uint8_t EffectFromCodeTable[8] = {0, 0xC, 0xF, 0xD, 1, 2, 3, 7};

// The three bytes a Cell is stored as: pitch index (0 for no note), effect
// code and instrument, parameter.
void packCell(const Cell& cell, uint8_t* out);

// The exact bytes saveSong writes for the Song as it is now (at most
// SongFileLargestBytes): the first form, followed by the extension only when
// the Song holds something the first form cannot keep. Returns the size
// written to `out`.
size_t encodeSong(uint8_t* out);
// The same bytes as a vector.
std::vector<uint8_t> encodeSong();
// True when the Song holds something only the second form keeps.
bool songNeedsExtension();
// Why `size` bytes are not a song file the Song can take, as a phrase ("its
// song length is 0, not 1 to 127"); empty when they are. Only the first part
// is looked at (an extension never refuses a file). The magic and the version
// are not looked at: the editor loads whatever the header says.
std::string checkSongFile(const uint8_t* data, size_t size);
// Checks `size` bytes as a song file and, only if its first part is
// acceptable, puts them into the Song. False (Song unchanged) when the data
// ends before its header's announced end or breaks the Song's limits. An
// extension after the announced end is read chunk by chunk: a chunk that is
// damaged or unknown is left out and `skipped` gets one phrase for it ("CELX
// left out: pattern 2's block lies outside the chunk"); the Song's new parts
// that no chunk gave are cleared. Bytes there that do not start as an
// extension are no part of the song.
bool decodeSong(const uint8_t* data, size_t size, std::vector<std::string>& skipped);
bool decodeSong(const uint8_t* data, size_t size);

// The bytes the editor plays and exports for the song file `data`: its first
// part as it is, then the extension the Song it gives would be saved with, so
// that a part the editor leaves out, or bytes that are no extension, never
// reach the player. The Song then holds that song (decodeSong, `skipped` as
// there). Empty, the Song unchanged, when the file is refused.
std::vector<uint8_t> songFileAsLoaded(const uint8_t* data, size_t size,
                                      std::vector<std::string>& skipped);

// The size the 8-byte `header` announces for the whole file: header,
// Instruments, OrderList, offset table and Patterns.
size_t announcedSongFileBytes(const uint8_t* header);

}  // namespace vorbix
