// The song file's second form: what only the extension keeps comes back
// whole, a reader of the first form gets the song less its new parts, and a
// damaged or unknown chunk is left out with a reason while the rest loads.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "core/process_state.h"
#include "edit/editor_state.h"
#include "fixtures/song_test_support.h"
#include "song/song_codec.h"
#include "song/song_io.h"

namespace vorbix {
namespace {

using testing::Bytes;
using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

// Fills the steps as a straight line from first: makeSequence(4, 1, 3, 0, 15, -1) gives 15 14 13
// 12, looping at step 1 and releasing at step 3. Nothing is checked, so callers must keep each
// step within int8_t. Steps past length stay 0.
Sequence makeSequence(int length, int loop, int release, int mode, int first, int step) {
    Sequence sequence = {};
    sequence.length = static_cast<uint8_t>(length);
    sequence.loop = static_cast<uint8_t>(loop);
    sequence.release = static_cast<uint8_t>(release);
    sequence.mode = static_cast<uint8_t>(mode);
    for (int i = 0; i < length; ++i) {
        sequence.steps[i] = static_cast<int8_t>(first + i * step);
    }
    return sequence;
}

// `count` bytes of UTF-8: two-byte letters, an ASCII letter where one is odd.
std::string utf8Text(size_t count) {
    std::string text;
    // Adding a pair only while two bytes still fit keeps a letter from being split at the limit.
    // For 255 bytes that makes 127 pairs and then the single x.
    while (text.size() + 2 <= count) {
        text += "\xC3\xA9";  // e acute
    }
    if (text.size() < count) {
        text += 'x';
    }
    return text;
}

void setEveryDigitCutAndRelease() {
    // Rows 0 to 15 hold one effect digit each, so the digit equals the row. The notes stay within
    // 1..12.
    for (int digit = 0; digit < 16; ++digit) {
        cellAt(0, digit, 0) =
            Cell{static_cast<uint8_t>(1 + digit % 12), 3, 0, 5, static_cast<uint8_t>(digit), 0xA,
                 static_cast<uint8_t>(digit)};
    }
    cellAt(0, 20, 1) = Cell{NoteCut, 0, 1, 2, 0, 0, 0};
    cellAt(0, 21, 2) = Cell{NoteRelease, 0, 0, 9, 0xE, 0xC, 1};
    // Pattern 2 is used and pattern 1 is not, so the chunk's table must cover three patterns while
    // only two of them have a block.
    cellAt(2, 63, 3) = Cell{NoteCut, 0, 0, 0, 4, 3, 7};
}

void setFourLongSequences(int instrument) {
    Sequence* kinds = gSong.sequences[instrument - 1];
    kinds[SequenceVolume] = makeSequence(SequenceMaxSteps, 10, 200, 0, 15, 0);
    // Index 251 is the last step. A value unlike the rest shows that the end of a full sequence is
    // not dropped.
    kinds[SequenceVolume].steps[251] = 0;
    kinds[SequenceArpeggio] =
        makeSequence(SequenceMaxSteps, 0, SequenceNoPoint, ArpeggioRelative, -64, 0);
    kinds[SequenceArpeggio].steps[100] = 63;
    // The steps climb from -128 to 123, so signed bytes are tried over nearly their whole range.
    kinds[SequencePitch] = makeSequence(SequenceMaxSteps, SequenceNoPoint, 5, 0, -128, 1);
    kinds[SequenceDuty] = makeSequence(SequenceMaxSteps, 251, 251, 0, 3, 0);
}

void setLongTexts() {
    gSong.title = utf8Text(SongTextMaxBytes);
    // The note sign takes three bytes and the space one, so 4 + 251 reaches the 255-byte limit
    // exactly.
    gSong.author = "\xE2\x99\xAA " + utf8Text(SongTextMaxBytes - 4);
    gSong.copyright = std::string(SongTextMaxBytes, 'c');
}

// The largest Song there is: every count at its end and every part full.
void setLargestSong() {
    for (int n = 0; n < InstrumentCount; ++n) {
        gSong.instruments[n].volume = 1;
        setFourLongSequences(n + 1);
    }
    for (int p = 0; p < PatternCount; ++p) {
        // A release and the digit 5 have no place in the first form, so every pattern needs a
        // block of its own in the extension.
        cellAt(p, 0, 0) = Cell{NoteRelease, 0, 0, 0, 5, 0, 1};
    }
    gSong.songLength = MaxSongLength;
    setLongTexts();
}

// Every test gets a reset state and a scratch directory, and saves to the same path in it, so each
// save replaces the file before it.
class SongExtensionTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(resetProcessState()); }

