/*
 * Writes and reads the extension behind a song file's first part: extra Cell data, sequences and
 * texts, each in a chunk of its own. encodeSongExtension takes its data from gSong and writes just
 * the chunks that are needed. Loading has two steps: decodeSongExtension checks the chunks and
 * gathers them in a SongExtensionParts without touching gSong, then applySongExtension moves the
 * result into gSong once the Cells of the first part are unpacked. A chunk reader returns an empty
 * string on success or a phrase saying why the chunk is left out. Offsets within chunks count from
 * the file's first byte, so both directions work with whole-file positions.
 */
#include "song/song_extension.h"

#include <cstring>
#include <string>

namespace vorbix {

namespace {

// In the order the file stores them; SongTextNames and the texts in SongExtensionParts are indexed
// the same way.
std::string* const SongTexts[SongTextCount] = {&gSong.title, &gSong.author, &gSong.copyright};
const char* const SongTextNames[SongTextCount] = {"title", "author", "copyright"};
const char* const SequenceKindNames[SequenceKindCount] = {"volume", "arpeggio", "pitch", "duty"};

// Sends the digit to its code and back: 1 becomes code 4 and returns as 1, while 4 becomes code 0
// and returns as 0, so it needs the extension. Digit 0 survives as 0.
bool effectHasFirstFormCode(uint8_t effect) {
    return EffectFromCodeTable[EffectCodeTable[effect & 15]] == (effect & 15);
}

uint8_t cellKind(const Cell& cell) {
    return cell.note == NoteCut       ? CellKindCut
           : cell.note == NoteRelease ? CellKindRelease
                                      : CellKindNote;
}

// Stores the low 16 bits, low byte first; word() is its inverse.
void putWord(uint8_t* at, size_t value) {
    at[0] = static_cast<uint8_t>(value & 0xFF);
    at[1] = static_cast<uint8_t>((value >> 8) & 0xFF);
}

size_t word(const uint8_t* at) { return at[0] | static_cast<size_t>(at[1]) << 8; }

// The longest start of `text` of at most `limit` bytes that ends between two
// UTF-8 characters.
size_t utf8Prefix(const std::string& text, size_t limit) {
    if (text.size() <= limit) {
        return text.size();
    }
    // text[cut] is the first byte dropped. If it continues a character, the cut moves back to that
    // character's lead byte: with limit 255 and a two-byte character at bytes 254 and 255, the
    // result is 254.
    size_t cut = limit;
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return cut;
}

// The index of the first byte of `text` that is not well-formed UTF-8 or is a
// control character; text.size() when there is none.
size_t firstBadTextByte(const uint8_t* text, size_t size) {
    size_t i = 0;
    while (i < size) {
        const uint8_t lead = text[i];
        // Control characters are refused, the tab and the line feed among them.
        if (lead < 0x20 || lead == 0x7F) {
            return i;
        }
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t extra;
        uint32_t least;
        // The lead byte tells how many bytes follow and the smallest code that needs this length.
        // 0x80 to 0xC1 and everything above 0xF4 cannot start a character and fall through to the
        // last branch.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1;
            least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2;
            least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3;
            least = 0x10000;
        } else {
            return i;
        }
        // The character takes extra + 1 bytes, so at least that many must be left before the loop
        // below reads them.
        if (size - i <= extra) {
            return i;
        }
        // The shifted mask leaves 5, 4 or 3 bits of the lead byte for 1, 2 or 3 following bytes.
        // C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t code = lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            if ((text[i + k] & 0xC0) != 0x80) {
                return i;
            }
            code = code << 6 | (text[i + k] & 0x3F);
        }
        // Refuses codes written longer than necessary (E0 80 80 yields 0, below 0x800), codes past
        // Unicode's end (F4 90 80 80 yields 0x110000) and the surrogates.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return i;
        }
        i += extra + 1;
    }
    return size;
}

