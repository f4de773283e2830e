/*
 * Checks that the Song in the global gSong survives the trip to disk and back, and that unusable
 * files and destinations are refused without harming the Song or an earlier file. A typical test
 * sets cells, instruments or order entries directly in gSong, saves, and then compares the bytes
 * on disk or a snapshot of the Song taken after loading. Since gSong and gEditor outlive a single
 * test, each test begins with a reset, and one that reloads its own save must reset or overwrite
 * the Song first, or it would only see what it had put there. Refused inputs are mostly made by
 * altering the bytes of one small valid save. Other tests put the file system in the way with
 * pipes, links, missing rights and a size limit.
 */
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>

#include <chrono>
#include <functional>
#include <future>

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

// Instrument and parameter are split into two hexadecimal digits each: instrument 17 becomes 1 and
// 1, parameter 0x5A becomes 5 and 10. Note 0 is an empty cell, 1 is C# and 12 is C-. Nothing is
// checked here, so callers must pass values that fit.
Cell makeCell(int note, int octave, int instrument, int effect, int param) {
    // Brace initialisation refuses a silent narrowing from int, hence the casts. The values must
    // stay in the order of Cell's fields.
    return Cell{static_cast<uint8_t>(note),
                static_cast<uint8_t>(octave),
                static_cast<uint8_t>(instrument >> 4),
                static_cast<uint8_t>(instrument & 15),
                static_cast<uint8_t>(effect),
                static_cast<uint8_t>(param >> 4),
                static_cast<uint8_t>(param & 15)};
}

class SongFileTest : public ::testing::Test {
protected:
    // A fatal failure here keeps GoogleTest from running the test body, so no test works on a Song
    // left over from another.
    void SetUp() override { ASSERT_TRUE(resetProcessState()); }

    // Writes gSong as it stands over any earlier song.vbx and returns what is then on disk. The
    // save is checked with EXPECT_TRUE because the ASSERT macros return without a value and
    // compile only in void functions; the caller therefore carries on after a failed save.
    Bytes saved() {
        const std::string path = dir.file("song.vbx");
        EXPECT_TRUE(saveSong(path.c_str()));
        return readBytes(path);
    }

    // GoogleTest builds a new fixture object for each test, so each one gets a scratch folder of
    // its own.
    ScratchDir dir;
};

// --- The bytes of a saved file ----------------------------------------------

struct GoldenCase {
    const char* name;
    // Applied to a freshly reset program, so a case names only what differs from the Song at
    // start-up.
    std::function<void()> setUp;
    // Exact length of the file. It is compared before the slices below are cut, which keeps their
    // iterators inside the bytes.
    size_t size;
    std::vector<std::pair<size_t, Bytes>> expected;  // offset, bytes there
};

