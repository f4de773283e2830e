// The second form's extension (see song_codec.h and docs/song-file.md): the
// chunks written after the first form's end and read back from there. Used by
// song_codec.cpp only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "song/song.h"
#include "song/song_codec.h"

namespace vorbix {

// What an extension gave, checked and ready for the Song; a part whose chunk
// was missing or left out is marked absent.
struct SongExtensionParts {
    bool hasCellExtras = false;
    bool hasBlock[PatternCount] = {};
    uint8_t cellExtras[PatternCount][CellExtrasBlockBytes] = {};
    bool hasSequences = false;
    Sequence sequences[InstrumentCount][SequenceKindCount] = {};
    bool hasTexts = false;
    std::string texts[SongTextCount];
};

// True when Pattern `pattern` holds a Cell the first form cannot keep: a cut
// or release, or an effect digit without a first-form code.
bool patternNeedsCellExtras(int pattern);

// Appends the extension for the Song to `out`, whose first `at` bytes are the
// first form with `patternCount` Patterns stored; nothing when the Song needs
// none. Returns the new size.
size_t encodeSongExtension(uint8_t* out, size_t at, int patternCount);

// Reads the extension found in data[extensionAt..size) of a file whose first
// part (already checked) stores `patternCount` Patterns from `cellsAt` on.
// Every chunk left out adds its phrase to `skipped`.
void decodeSongExtension(const uint8_t* data, size_t size, size_t extensionAt, int patternCount,
                         size_t cellsAt, SongExtensionParts& parts,
                         std::vector<std::string>& skipped);

// Puts the parts into the Song, over the first form's Cells already there;
// absent parts clear theirs.
void applySongExtension(const SongExtensionParts& parts);

}  // namespace vorbix