bool sequencesPresent() {
    for (const auto& kinds : gSong.sequences) {
        for (const Sequence& sequence : kinds) {
            if (sequence.length != 0) {
                return true;
            }
        }
    }
    return false;
}

bool textsPresent() {
    for (const std::string* text : SongTexts) {
        if (!text->empty()) {
            return true;
        }
    }
    return false;
}

// Each chunk writer starts at `at` with the chunk's header and returns the
// end of its data.
size_t beginChunk(uint8_t* out, size_t at, const char* id) {
    // The length bytes at offset 4 stay unwritten until endChunk, since the size of the data is
    // not known yet.
    std::memcpy(out + at, id, 4);
    return at + SongChunkHeaderBytes;
}

void endChunk(uint8_t* out, size_t chunkAt, size_t end) {
    // The length leaves out the six header bytes. It fits 16 bits even for the largest chunk, the
    // sequences: 248 + 124 x 256 = 31992.
    putWord(out + chunkAt + 4, end - chunkAt - SongChunkHeaderBytes);
}

size_t writeCellExtras(uint8_t* out, size_t at, int patternCount) {
    const size_t chunkAt = at;
    const size_t table = beginChunk(out, at, CellExtrasChunkId);
    // The blocks start behind the table, whose entries are filled in as each Pattern is reached.
    at = table + 2 * static_cast<size_t>(patternCount);
    for (int k = 0; k < patternCount; ++k) {
        if (!patternNeedsCellExtras(k)) {
            // 0 can stand for no block because byte 0 of the file belongs to the header.
            putWord(out + table + 2 * k, 0);
            continue;
        }
        putWord(out + table + 2 * k, at);
        for (int row = 0; row < PatternRowCount; ++row) {
            for (int channel = 0; channel < ChannelCount; ++channel) {
                const Cell& cell = cellAt(k, row, channel);
                // A cut with effect 4 becomes 0x10 | 0x04 = 0x14. Each Cell of the block is
                // written, including those the first part already holds fully.
                out[at++] = static_cast<uint8_t>((cell.effect & CellExtraEffectMask) |
                                                 cellKind(cell) << CellExtraKindShift);
            }
        }
    }
    endChunk(out, chunkAt, at);
    return at;
}

size_t writeSequences(uint8_t* out, size_t at) {
    const size_t chunkAt = at;
    const size_t table = beginChunk(out, at, SequencesChunkId);
    at = table + 2 * static_cast<size_t>(SequenceTableEntries);
    for (int n = 0; n < InstrumentCount; ++n) {
        for (int kind = 0; kind < SequenceKindCount; ++kind) {
            const Sequence& sequence = gSong.sequences[n][kind];
            const size_t entry = table + 2 * static_cast<size_t>(n * SequenceKindCount + kind);
            // The length byte could hold up to 255, but `steps` has 252 elements; the limit keeps
            // the copy below within the array.
            const int length =
                sequence.length > SequenceMaxSteps ? SequenceMaxSteps : sequence.length;
            if (length == 0) {
                putWord(out + entry, 0);
                continue;
            }
            putWord(out + entry, at);
            // Points past the end mean none: what a reader would take them as.
            const auto point = [length](uint8_t index) {
                // SequenceNoPoint is 255 and the length at most 252, so a point that is absent
                // comes out unchanged through the same comparison.
                return index < length ? index : SequenceNoPoint;
            };
            const bool arpeggio = kind == SequenceArpeggio;
            out[at++] = static_cast<uint8_t>(length);
            out[at++] = point(sequence.loop);
            out[at++] = point(sequence.release);
            // readSequences refuses the whole chunk for an unknown mode, so such a mode is written
            // as 0.
            out[at++] = arpeggio && sequence.mode <= ArpeggioRelative ? sequence.mode : 0;
            std::memcpy(out + at, sequence.steps, static_cast<size_t>(length));
            at += static_cast<size_t>(length);
        }
    }
    endChunk(out, chunkAt, at);
    return at;
}