// Pins the layout: 8 header bytes (four of magic and version, then speed, instrument count,
// pattern count, song length), 3 bytes per instrument, one byte per order entry, a 2-byte offset
// per pattern, then 768 bytes per pattern. The counts reach only as far as the last instrument or
// pattern in use. A cell takes 3 bytes: pitch, effect code and instrument, parameter. C# in octave
// 2 is 2 * 12 + 1 = 0x19, and code 2 with instrument 1 is 2 << 5 | 1 = 0x41.
TEST_F(SongFileTest, SavedBytesMatchTheFormat) {
    // Offsets are low byte first and count from the start of the file. With one order entry and
    // six patterns the cells begin at 8 + 1 + 12 = 21, or 0x0015, and the next pattern at 21 + 768
    // = 0x0315. In the extension of the effect 4 case, 0x02 0x01 is the length 258, which is 2 +
    // 256, and 0x18 0x03 is 792, the position where the 256 bytes, one per cell, begin.
    const std::vector<GoldenCase> cases = {
        {"song at start-up", [] {}, 9, {{0, {'V', 'B', 'X', 0x10, 6, 0, 0, 1, 0}}}},
        {"one note C# octave 2, instrument 1, F06",
         [] { cellAt(0, 0, 0) = makeCell(1, 2, 1, 0xF, 0x06); },
         779,
         {{5, {0, 1, 1}}, {9, {0x0B, 0x00}}, {11, {0x19, 0x41, 0x06}}, {14, Bytes(765, 0)}}},
        {"only note in pattern 5 stores patterns 0..5",
         [] { cellAt(5, 63, 3) = makeCell(12, 0, 0, 0, 0); },
         8 + 1 + 12 + 768 * 6,
         {{6, {6}},
          {9, {0x15, 0x00, 0x15, 0x03, 0x15, 0x06, 0x15, 0x09, 0x15, 0x0C, 0x15, 0x0F}},
          {21, Bytes(768 * 6 - 3, 0)},
          {21 + 768 * 6 - 3, {12, 0, 0}}}},
        {"instrument and parameter digits alone store no pattern",
         [] {
             // Only a note or an effect makes a pattern count as used. These two cells have
             // neither, so their digits are lost on saving and the file stays at 9 bytes.
             cellAt(3, 10, 1) = makeCell(0, 4, 17, 0, 0);
             cellAt(4, 0, 0) = makeCell(0, 0, 0, 0, 0xAB);
         },
         9,
         {{5, {0, 0, 1}}}},
        {"only instrument 31 stores 31 instruments",
         [] { gSong.instruments[30].volume = 15; },
         8 + 93 + 1,
         {{5, {31, 0}}, {8, Bytes(90, 0)}, {98, {0x0F, 0x00, 0x00}}, {101, {0}}}},
        {"effect 4: code 0 with its parameter, the digit in the extension",
         [] { cellAt(0, 0, 0) = makeCell(0, 0, 0, 4, 0x12); },
         779 + 5 + 6 + 2 + 256,
         {{6, {1}},
          {11, {0x00, 0x00, 0x12}},
          {779, {'V', 'B', 'X', 'E', 1, 'C', 'E', 'L', 'X', 0x02, 0x01, 0x18, 0x03, 0x04}},
          {779 + 14, Bytes(255, 0)}}},
        {"pitch bounds: C- octave 7 is 96, C# octave 0 is 1",
         [] {
             // Pitch is octave * 12 + note, so 7 * 12 + 12 = 96 is the highest value and 1 the
             // lowest for a real note; 0 is left for an empty cell.
             cellAt(0, 0, 0) = makeCell(12, 7, 0, 0, 0);
             cellAt(0, 0, 1) = makeCell(1, 0, 31, 0, 0);
         },
         779,
         {{11, {96, 0x00, 0x00, 1, 0x1F, 0x00}}}},
        {"instrument fields packed as pulse registers 0, 1 and 3",
         [] {
             // Field widths are 2, 1, 1 and 4 bits, then 1, 3, 1 and 3, then 5 at the top of the
             // third byte. With every field at its maximum the third byte is 0xF8, as its low
             // three bits stay unused.
             gSong.instruments[0] = {3, 1, 1, 15, 1, 7, 1, 7, 31};
             // Mixed values show a swapped or shifted field, which all ones would hide: 10 0 1
             // 0101 is 0x95, 0 011 1 010 is 0x3A, and 01001 followed by three zero bits is 0x48.
             gSong.instruments[1] = {2, 0, 1, 5, 0, 3, 1, 2, 9};
         },
         8 + 6 + 1,
         {{5, {2}}, {8, {0xFF, 0xFF, 0xF8, 0x95, 0x3A, 0x48}}}},
        {"order list of three entries",
         [] {
             gSong.songLength = 3;
             gSong.orderList[0] = 2;
             gSong.orderList[1] = 31;
             gSong.orderList[2] = 0;
             gSong.orderList[3] = 9;  // spare entry: not stored
         },
         11,
         {{7, {3, 2, 31, 0}}}},
    };
    for (const GoldenCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share gSong, so without this reset a cell or instrument set by one case would
        // enlarge the file of the next.
        ASSERT_TRUE(resetProgramState());
        c.setUp();
        const Bytes bytes = saved();
        ASSERT_EQ(bytes.size(), c.size);
        for (const auto& [offset, expected] : c.expected) {
            const Bytes actual(bytes.begin() + offset, bytes.begin() + offset + expected.size());
            EXPECT_EQ(actual, expected) << "bytes at offset " << offset;
        }
    }
}

// The first part has room for eight effect codes, so digits without a code of their own are stored
// as 0. Digits 0 and 4 look alike there, and only the extension tells them apart on loading.
TEST_F(SongFileTest, EffectDigitsStoreTheirCodeAndComeBackWhole) {
    // Digit -> code stored in the first part; every digit comes back.
    const int storedCode[16] = {0, 4, 5, 6, 0, 0, 0, 7, 0, 0, 0, 0, 1, 3, 0, 2};
    for (int digit = 0; digit < 16; ++digit) {
        // One digit per row of channel 0, each with a note, so that the position of a cell in the
        // file follows directly from its digit.
        cellAt(0, digit, 0) = makeCell(1, 1, 0, digit, 0x5A);
    }
    const Bytes bytes = saved();
    // Clears the cells just written; otherwise the comparison below would pass even if loading
    // restored nothing.
    ASSERT_TRUE(resetProgramState());
    ASSERT_TRUE(loadSong(dir.file("song.vbx").c_str()));
    for (int digit = 0; digit < 16; ++digit) {
        // Pattern 0 starts at 8 + 1 + 2 = 11 and a row takes 4 * 3 = 12 bytes; the + 1 picks the
        // middle byte of the cell. Digit 0xF is thus at 11 + 180 + 1 = 192 and holds 2 << 5 = 64.
        // The instrument is 0, so the low five bits add nothing.
        EXPECT_EQ(bytes[11 + 12 * digit + 1], storedCode[digit] << 5) << "effect digit " << digit;
        EXPECT_EQ(cellAt(0, digit, 0).effect, digit) << "effect digit " << digit;
        EXPECT_EQ(cellAt(0, digit, 0).paramHigh, 5) << "effect digit " << digit;
        EXPECT_EQ(cellAt(0, digit, 0).paramLow, 0xA) << "effect digit " << digit;
    }
}