    // Saves the current song and returns the file's bytes. It uses EXPECT because gtest's fatal
    // ASSERT macros cannot be used in a function that returns a value.
    Bytes saved() {
        EXPECT_TRUE(saveSong(path().c_str()));
        return readBytes(path());
    }
    std::string path() const { return dir.file("song.vbx"); }

    ScratchDir dir;
};

TEST_F(SongExtensionTest, EachNewPartIsSavedAndLoadedWhole) {
    struct Case {
        const char* name;
        std::function<void()> setUp;
        // Written out as sums: 5 bytes of extension header, 6 of chunk header, then the contents.
        // Cells take 2 bytes per pattern in the table and 256 per block. Sequences take a 248-byte
        // table and 4 + 252 bytes for each full record. A text takes a length byte and its own
        // bytes, so a title of five letters and two empty texts make 6 + 1 + 1 = 8.
        size_t extensionBytes;  // what the parts cost after the first form
    };
    const std::vector<Case> cases = {
        {"every effect digit, a cut and a release", setEveryDigitCutAndRelease,
         5 + 6 + 2 * 3 + 256 * 2},
        {"four sequences of 252 steps on instrument 31", [] { setFourLongSequences(31); },
         5 + 6 + 248 + 4 * 256},
        {"three texts of 255 bytes", setLongTexts, 5 + 6 + 3 * 256},
        {"a short title only", [] { gSong.title = "Rondo"; }, 5 + 6 + 8},
        {"the largest song", setLargestSong, SongExtensionLargestBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The setups only add to the song, so without a reset one case would carry the parts of
        // those before it.
        ASSERT_TRUE(resetProgramState());
        c.setUp();
        const Bytes expected = songSnapshot();
        const Bytes bytes = saved();
        // The file's own header tells how long its first part is; whatever follows that is the
        // extension.
        EXPECT_EQ(bytes.size() - announcedSongFileBytes(bytes.data()), c.extensionBytes);
        EXPECT_TRUE(songNeedsExtension());

        // Clears the song before loading, so the comparison cannot succeed on what the setup left
        // in memory.
        ASSERT_TRUE(resetProgramState());
        std::string reason;
        std::vector<std::string> skipped;
        ASSERT_TRUE(loadSong(path().c_str(), reason, skipped)) << reason;
        // gtest evaluates the streamed text only when the expectation fails, so front() is not
        // called on an empty vector.
        EXPECT_TRUE(skipped.empty()) << skipped.front();
        EXPECT_TRUE(songSnapshot() == expected) << "the loaded Song differs from the saved one";
        EXPECT_EQ(saved(), bytes) << "saving the loaded song changed its bytes";
    }
    // The file left on disk is that of the last case, so the largest song must stay at the end of
    // the list.
    EXPECT_EQ(readBytes(path()).size(), static_cast<size_t>(SongFileLargestBytes));
}

TEST_F(SongExtensionTest, TheFirstFormsReaderGetsTheSongLessItsNewParts) {
    setEveryDigitCutAndRelease();
    setFourLongSequences(2);
    gSong.title = "Title";
    gSong.instruments[1].volume = 4;
    const Bytes bytes = saved();
    // The length at which the first form's reader stops. The assertion below makes sure there is
    // an extension after it to ignore.
    const size_t firstPart = announcedSongFileBytes(bytes.data());
    ASSERT_LT(firstPart, bytes.size());

    // The song as the first form keeps it: digits without a code read as 0,
    // a cut or release as no note.
    for (int p = 0; p < PatternCount; ++p) {
        for (int row = 0; row < PatternRowCount; ++row) {
            for (int channel = 0; channel < ChannelCount; ++channel) {
                Cell& cell = cellAt(p, row, channel);
                // Going through the code and back gives 0 for a digit the first form cannot hold
                // and the same digit for the rest: 4 becomes 0, 3 stays 3.
                cell.effect = EffectFromCodeTable[EffectCodeTable[cell.effect]];
                if (!isPitchedNote(cell)) {
                    cell.note = 0;
                }
            }
        }
    }
    // An all-zero sequence is an empty one, so this removes every sequence in one go.
    std::memset(gSong.sequences, 0, sizeof gSong.sequences);
    gSong.title.clear();
    const Bytes expected = songSnapshot();

    ASSERT_TRUE(resetProgramState());
    // Only the first part's bytes are handed over, which stands in for a reader that knows nothing
    // of the extension.
    ASSERT_TRUE(decodeSong(bytes.data(), firstPart)) << "the first part alone is refused";
    EXPECT_TRUE(songSnapshot() == expected) << "the first part is not the song less its new parts";
}

TEST_F(SongExtensionTest, SongsTheFirstFormHoldsGetNoExtension) {
    // Digits with a code, instrument digits on empty notes, parameter digits
    // without an effect: all first-form matter.
    for (int digit : {0, 1, 2, 3, 7, 0xC, 0xD, 0xF}) {
        cellAt(1, digit, 2) = Cell{0, 0, 1, 3, static_cast<uint8_t>(digit), 4, 5};
    }
    gSong.sequences[4][SequenceDuty].loop = 3;  // length 0: no sequence
    const Bytes bytes = saved();
    // The question asked of the song and the bytes in the file must agree: no extension needed,
    // and nothing written after the first part.
    EXPECT_FALSE(songNeedsExtension());
    EXPECT_EQ(bytes.size(), announcedSongFileBytes(bytes.data()));
}

// Where each chunk of a saved file starts (its id), by id.
size_t chunkAt(const Bytes& bytes, const char* id) {
    size_t at = announcedSongFileBytes(bytes.data()) + SongExtensionHeaderBytes;
    // Walks from chunk to chunk by their lengths and stops when no whole chunk header is left.
    while (at + SongChunkHeaderBytes <= bytes.size()) {
        if (std::memcmp(&bytes[at], id, 4) == 0) {
            return at;
        }
        // A chunk header is a four-byte id and a two-byte length, low byte first. The length
        // counts the contents only, so the header is added to reach the next chunk.
        at += SongChunkHeaderBytes + (bytes[at + 4] | bytes[at + 5] << 8);
    }
    // Marks the test failed and still returns, as the function has to give a value; 0 is then no
    // real chunk position.
    ADD_FAILURE() << "no chunk " << id;
    return 0;
}

// Reads two bytes, low byte first, as the chunk lengths and the offset tables store them.
uint16_t wordAt(const Bytes& bytes, size_t at) {
    return static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
}

TEST_F(SongExtensionTest, ADamagedOrUnknownChunkIsLeftOutWithAReasonAndTheRestLoads) {
    // Pattern 0 with a cut at row 20 and digit 4 at row 4; instrument 2's
    // volume sequence; a title.
    setEveryDigitCutAndRelease();
    // Steps 15 14 13 12, loop at 1, release at 3. The cases below push each of these values just
    // past its limit, such as a loop to step 4 of 4.
    gSong.sequences[1][SequenceVolume] = makeSequence(4, 1, 3, 0, 15, -1);
    gSong.sequences[1][SequenceArpeggio] =
        makeSequence(2, SequenceNoPoint, 1, ArpeggioFixed, 40, 1);
    gSong.title = "Title";
    const Bytes base = saved();
    // cells and sequences point at the contents after the chunk header, but texts points at the
    // header itself, so offsets from texts include those 6 bytes.
    const size_t cells = chunkAt(base, CellExtrasChunkId) + SongChunkHeaderBytes;
    const size_t sequences = chunkAt(base, SequencesChunkId) + SongChunkHeaderBytes;
    const size_t texts = chunkAt(base, TextsChunkId);
    // The first word of the table is pattern 0's offset. Offsets count from the start of the file,
    // which is why the cases below can use them directly as indexes.
    const size_t block0 = wordAt(base, cells);
    // The table has one word per instrument and kind, four kinds to an instrument. Instrument 2's
    // volume is entry 4 and so lies 8 bytes in, the place the case with a record inside its table
    // overwrites.
    const size_t volume = wordAt(base, sequences + 2 * (1 * SequenceKindCount + SequenceVolume));
    const size_t arpeggio = wordAt(base, sequences + 2 * (1 * SequenceKindCount + 1));
    const size_t extension = announcedSongFileBytes(base.data());

    // One bit per part, so a case can name several: Cells | Texts says that only the sequences are
    // lost.
    enum Kept { Cells = 1, Sequences = 2, Texts = 4, All = 7 };
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        int kept;            // the parts that still load
        const char* reason;  // a piece of the phrase said, "" for none
    };
    // Writes a word low byte first, the reverse of wordAt. Offsets and lengths are both patched
    // with it.
    const auto setWord = [](Bytes& b, size_t at, size_t value) {
        b[at] = static_cast<uint8_t>(value);
        b[at + 1] = static_cast<uint8_t>(value >> 8);
    };
    // A cell block has one byte per cell, row by row over four channels: byte 9 is row 2, channel
    // 1, reported as channel 2 because the message counts channels from 1. A sequence record is
    // length, loop, release and mode, then the steps, so byte 4 is step 0. In TEXT the title's
    // length is at 6, its letters at 7 to 11 and the author's length at 12. Putting 0xC3 at 8
    // therefore breaks the title's second letter, since no continuation byte follows it.
    const std::vector<Case> cases = {
        {"as saved", [](Bytes&) {}, All, ""},
        {"a later extension version", [&](Bytes& b) { b[extension + 4] = 2; }, 0, "version 2"},
        {"the extension ends within its header", [&](Bytes& b) { b.resize(extension + 4); }, 0,
         "within its header"},
        {"bytes that are no extension", [&](Bytes& b) { b[extension + 3] = 'X'; }, 0, ""},
        {"CELX block offset past the chunk", [&](Bytes& b) { setWord(b, cells, sequences - 100); },
         Sequences | Texts, "pattern 0's block"},
        {"CELX block offset inside its table", [&](Bytes& b) { setWord(b, cells, cells); },
         Sequences | Texts, "lies outside"},
        {"CELX shorter than its table",
         [&](Bytes& b) {
             // Two bytes before the contents is the chunk's length. Setting it to 5 and cutting
             // the file there keeps chunk and file in step, so what fails is the table: three
             // patterns need 6 bytes. No later chunk is left to load.
             setWord(b, cells - 2, 5);
             b.resize(cells + 5);
         },
         0, "hold no table of 3 patterns"},
        {"CELX byte with bit 7 set", [&](Bytes& b) { b[block0 + 9] |= 0x80; }, Sequences | Texts,
         "row 2 channel 2 holds the unknown value"},
        {"CELX note kind 3", [&](Bytes& b) { b[block0] |= 0x30; }, Sequences | Texts,
         "unknown value"},
        {"CELX cut over a note", [&](Bytes& b) { b[block0 + 4] |= 0x10; }, Sequences | Texts,
         "cut or release over a note"},
        {"CELX digit not the first part's code", [&](Bytes& b) { b[block0 + 4] = 0x0F; },
         Sequences | Texts, "is not the one its first part holds"},
        {"SEQS record inside its table", [&](Bytes& b) { setWord(b, sequences + 8, sequences); },
         Cells | Texts, "instrument 2's volume sequence at byte"},
        {"SEQS length 0", [&](Bytes& b) { b[volume] = 0; }, Cells | Texts, "has 0 steps"},
        {"SEQS length 253", [&](Bytes& b) { b[volume] = 253; }, Cells | Texts, "253 steps"},
        {"SEQS record past the chunk's end", [&](Bytes& b) { b[arpeggio] = 200; }, Cells | Texts,
         "runs past"},
        {"SEQS loop past the steps", [&](Bytes& b) { b[volume + 1] = 4; }, Cells | Texts,
         "loops to step 4 of 4"},
        {"SEQS release past the steps", [&](Bytes& b) { b[volume + 2] = 9; }, Cells | Texts,
         "releases at step 9"},
        {"SEQS a mode on a volume sequence", [&](Bytes& b) { b[volume + 3] = 1; }, Cells | Texts,
         "unknown mode 1"},
        {"SEQS arpeggio mode 3", [&](Bytes& b) { b[arpeggio + 3] = 3; }, Cells | Texts,
         "unknown mode 3"},
        {"SEQS volume step 16", [&](Bytes& b) { b[volume + 4] = 16; }, Cells | Texts,
         "step 0 is 16"},
        {"SEQS fixed arpeggio step 0", [&](Bytes& b) { b[arpeggio + 5] = 0; }, Cells | Texts,
         "step 1 is 0"},
        {"TEXT title not UTF-8", [&](Bytes& b) { b[texts + 8] = 0xC3; }, Cells | Sequences,
         "title is not UTF-8"},
        {"TEXT title with a line break", [&](Bytes& b) { b[texts + 10] = '\n'; }, Cells | Sequences,
         "title is not UTF-8 text at its byte 3"},
        {"TEXT author longer than the chunk", [&](Bytes& b) { b[texts + 12] = 9; },
         Cells | Sequences, "author runs past"},
        {"TEXT with bytes after its texts",
         [&](Bytes& b) {
             b.insert(b.end(), {1, 2});
             // The length grows with the two added bytes, so the chunk still ends where the file
             // does and the surplus counts as part of TEXT.
             setWord(b, texts + 4, wordAt(b, texts + 4) + 2);
         },
         All, "2 bytes after its texts"},
        {"an unknown chunk before TEXT",
         [&](Bytes& b) {
             // An id, the length 3 low byte first, and three bytes of contents. The length is
             // right, so a reader can step over the chunk and still find TEXT after it.
             const Bytes dpcm = {'D', 'P', 'C', 'M', 3, 0, 9, 9, 9};
             b.insert(b.begin() + static_cast<long>(texts), dpcm.begin(), dpcm.end());
         },
         All, "the unknown part DPCM left out"},
        {"a second TEXT",
         [&](Bytes& b) {
             // Three zero lengths make a well-formed chunk of empty texts. The title must still be
             // the first chunk's, so the second may not overwrite it.
             const Bytes again = {'T', 'E', 'X', 'T', 3, 0, 0, 0, 0};
             b.insert(b.end(), again.begin(), again.end());
         },
         All, "a second TEXT"},
        {"TEXT announces more than the file holds", [&](Bytes& b) { setWord(b, texts + 4, 300); },
         Cells | Sequences, "announces 300 bytes"},
        {"the file ends within a chunk header", [&](Bytes& b) { b.resize(texts + 3); },
         Cells | Sequences, "within a chunk header"},
    };

    ASSERT_TRUE(resetProgramState());
    ASSERT_TRUE(decodeSong(base.data(), base.size()));
    const Bytes whole = songSnapshot();
    // Cut off where the extension starts, the same bytes give the song that must remain when no
    // part is kept. No reset comes between the two decodes, so this relies on decodeSong replacing
    // the whole song.
    ASSERT_TRUE(decodeSong(base.data(), extension));
    const Bytes firstPart = songSnapshot();

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case damages its own copy; base has to stay intact because the offsets above were
        // taken from it.
        Bytes bytes = base;
        c.change(bytes);
        writeBytes(path(), bytes);
        ASSERT_TRUE(resetProgramState());
        std::string reason;
        std::vector<std::string> skipped;
        // Damage in the extension must not refuse the file: loading succeeds, and the reasons are
        // returned in skipped.
        ASSERT_TRUE(loadSong(path().c_str(), reason, skipped)) << "the file was refused";
        std::string said;
        for (const std::string& phrase : skipped) {
            // Joins the phrases so that one search covers them all, and a failure prints
            // everything that was said.
            said += phrase + "|";
        }
        // No reason expected means that nothing may be reported. That holds for the intact file
        // and also for trailing bytes without the extension's mark, which are passed over in
        // silence although no part loads.
        if (c.reason[0] == '\0') {
            EXPECT_TRUE(skipped.empty()) << said;
        } else {
            EXPECT_NE(said.find(c.reason), std::string::npos) << said;
        }
        // One cell, sequence or title stands for each part. The cut and the digit 4 both exist
        // only in the extension, so without it they read as 0.
        EXPECT_EQ(cellAt(0, 20, 1).note, c.kept & Cells ? NoteCut : 0);
        EXPECT_EQ(cellAt(0, 4, 0).effect, c.kept & Cells ? 4 : 0);
        EXPECT_EQ(gSong.sequences[1][SequenceVolume].length, c.kept & Sequences ? 4 : 0);
        EXPECT_EQ(gSong.sequences[1][SequenceArpeggio].length, c.kept & Sequences ? 2 : 0);
        EXPECT_EQ(gSong.title, c.kept & Texts ? "Title" : "");
        // When everything or nothing is kept, the exact song is known and the whole snapshot is
        // compared; the mixed cases rely on the probes above.
        if (c.kept == All) {
            EXPECT_TRUE(songSnapshot() == whole);
        }
        if (c.kept == 0) {
            EXPECT_TRUE(songSnapshot() == firstPart);
        }
    }
}