size_t writeTexts(uint8_t* out, size_t at) {
    const size_t chunkAt = at;
    at = beginChunk(out, at, TextsChunkId);
    for (const std::string* text : SongTexts) {
        // The limit of 255 makes the length fit its single byte, and a longer text is cut between
        // characters so that readTexts accepts it.
        const size_t length = utf8Prefix(*text, SongTextMaxBytes);
        out[at++] = static_cast<uint8_t>(length);
        std::memcpy(out + at, text->data(), length);
        at += length;
    }
    endChunk(out, chunkAt, at);
    return at;
}

// One chunk's data as found in the file: [begin, end) from the file's first
// byte, since the offsets inside count from there.
struct ChunkData {
    const uint8_t* file;
    size_t begin, end;
};

// Checks the chunk against the packed Cells of the first part, not against gSong, which still
// holds the previous song at this point. On failure, blocks of earlier Patterns may already be
// marked in `parts`; the caller clears those marks.
std::string readCellExtras(const ChunkData& chunk, int patternCount, size_t cellsAt,
                           SongExtensionParts& parts) {
    const size_t tableBytes = 2 * static_cast<size_t>(patternCount);
    if (chunk.end - chunk.begin < tableBytes) {
        return "its " + std::to_string(chunk.end - chunk.begin) + " bytes hold no table of " +
               std::to_string(patternCount) + " patterns";
    }
    for (int k = 0; k < patternCount; ++k) {
        const size_t block = word(chunk.file + chunk.begin + 2 * k);
        if (block == 0) {
            continue;
        }
        // A block must lie wholly behind the table and end within the chunk; this comes before any
        // of its bytes is read.
        if (block < chunk.begin + tableBytes || block + CellExtrasBlockBytes > chunk.end) {
            return "pattern " + std::to_string(k) + "'s block at byte " + std::to_string(block) +
                   " lies outside the chunk";
        }
        for (int i = 0; i < CellExtrasBlockBytes; ++i) {
            const uint8_t extra = chunk.file[block + i];
            const uint8_t kind = (extra & CellExtraKindMask) >> CellExtraKindShift;
            const uint8_t effect = extra & CellExtraEffectMask;
            // Byte i of a block belongs to row i / 4, channel i % 4, and a packed Cell takes three
            // bytes. For Pattern 1 and i = 5 that is 768 + 15 = 783 bytes past cellsAt: row 1,
            // second channel.
            const uint8_t* packed =
                chunk.file + cellsAt +
                static_cast<size_t>(PackedPatternBytes * k + PackedCellBytes * i);
            const std::string where = "pattern " + std::to_string(k) + " row " +
                                      std::to_string(i / ChannelCount) + " channel " +
                                      std::to_string(i % ChannelCount + 1);
            // Bits 7..6 must be zero, and of the four values the kind bits can take, 3 has no
            // meaning.
            if ((extra & ~(CellExtraEffectMask | CellExtraKindMask)) != 0 ||
                kind > CellKindRelease) {
                return where + " holds the unknown value " + std::to_string(extra);
            }
            // packCell stores a cut or release as note 0, so a pitch in the first part contradicts
            // the extra byte.
            if (kind != CellKindNote && packed[0] != 0) {
                return where + " holds a cut or release over a note";
            }
            // The first part must hold the code that packCell gives this digit. Effect 4 has no
            // code, so code 0 is expected there; effect C expects code 1.
            if (EffectCodeTable[effect] != packed[1] >> 5) {
                return where + "'s effect " + std::string(1, "0123456789ABCDEF"[effect]) +
                       " is not the one its first part holds";
            }
        }
        parts.hasBlock[k] = true;
        std::memcpy(parts.cellExtras[k], chunk.file + block, CellExtrasBlockBytes);
    }
    parts.hasCellExtras = true;
    return {};
}