// --- Save and reload ---------------------------------------------------------

TEST_F(SongFileTest, RoundTripGivesTheSameSongExceptUnstoredDigits) {
    // A fixed seed gives the same Song on each run, so a failure can be repeated.
    uint32_t seed = 12345;
    // Returns 0 to bound - 1, taken from the upper half of the state because the low bits of such
    // a generator repeat after short periods. Unsigned arithmetic makes the overflow a defined
    // wrap.
    auto next = [&seed](int bound) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 16) % static_cast<uint32_t>(bound));
    };
    for (int p = 0; p < PatternCount; ++p) {
        for (int row = 0; row < PatternRowCount; ++row) {
            for (int ch = 0; ch < ChannelCount; ++ch) {
                cellAt(p, row, ch) = makeCell(next(13), next(8), next(32), next(16), next(256));
            }
        }
    }
    // Pattern 31 carries digits but no note or effect, so it is not stored.
    for (int row = 0; row < PatternRowCount; ++row) {
        // Instrument and parameter digits are put in one channel only; the other three are emptied
        // because the random filling above gave them notes and effects.
        cellAt(31, row, 2) = makeCell(0, 3, 7, 0, 0x44);
        for (int ch : {0, 1, 3}) {
            cellAt(31, row, ch) = {};
        }
    }
    for (int n = 0; n < 29; ++n) {
        for (int f = 0; f < InstrumentFieldCount; ++f) {
            // Walks the Instrument as plain bytes, which relies on its fields being one byte each
            // and in the order of InstrumentFieldTable. The + 1 lets the field's maximum itself
            // come up.
            reinterpret_cast<uint8_t*>(&gSong.instruments[n])[f] =
                static_cast<uint8_t>(next(InstrumentFieldTable[f].maximum + 1));
        }
    }
    // Random fields could all be 0 and shorten the stored list. One field certain to be set fixes
    // the instrument count at 30.
    gSong.instruments[29].actTimL = 1;  // Instrument 30 is the last one in use
    gSong.songLength = 100;
    // Fills the spare entries past 100 as well, so that the test notices if they reach the file.
    for (uint8_t& entry : gSong.orderList) {
        entry = static_cast<uint8_t>(next(32));
    }
    // Must come before the adjustments below: the file is made from the full Song, and gSong is
    // then trimmed to what that file should give back.
    ASSERT_TRUE(saveSong(dir.file("song.vbx").c_str()));

    // What the file can hold of that Song.
    for (int p = 0; p < PatternCount; ++p) {
        for (int row = 0; row < PatternRowCount; ++row) {
            for (int ch = 0; ch < ChannelCount; ++ch) {
                Cell& cell = cellAt(p, row, ch);
                if (p == 31) {
                    cell = {};
                    continue;
                }
                // Only the octave goes, since an empty note has no pitch byte to carry it. The
                // instrument, effect and parameter of such a cell are stored and must return.
                if (cell.note == 0) {
                    cell.octave = 0;  // not stored; the fresh Song holds 0
                }
            }
        }
    }
    std::fill(gSong.orderList + 100, gSong.orderList + OrderListSize, 0);
    const Bytes expected = songSnapshot();

    ASSERT_TRUE(resetProgramState());
    ASSERT_TRUE(loadSong(dir.file("song.vbx").c_str()));
    EXPECT_TRUE(songSnapshot() == expected) << "the reloaded Song differs from the saved one";
    const Bytes again = saved();
    // 770 is the 2-byte offset plus the 768 bytes of a pattern, so the sum is 8 + 90 + 100 + 23870
    // = 24068. The effect extension is not part of the announced size.
    EXPECT_EQ(announcedSongFileBytes(again.data()), 8u + 3 * 30 + 100 + 770 * 31);
}

// --- Loading over a Song -----------------------------------------------------