// docs/song-file.md names the codec's constants and gives its sizes; both
// must be the code's.
TEST(SongFilePage, NamesTheCodesConstantsAndSizes) {
    // The macro must be a string literal, as it is joined to the path at compile time.
    const Bytes bytes = readBytes(VORBIX_SOURCE_DIR "/docs/song-file.md");
    const std::string page(bytes.begin(), bytes.end());
    // Stops here if the page has no text, instead of reporting every name below as not found.
    ASSERT_FALSE(page.empty());
    for (const char* name : {"SongFileMagic",
                             "SongFileVersion",
                             "SongFileHeaderBytes",
                             "PackedInstrumentBytes",
                             "PackedCellBytes",
                             "PackedPatternBytes",
                             "SongFirstFormLargestBytes",
                             "EffectCodeTable",
                             "EffectFromCodeTable",
                             "SongExtensionMagic",
                             "SongExtensionVersion",
                             "SongChunkHeaderBytes",
                             "SongFileLargestBytes",
                             "CellExtrasBlockBytes",
                             "CellExtraEffectMask",
                             "CellExtraKindMask",
                             "CellExtraKindShift",
                             "CellKindNote",
                             "CellKindCut",
                             "CellKindRelease",
                             "SequenceTableEntries",
                             "SequenceMaxSteps",
                             "SequenceNoPoint",
                             "ArpeggioMode",
                             "SongTextMaxBytes"}) {
        // Searching with the backticks included matches only the whole name, not one that is part
        // of a longer name.
        EXPECT_NE(page.find(std::string("`") + name + "`"), std::string::npos) << name;
    }
    // Writes a number as the page does, with a comma before the last three digits: 1234 becomes
    // 1,234 and 248 stays as it is. One comma is enough below a million.
    const auto grouped = [](int n) {
        const std::string digits = std::to_string(n);
        return digits.size() > 3
                   ? digits.substr(0, digits.size() - 3) + "," + digits.substr(digits.size() - 3)
                   : digits;
    };
    for (int bytes : {SongFirstFormLargestBytes, SongExtensionLargestBytes, SongFileLargestBytes}) {
        EXPECT_NE(page.find(grouped(bytes)), std::string::npos) << bytes;
    }
    // Fixes the two sizes as plain numbers, the same ones the byte sums of the save test use: one
    // byte for each of 64 rows by 4 channels, and two bytes for each of 124 table entries.
    EXPECT_EQ(CellExtrasBlockBytes, 256);
    EXPECT_EQ(SequenceTableEntries * 2, 248);
}

}  // namespace
}  // namespace vorbix