std::string readSequences(const ChunkData& chunk, SongExtensionParts& parts) {
    const size_t tableBytes = 2 * static_cast<size_t>(SequenceTableEntries);
    if (chunk.end - chunk.begin < tableBytes) {
        return "its " + std::to_string(chunk.end - chunk.begin) + " bytes hold no table of " +
               std::to_string(SequenceTableEntries) + " sequences";
    }
    for (int n = 0; n < InstrumentCount; ++n) {
        for (int kind = 0; kind < SequenceKindCount; ++kind) {
            const size_t at = word(chunk.file + chunk.begin +
                                   2 * static_cast<size_t>(n * SequenceKindCount + kind));
            if (at == 0) {
                continue;
            }
            const std::string which = "instrument " + std::to_string(n + 1) + "'s " +
                                      SequenceKindNames[kind] + " sequence";
            // Tests just the four header bytes, as the number of steps is known only after
            // record[0] is read; the full record is tested below.
            if (at < chunk.begin + tableBytes || at + SequenceRecordHeaderBytes > chunk.end) {
                return which + " at byte " + std::to_string(at) + " lies outside the chunk";
            }
            const uint8_t* record = chunk.file + at;
            const int length = record[0];
            const uint8_t loop = record[1], release = record[2], mode = record[3];
            if (length < 1 || length > SequenceMaxSteps) {
                return which + " has " + std::to_string(length) + " steps, not 1 to " +
                       std::to_string(SequenceMaxSteps);
            }
            if (at + SequenceRecordHeaderBytes + static_cast<size_t>(length) > chunk.end) {
                return which + " runs past the chunk's end";
            }
            // The point is an index, so for length 4 the values 0..3 are accepted, besides
            // SequenceNoPoint.
            if (loop != SequenceNoPoint && loop >= length) {
                return which + " loops to step " + std::to_string(loop) + " of " +
                       std::to_string(length);
            }
            if (release != SequenceNoPoint && release >= length) {
                return which + " releases at step " + std::to_string(release) + " of " +
                       std::to_string(length);
            }
            // An arpeggio may have modes 0..2; the other kinds must have 0.
            if (mode > (kind == SequenceArpeggio ? ArpeggioRelative : 0)) {
                return which + " has the unknown mode " + std::to_string(mode);
            }
            // Filled before the steps are checked, so a failure here or in a later record leaves
            // partial data, which the caller wipes.
            Sequence& sequence = parts.sequences[n][kind];
            sequence.length = static_cast<uint8_t>(length);
            sequence.loop = loop;
            sequence.release = release;
            sequence.mode = mode;
            std::memcpy(sequence.steps, record + SequenceRecordHeaderBytes,
                        static_cast<size_t>(length));
            // The steps are checked in their copy because the range applies to signed values: the
            // byte 0xFF is -1, valid for a pitch but not for a volume.
            for (int i = 0; i < length; ++i) {
                if (!sequenceStepFits(kind, mode, sequence.steps[i])) {
                    return which + "'s step " + std::to_string(i) + " is " +
                           std::to_string(sequence.steps[i]) + ", out of its range";
                }
            }
        }
    }
    parts.hasSequences = true;
    return {};
}

// A TEXT chunk's texts are taken when all three are whole and well formed;
// bytes after them (a later version's texts) are noted in `extra`.
std::string readTexts(const ChunkData& chunk, SongExtensionParts& parts, std::string& extra) {
    size_t at = chunk.begin;
    // Collected locally, so that a fault in the third text leaves `parts` untouched and the caller
    // has nothing to clean up.
    std::string texts[SongTextCount];
    for (int t = 0; t < SongTextCount; ++t) {
        // The first test guards the read of the length byte in the second. An empty text still
        // takes that one byte.
        if (at >= chunk.end || at + 1 + chunk.file[at] > chunk.end) {
            return std::string("its ") + SongTextNames[t] + " runs past the chunk's end";
        }
        const size_t length = chunk.file[at];
        const uint8_t* text = chunk.file + at + 1;
        const size_t bad = firstBadTextByte(text, length);
        if (bad != length) {
            return std::string("its ") + SongTextNames[t] + " is not UTF-8 text at its byte " +
                   std::to_string(bad);
        }
        texts[t].assign(reinterpret_cast<const char*>(text), length);
        at += 1 + length;
    }
    // Surplus bytes are no failure: the texts are still taken, and the remark goes through `extra`
    // instead of the return value.
    if (at != chunk.end) {
        extra = "TEXT: " + std::to_string(chunk.end - at) + " bytes after its texts not read";
    }
    for (int t = 0; t < SongTextCount; ++t) {
        parts.texts[t] = std::move(texts[t]);
    }
    parts.hasTexts = true;
    return {};
}