// A file of N 2, P 3, L 4 whose header speed byte is 9.
Bytes smallSongFile(const ScratchDir& dir) {
    EXPECT_TRUE(resetProgramState());
    gSong.instruments[0] = {1, 0, 0, 9, 0, 0, 0, 0, 0};
    gSong.instruments[1] = {0, 1, 0, 0, 0, 0, 0, 0, 4};
    // Effect 0xC has a code of its own, so no extension follows and the file ends with its last
    // pattern.
    cellAt(0, 0, 0) = makeCell(5, 3, 2, 0xC, 0x08);
    // The last cell of pattern 2 makes the pattern count 3 although pattern 1 is empty, and its
    // pitch byte is the third from the end of the file.
    cellAt(2, 63, 3) = makeCell(12, 7, 0, 0, 0);
    gSong.songLength = 4;
    gSong.orderList[0] = 0;
    gSong.orderList[1] = 1;
    gSong.orderList[2] = 2;
    // Names a pattern the file does not store, which is allowed as long as the entry is below 32.
    gSong.orderList[3] = 31;
    const std::string path = dir.file("small.vbx");
    EXPECT_TRUE(saveSong(path.c_str()));
    Bytes bytes = readBytes(path);
    // Changes only the returned copy. The file on disk still has speed 6, so a caller must write
    // these bytes back before loading them.
    bytes[4] = 9;
    return bytes;
}

// `file` with the header's instrument count, pattern count and song length
// set to n, p and length, and each part of the file padded with zeros or cut
// to what the new header announces: the counts alone decide whether it loads.
Bytes withCounts(const Bytes& file, int n, int p, int length) {
    // Sizes of the four parts in file order, taken from the old header. `file` must be at least as
    // long as that header announces, as the copies below do not check.
    const size_t counts[] = {PackedInstrumentBytes * size_t{file[SongHeaderInstrumentCountAt]},
                             size_t{file[SongHeaderLengthAt]},
                             2 * size_t{file[SongHeaderPatternCountAt]},
                             PackedPatternBytes * size_t{file[SongHeaderPatternCountAt]}};
    const size_t wanted[] = {PackedInstrumentBytes * size_t(n), size_t(length), 2 * size_t(p),
                             PackedPatternBytes * size_t(p)};
    Bytes out(file.begin(), file.begin() + SongFileHeaderBytes);
    out[SongHeaderInstrumentCountAt] = static_cast<uint8_t>(n);
    out[SongHeaderPatternCountAt] = static_cast<uint8_t>(p);
    out[SongHeaderLengthAt] = static_cast<uint8_t>(length);
    size_t at = SongFileHeaderBytes;
    // Each part is resized on its own, so the later parts still begin where the new header puts
    // them. Going from 3 to 33 patterns grows the offsets from 6 to 66 bytes and the cells from
    // 2304 to 25344. Added offsets are 0 and old ones are not recomputed; bytes past the four
    // parts are dropped.
    for (int part = 0; part < 4; ++part) {
        Bytes bytes(file.begin() + at, file.begin() + at + counts[part]);
        bytes.resize(wanted[part], 0);
        out.insert(out.end(), bytes.begin(), bytes.end());
        at += counts[part];
    }
    return out;
}

// A Song with something everywhere a load might leave or clear.
void fillSongEverywhere() {
    // A fatal failure here leaves only this helper; the calling test goes on.
    ASSERT_TRUE(resetProgramState());
    for (int n = 0; n < InstrumentCount; ++n) {
        gSong.instruments[n] = {2, 1, 1, 7, 1, 3, 1, 5, 20};
    }
    for (int p = 0; p < PatternCount; ++p) {
        for (int row = 0; row < PatternRowCount; ++row) {
            for (int ch = 0; ch < ChannelCount; ++ch) {
                cellAt(p, row, ch) = makeCell(7, 6, 9, 0xD, 0x33);
            }
        }
    }
    gSong.songLength = 90;
    std::fill(std::begin(gSong.orderList), std::end(gSong.orderList), 7);
}