// The id as a musician can read it: letters and digits as they are, any other
// byte as ?.
std::string chunkName(const uint8_t* id) {
    std::string name;
    for (int i = 0; i < 4; ++i) {
        // Printable ASCII from 0x21 to 0x7E is kept, so punctuation stays as it is and a space
        // becomes ?.
        name += id[i] >= 0x21 && id[i] <= 0x7E ? static_cast<char>(id[i]) : '?';
    }
    return name;
}

}  // namespace

// One Cell is enough: a cut, a release, or an effect digit that would not come back from its 3-bit
// code.
bool patternNeedsCellExtras(int pattern) {
    for (int row = 0; row < PatternRowCount; ++row) {
        for (int channel = 0; channel < ChannelCount; ++channel) {
            const Cell& cell = cellAt(pattern, row, channel);
            if (cellKind(cell) != CellKindNote || !effectHasFirstFormCode(cell.effect)) {
                return true;
            }
        }
    }
    return false;
}

// Returns the end of the file's data, which is `at` unchanged when there is nothing to add;
// encodeSong then yields the plain first form. Only the first `patternCount` Patterns are
// considered.
size_t encodeSongExtension(uint8_t* out, size_t at, int patternCount) {
    bool cells = false;
    for (int k = 0; k < patternCount && !cells; ++k) {
        cells = patternNeedsCellExtras(k);
    }
    const bool sequences = sequencesPresent();
    const bool texts = textsPresent();
    if (!cells && !sequences && !texts) {
        return at;
    }
    std::memcpy(out + at, SongExtensionMagic, sizeof SongExtensionMagic);
    out[at + 4] = SongExtensionVersion;
    at += SongExtensionHeaderBytes;
    if (cells) {
        at = writeCellExtras(out, at, patternCount);
    }
    if (sequences) {
        at = writeSequences(out, at);
    }
    if (texts) {
        at = writeTexts(out, at);
    }
    return at;
}