TEST_F(SongFileTest, LoadingOverASongReplacesOnlyWhatTheFileHolds) {
    const Bytes file = smallSongFile(dir);
    writeBytes(dir.file("small.vbx"), file);
    fillSongEverywhere();
    // Values unlike those at start-up, so that a load which put the cursors or the mode back would
    // show.
    gEditor.currentPattern = 20;
    gEditor.orderCursor = 80;
    gEditor.currentRow = 33;
    gEditor.editMode = EditMode::OrderList;
    const EditorState editorBefore = gEditor;
    const Instrument untouched = gSong.instruments[2];

    ASSERT_TRUE(loadSong(dir.file("small.vbx").c_str()));

    EXPECT_EQ(gSong.instruments[0].volume, 9);
    EXPECT_EQ(gSong.instruments[0].freqRng, 0) << "instrument 1 replaced whole";
    EXPECT_EQ(gSong.instruments[1].actTimL, 4);
    for (int n = 2; n < InstrumentCount; ++n) {
        EXPECT_EQ(std::memcmp(&gSong.instruments[n], &untouched, sizeof untouched), 0)
            << "instrument " << n + 1 << " lies beyond N and must stay";
    }
    EXPECT_EQ(gSong.songLength, 4);
    EXPECT_EQ(gSong.speed, 6) << "the speed byte of the file is not used";
    // The fifth value checks the first entry past the song length, where the filling had left 7.
    const uint8_t expectedOrder[5] = {0, 1, 2, 31, 0};
    EXPECT_EQ(std::memcmp(gSong.orderList, expectedOrder, 5), 0);
    EXPECT_EQ(std::count(gSong.orderList + 4, gSong.orderList + OrderListSize, 0),
              OrderListSize - 4)
        << "spare order entries come back as 0";
    const Cell& first = cellAt(0, 0, 0);
    EXPECT_EQ(first.note, 5);
    EXPECT_EQ(first.octave, 3);
    EXPECT_EQ(instrumentNumber(first), 2);
    EXPECT_EQ(first.effect, 0xC);
    EXPECT_EQ(cellAt(2, 63, 3).note, 12);
    EXPECT_EQ(cellAt(2, 63, 3).octave, 7);
    // Pattern 1 is stored but empty, so its cells are decoded one by one and only the octave,
    // which the file cannot express, survives from the filling.
    const Cell& empty = cellAt(1, 5, 1);
    EXPECT_EQ(empty.note, 0);
    EXPECT_EQ(empty.octave, 6) << "the octave of an empty note keeps its old value";
    EXPECT_EQ(empty.effect, 0);
    EXPECT_EQ(instrumentNumber(empty), 0);
    // Patterns past the stored three are zeroed whole, octaves included, unlike the empty cells
    // inside a stored pattern.
    for (int p = 3; p < PatternCount; ++p) {
        const Bytes zero(PatternCellBytes, 0);
        EXPECT_EQ(std::memcmp(gSong.patterns[p], zero.data(), PatternCellBytes), 0)
            << "pattern " << p << " must be cleared";
    }
    EXPECT_TRUE(gEditor == editorBefore) << "EditorState changed";
    EXPECT_EQ(saved()[4], 6) << "saving afterwards writes speed 6";
}

// --- Files that are refused or taken ------------------------------------------