void decodeSongExtension(const uint8_t* data, size_t size, size_t extensionAt, int patternCount,
                         size_t cellsAt, SongExtensionParts& parts,
                         std::vector<std::string>& skipped) {
    // Requires extensionAt to be at most `size`, as the unsigned difference would wrap otherwise;
    // decodeSong calls this only when bytes follow the announced end.
    if (size - extensionAt < sizeof SongExtensionMagic ||
        std::memcmp(data + extensionAt, SongExtensionMagic, sizeof SongExtensionMagic) != 0) {
        return;  // bytes after the song, not an extension: as the first form has it
    }
    if (size - extensionAt < SongExtensionHeaderBytes) {
        skipped.push_back("the extension ends within its header");
        return;
    }
    const uint8_t version = data[extensionAt + 4];
    if (version != SongExtensionVersion) {
        skipped.push_back("the extension's version " + std::to_string(version) +
                          " is unknown: its parts are left out");
        return;
    }
    // Indexed like `ids` below: 0 Cell extras, 1 sequences, 2 texts. The chunks may come in any
    // order.
    bool seen[3] = {};
    size_t at = extensionAt + SongExtensionHeaderBytes;
    while (at < size) {
        if (size - at < SongChunkHeaderBytes) {
            skipped.push_back("the extension ends within a chunk header at byte " +
                              std::to_string(at));
            return;
        }
        const uint8_t* id = data + at;
        const size_t length = word(data + at + 4);
        const std::string name = chunkName(id);
        const ChunkData chunk{data, at + SongChunkHeaderBytes, at + SongChunkHeaderBytes + length};
        // With a length reaching past the file there is no telling where the next chunk starts, so
        // reading stops; chunks already accepted stay in `parts`.
        if (chunk.end > size) {
            skipped.push_back(name + " left out: it announces " + std::to_string(length) +
                              " bytes, " + std::to_string(size - chunk.begin) +
                              " are there; nothing after it is read");
            return;
        }
        // Moving on before the chunk is examined lets each `continue` below go to the next one.
        // The loop must end, since a chunk advances by at least its six header bytes.
        at = chunk.end;
        int known = -1;
        for (int i = 0; i < 3; ++i) {
            const char* ids[3] = {CellExtrasChunkId, SequencesChunkId, TextsChunkId};
            if (std::memcmp(id, ids[i], 4) == 0) {
                known = i;
            }
        }
        if (known < 0) {
            skipped.push_back("the unknown part " + name + " left out");
            continue;
        }
        if (seen[known]) {
            skipped.push_back("a second " + name + " left out");
            continue;
        }
        // Set before reading, so the first chunk of a kind decides: if it is damaged, a good
        // second one is still left out.
        seen[known] = true;
        std::string why, extra;
        if (known == 0) {
            why = readCellExtras(chunk, patternCount, cellsAt, parts);
            if (!why.empty()) {
                parts.hasCellExtras = false;
                // applySongExtension looks at hasBlock, so clearing it discards the Patterns read
                // before the fault without wiping their bytes.
                std::memset(parts.hasBlock, 0, sizeof parts.hasBlock);
            }
        } else if (known == 1) {
            why = readSequences(chunk, parts);
            if (!why.empty()) {
                // The sequences are copied into gSong whatever the flags say, hence the array
                // itself must be emptied.
                std::memset(parts.sequences, 0, sizeof parts.sequences);
            }
        } else {
            why = readTexts(chunk, parts, extra);
        }
        if (!why.empty()) {
            skipped.push_back(name + " left out: " + why);
        }
        if (!extra.empty()) {
            skipped.push_back(extra);
        }
    }
}

// Expects the first part's Cells to be in gSong already. Patterns without a block keep them as
// unpacked, whereas sequences and texts are replaced in every case.
void applySongExtension(const SongExtensionParts& parts) {
    for (int k = 0; k < PatternCount; ++k) {
        if (!parts.hasBlock[k]) {
            continue;
        }
        for (int i = 0; i < CellExtrasBlockBytes; ++i) {
            Cell& cell = cellAt(k, i / ChannelCount, i % ChannelCount);
            const uint8_t extra = parts.cellExtras[k][i];
            // Puts back digits the first part could hold only as 0; for digits with a code it
            // repeats the same value, which readCellExtras has checked.
            cell.effect = extra & CellExtraEffectMask;
            switch ((extra & CellExtraKindMask) >> CellExtraKindShift) {
                case CellKindCut:
                    cell.note = NoteCut;
                    cell.octave = 0;
                    break;
                case CellKindRelease:
                    cell.note = NoteRelease;
                    cell.octave = 0;
                    break;
                // A plain note keeps the pitch that unpackCell gave it.
                default:
                    break;
            }
        }
    }
    // Copied even when the file brought no sequences: the empty ones then remove those of the
    // previous song.
    std::memcpy(gSong.sequences, parts.sequences, sizeof gSong.sequences);
    // Without an accepted TEXT chunk all three texts become empty, so no old title stays with a
    // new song.
    for (int t = 0; t < SongTextCount; ++t) {
        *SongTexts[t] = parts.hasTexts ? parts.texts[t] : std::string();
    }
}

}  // namespace vorbix