TEST_F(SongFileTest, FilesBreakingTheSongsLimitsAreRefusedAndChangeNothing) {
    const Bytes base = smallSongFile(dir);  // N 2, P 3, L 4; 8 + 6 + 4 + 6 + 2304 bytes
    ASSERT_EQ(base.size(), 2328u);
    // 8 header bytes, 6 for two instruments, 4 order entries and 6 for three offsets.
    const size_t firstCell = 24;
    struct Case {
        const char* name;
        std::function<void(Bytes&)> change;
        bool accepted;
    };
    // Changes start from the same 2328 bytes. Order entries begin at 8 + 6 = 14 and offsets at 14
    // + 4 = 18. The accepted cases show that neither the magic nor the offsets decide: patterns
    // are read in sequence, even when the first offset is 0xFFFF.
    const std::vector<Case> cases = {
        {"empty file", [](Bytes& b) { b.clear(); }, false},
        {"header cut short", [](Bytes& b) { b.resize(7); }, false},
        {"one byte short of the announced end", [](Bytes& b) { b.pop_back(); }, false},
        {"header alone announcing data", [](Bytes& b) { b.resize(8); }, false},
        // Each file as long as its header says: only the limit refuses it.
        {"32 instruments", [](Bytes& b) { b = withCounts(b, 32, 3, 4); }, false},
        {"255 instruments", [](Bytes& b) { b = withCounts(b, 255, 3, 4); }, false},
        {"33 patterns", [](Bytes& b) { b = withCounts(b, 2, 33, 4); }, false},
        {"song length 0", [](Bytes& b) { b = withCounts(b, 2, 3, 0); }, false},
        {"song length 128", [](Bytes& b) { b = withCounts(b, 2, 3, 128); }, false},
        {"order entry 32", [](Bytes& b) { b[8 + 6 + 1] = 32; }, false},
        {"note byte 97 in the last cell", [&](Bytes& b) { b[b.size() - 3] = 97; }, false},
        {"note byte 255 in the first cell", [&](Bytes& b) { b[firstCell] = 255; }, false},
        // What the format leaves open is taken as it is.
        {"as saved", [](Bytes&) {}, true},
        {"the same counts rebuilt", [](Bytes& b) { b = withCounts(b, 2, 3, 4); }, true},
        {"note byte 96 and order entry 31",
         [&](Bytes& b) {
             // The highest values still allowed, one below the 97 and 32 refused above.
             b[firstCell] = 96;
             b[8 + 6] = 31;
         },
         true},
        {"foreign magic and version",
         [](Bytes& b) {
             b[0] = 'X';
             b[3] = 0x99;
         },
         true},
        {"bytes after the announced end", [](Bytes& b) { b.insert(b.end(), 100, 0xEE); }, true},
        {"offset table not matching",
         [](Bytes& b) {
             b[18] = 0xFF;
             b[19] = 0xFF;
         },
         true},
        {"unused low bits of instrument byte 2", [](Bytes& b) { b[10] |= 7; }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = base;
        c.change(bytes);
        writeBytes(dir.file("case.vbx"), bytes);
        fillSongEverywhere();
        // Taken from the filled Song, so that a load which stops halfway, with some parts already
        // replaced, is caught.
        const Bytes before = songSnapshot();
        EXPECT_EQ(loadSong(dir.file("case.vbx").c_str()), c.accepted);
        if (c.accepted) {
            EXPECT_EQ(gSong.songLength, 4);
            // Catches bits that spill from one packed field into another, such as the unused low
            // bits of an instrument's third byte.
            for (int n = 0; n < InstrumentCount; ++n) {
                for (int f = 0; f < InstrumentFieldCount; ++f) {
                    EXPECT_LE(reinterpret_cast<const uint8_t*>(&gSong.instruments[n])[f],
                              InstrumentFieldTable[f].maximum);
                }
            }
        } else {
            EXPECT_TRUE(songSnapshot() == before) << "a refused file changed the Song";
        }
        // The decoder alone, for files larger than any song file loadSong
        // reads (33 patterns): the same answer.
        fillSongEverywhere();
        // The filling is the same each time, so `before` still describes the Song here. The empty
        // case passes size 0, and the size has to be looked at before a byte is read.
        EXPECT_EQ(decodeSong(bytes.data(), bytes.size()), c.accepted) << "decoded";
        if (!c.accepted) {
            EXPECT_TRUE(songSnapshot() == before) << "a refused decode changed the Song";
        }
    }
}

// 8 + 31 * 3 + 127 + 32 * 770 = 24868 bytes, the most a file takes without the effect extension.
TEST_F(SongFileTest, LargestFileLoads) {
    for (int n = 0; n < InstrumentCount; ++n) {
        gSong.instruments[n].dutyCycle = 1;
    }
    for (int p = 0; p < PatternCount; ++p) {
        cellAt(p, 0, 0) = makeCell(1, 0, 0, 0, 0);
    }
    gSong.songLength = MaxSongLength;
    const Bytes bytes = saved();
    ASSERT_EQ(bytes.size(), 24868u);
    fillSongEverywhere();
    ASSERT_TRUE(loadSong(dir.file("song.vbx").c_str()));
    EXPECT_EQ(gSong.songLength, 127);
    // Empty cells have kept octave 6 from the filling, yet they are written as pitch 0, so the
    // bytes still agree.
    EXPECT_EQ(saved(), bytes);
}

TEST_F(SongFileTest, NamesThatCannotBeReadAreRefused) {
    const Bytes before = songSnapshot();
    // A name that does not exist, a folder, and an empty name.
    for (const std::string& name : {dir.file("missing.vbx"), dir.path(), std::string()}) {
        EXPECT_FALSE(loadSong(name.c_str())) << "'" << name << "'";
    }
    EXPECT_TRUE(songSnapshot() == before);
}

TEST_F(SongFileTest, LoadingAPipeWithoutAWriterIsRefusedAtOnce) {
    const std::string fifo = dir.file("pipe.vbx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const Bytes before = songSnapshot();
    // Opening a pipe to read normally blocks until someone opens it to write, so the load runs in
    // its own thread and the test can stop waiting. `fifo` may be captured by reference because it
    // is declared before the future, whose destructor waits for the thread.
    auto load = std::async(std::launch::async, [&fifo] { return loadSong(fifo.c_str()); });
    const bool returned = load.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    if (!returned) {
        // Free the waiting load so that the test can end.
        const int fd = ::open(fifo.c_str(), O_WRONLY);
        if (fd >= 0) {
            ::close(fd);
        }
    }
    EXPECT_TRUE(returned) << "loading a pipe waits for a writer that never comes";
    // Also waits for the thread to finish, so the snapshot below does not read gSong while the
    // load may still be writing it.
    EXPECT_FALSE(load.get());
    EXPECT_TRUE(songSnapshot() == before);
}

// Does not use the fixture, so it resets and makes its scratch folder itself. A sample passes only
// if it is already in the exact form saveSong writes.
TEST(SongFileFixtures, SampleFilesLoadAndSaveBackByteForByte) {
    ASSERT_TRUE(resetProgramState());
    ScratchDir dir;
    int seen = 0;
    for (const auto& entry : std::filesystem::directory_iterator(VORBIX_TEST_FIXTURES)) {
        if (entry.path().extension() != ".vbx") {
            continue;
        }
        SCOPED_TRACE(entry.path().filename().string());
        ++seen;
        const Bytes original = readBytes(entry.path().string());
        // A load leaves instruments past the file's count alone, so without this reset a sample
        // with five instruments would add three to a following one with two.
        ASSERT_TRUE(resetProgramState());
        ASSERT_TRUE(loadSong(entry.path().c_str()));
        ASSERT_TRUE(saveSong(dir.file("again.vbx").c_str()));
        EXPECT_EQ(readBytes(dir.file("again.vbx")), original);
    }
    // Without this, a wrong or empty folder would let the test pass with nothing checked.
    EXPECT_GT(seen, 0) << "no sample songs found in " << VORBIX_TEST_FIXTURES;
}

// --- Saves that fail leave the earlier file whole -----------------------------

TEST_F(SongFileTest, SaveIntoAReadOnlyDirectoryFailsAndKeepsTheOldFile) {
    const std::string path = dir.file("song.vbx");
    ASSERT_TRUE(saveSong(path.c_str()));
    const Bytes old = readBytes(path);
    ::chmod(dir.path().c_str(), 0555);
    // Root may write here whatever the mode says, and the save would then rightly succeed.
    if (::access(dir.path().c_str(), W_OK) == 0) {
        GTEST_SKIP() << "running with rights that write into read-only directories";
    }
    // Makes the Song differ from the saved one, so that a file written in spite of the failure
    // cannot match `old`.
    cellAt(0, 0, 0) = makeCell(3, 3, 0, 0, 0);
    EXPECT_FALSE(saveSong(path.c_str()));
    EXPECT_EQ(readBytes(path), old);
    // An extra name would be a temporary file left behind.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"song.vbx"});
}

// The folder stays writable, which on its own would allow the name to be replaced. The refusal
// therefore has to come from the mode of the file itself.
TEST_F(SongFileTest, SaveOverAReadOnlyFileFailsAndKeepsIt) {
    const std::string path = dir.file("song.vbx");
    ASSERT_TRUE(saveSong(path.c_str()));
    const Bytes old = readBytes(path);
    ::chmod(path.c_str(), 0444);
    if (::access(path.c_str(), W_OK) == 0) {
        GTEST_SKIP() << "running with rights that write read-only files";
    }
    cellAt(0, 0, 0) = makeCell(3, 3, 0, 0, 0);
    EXPECT_FALSE(saveSong(path.c_str()));
    EXPECT_EQ(readBytes(path), old);
}

TEST_F(SongFileTest, SaveThatRunsOutOfSpaceFailsAndKeepsTheOldFile) {
    const std::string path = dir.file("song.vbx");
    ASSERT_TRUE(saveSong(path.c_str()));
    const Bytes old = readBytes(path);
    for (int p = 0; p < PatternCount; ++p) {
        // A note in each of the 32 patterns makes the file 8 + 1 + 32 * 770 = 24649 bytes, well
        // past the limit of 4096 set below.
        cellAt(p, 0, 0) = makeCell(3, 3, 0, 0, 0);
    }
    // A file size limit stands in for a full disk: writes past it fail.
    rlimit previous;
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &previous), 0);
    rlimit limited = previous;
    // Only the soft limit is lowered, since an ordinary process may raise that again up to the
    // hard one.
    limited.rlim_cur = 4096;
    // Writing past the limit raises SIGXFSZ, which by default ends the process. Ignored, it leaves
    // the write to fail with an error. It has to be in place before the limit and is put back
    // after it.
    const auto oldHandler = ::signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &limited), 0);
    // The result is kept and judged later, because the limit holds for the whole process,
    // including a report GoogleTest may write to a file.
    const bool result = saveSong(path.c_str());
    ::setrlimit(RLIMIT_FSIZE, &previous);
    ::signal(SIGXFSZ, oldHandler);

    EXPECT_FALSE(result);
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"song.vbx"}) << "temporary file left behind";
}

TEST_F(SongFileTest, SaveOntoAFullDeviceFailsAndLeavesTheDevice) {
    struct stat info;
    // Linux offers this device, where each write fails for lack of space; other systems may not
    // have it.
    if (::stat("/dev/full", &info) != 0) {
        GTEST_SKIP() << "no /dev/full here";
    }
    EXPECT_FALSE(saveSong("/dev/full"));
    ASSERT_EQ(::stat("/dev/full", &info), 0);
    // A save that swapped in a new file under this name would have turned the device into an
    // ordinary file.
    EXPECT_TRUE(S_ISCHR(info.st_mode)) << "/dev/full was replaced";

    // Through a link in the song's folder, the old file beside it stays whole.
    const std::string path = dir.file("song.vbx");
    ASSERT_TRUE(saveSong(path.c_str()));
    const Bytes old = readBytes(path);
    ASSERT_EQ(::symlink("/dev/full", dir.file("full.vbx").c_str()), 0);
    EXPECT_FALSE(saveSong(dir.file("full.vbx").c_str()));
    EXPECT_EQ(readBytes(path), old);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"full.vbx", "song.vbx"}));
}

TEST_F(SongFileTest, SaveIntoAMissingDirectoryFails) {
    EXPECT_FALSE(saveSong(dir.file("no/such/song.vbx").c_str()));
    EXPECT_FALSE(saveSong(""));
}

TEST_F(SongFileTest, SaveReplacesTheFileALinkPointsToAndKeepsItsMode) {
    std::filesystem::create_directory(dir.file("real"));
    const std::string target = dir.file("real/song.vbx");
    writeBytes(target, {1, 2, 3});
    ::chmod(target.c_str(), 0640);
    // A relative target counts from the folder that holds the link, not from the process's working
    // directory.
    ASSERT_EQ(::symlink("real/song.vbx", dir.file("link.vbx").c_str()), 0);
    cellAt(0, 0, 0) = makeCell(1, 2, 1, 0xF, 0x06);

    ASSERT_TRUE(saveSong(dir.file("link.vbx").c_str()));

    struct stat info;
    // lstat looks at the link itself, where stat would follow it and report the target.
    ASSERT_EQ(::lstat(dir.file("link.vbx").c_str(), &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode)) << "the link was replaced by a file";
    EXPECT_EQ(readBytes(target).size(), 779u);
    ASSERT_EQ(::stat(target.c_str(), &info), 0);
    // The mask drops the file type and keeps the permission bits, which were set to 0640 before
    // the save.
    EXPECT_EQ(info.st_mode & 07777, 0640u);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"link.vbx", "real"}));
}

// --- Why a load or a save failed --------------------------------------------------

TEST_F(SongFileTest, FailuresSayWhyInAMusiciansWords) {
    // Passed to each call in turn, so each outcome must overwrite the last one; a success leaves
    // it empty, even right after a failure.
    std::string reason;
    EXPECT_FALSE(loadSong(dir.file("missing.vbx").c_str(), reason));
    EXPECT_EQ(reason, "no such file");
    // The sixth byte is a space, 32, which is one instrument too many. That gets the text refused,
    // since a foreign magic alone would not.
    writeBytes(dir.file("notes.vbx"), Bytes{'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd'});
    EXPECT_FALSE(loadSong(dir.file("notes.vbx").c_str(), reason));
    EXPECT_EQ(reason, "not a song");
    // Starts like a song and announces 8 + 1 + 770 = 779 bytes but has only 8, hence "damaged" and
    // not "not a song".
    writeBytes(dir.file("cut.vbx"), Bytes{'V', 'B', 'X', 0x10, 6, 0, 1, 1});
    EXPECT_FALSE(loadSong(dir.file("cut.vbx").c_str(), reason));
    EXPECT_EQ(reason, "a damaged song");
    EXPECT_FALSE(loadSong(dir.path().c_str(), reason));
    EXPECT_EQ(reason, "it is a folder");
    EXPECT_FALSE(saveSong(dir.path().c_str(), reason));
    EXPECT_EQ(reason, "it is a folder");
    EXPECT_FALSE(saveSong(dir.file("no/such.vbx").c_str(), reason));
    EXPECT_EQ(reason, "no such folder");
    EXPECT_FALSE(loadSong("", reason));
    EXPECT_EQ(reason, "no name");
    ASSERT_TRUE(saveSong(dir.file("fine.vbx").c_str(), reason));
    EXPECT_EQ(reason, "");
    ASSERT_TRUE(loadSong(dir.file("fine.vbx").c_str(), reason));
    EXPECT_EQ(reason, "");

    // Root passes the permission checks the rest depends on. What came before has been checked by
    // now.
    if (::geteuid() == 0) {
        GTEST_SKIP() << "root may write anywhere";
    }
    ASSERT_EQ(::chmod(dir.file("fine.vbx").c_str(), 0444), 0);
    EXPECT_FALSE(saveSong(dir.file("fine.vbx").c_str(), reason));
    EXPECT_EQ(reason, "the file is read-only");
    ASSERT_EQ(::chmod(dir.file("fine.vbx").c_str(), 0000), 0);
    EXPECT_FALSE(loadSong(dir.file("fine.vbx").c_str(), reason));
    EXPECT_EQ(reason, "no permission");
    // Comes last, since no new file can be made in the folder from here on.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0555), 0);
    EXPECT_FALSE(saveSong(dir.file("new.vbx").c_str(), reason));
    EXPECT_EQ(reason, "the folder is read-only");
}

}  // namespace
}  // namespace vorbix
