// The three editors, key by key: cursor moves, row commands, typed notes and
// digits, instrument fields and the order list.
#include "editors/editors.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/key_table.h"
#include "core/process_state.h"
#include "core/program.h"
#include "edit/editor_state.h"
#include "platform/headless/headless.h"
#include "preview/preview.h"
#include "screen/files_panel.h"
#include "song/song.h"

namespace vorbix {
namespace {

// These are PC keyboard scan codes, which name a key's position and not a character. The tables
// below mix these names with bare codes for the other keys: 4 to 7 are the digits 3 to 6, 46 is C
// and 32 is D.
constexpr uint8_t Left = 75, Right = 77, Up = 72, Down = 80, Tab = 15, Insert = 82, Backspace = 14,
                  Delete = 83, PageDown = 81, PageUp = 73, Home = 71, End = 79;
constexpr uint8_t KeyZ = 44, KeyQ = 16, KeyY = 21, KeyB = 48, KeyA = 30, KeyF = 33, KeyE = 18,
                  KeyP = 25, Key0 = 11, Key1 = 2, Key2 = 3, Key7 = 8, Key8 = 9, Key9 = 10,
                  Space = 57, Equals = 13;

// The fixture resets the state once per test, so a test that loops over cases resets again inside
// its loop wherever one case must not see what the last one left. Keys normally go straight into
// the key table through press(); only the Alt test uses the platform's key queue.
class EditorTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here makes GoogleTest skip the test body, so no test runs on a state
        // that was not reset.
        ASSERT_TRUE(resetProcessState());
        buildFrequencyTable();
        // The global borrows the fixture's own member. TearDown clears it because platform_ is
        // destroyed with the fixture object, and the pointer would dangle until the next SetUp.
        gPlatform = &platform_;
    }
    void TearDown() override { gPlatform = nullptr; }

    // `key` alone through the key table's rows of one editor, in its mode.
    static void press(EditMode mode, KeyArea area, uint8_t key) {
        // runKeyRows gets only the step and the area, so the mode and the key have to be in
        // gEditor before the call.
        gEditor.editMode = mode;
        gEditor.currentKey = key;
        runKeyRows(KeyStep::Dispatch, area);
    }
    static void pattern(uint8_t key) { press(EditMode::Pattern, KeyArea::Pattern, key); }
    static void instrument(uint8_t key) { press(EditMode::Instrument, KeyArea::Instrument, key); }
    static void order(uint8_t key) { press(EditMode::OrderList, KeyArea::OrderList, key); }

    HeadlessPlatform platform_;
};

// ---------------------------------------------------------------- key tables

TEST_F(EditorTest, NoteKeysFormOneChromaticRunFromZToP) {
    // Z S X D C V G B H N J M Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P
    const uint8_t run[] = {44, 31, 45, 32, 46, 47, 34, 48, 35, 49, 36, 50, 16, 3, 17,
                           4,  18, 19, 6,  20, 7,  21, 8,  22, 23, 10, 24, 11, 25};
    // Z to P spans two octaves and five more semitones: 2 * 12 + 5 = 29 keys.
    static_assert(sizeof run == 29);
    for (size_t i = 0; i < sizeof run; ++i) {
        const NoteKey* found = nullptr;
        // The search has no early exit, so the last matching row wins. That is the same row as the
        // first only because the scan codes are shown to be unique at the end of this test.
        for (const NoteKey& k : NoteKeyTable) {
            if (k.scanCode == run[i]) {
                found = &k;
            }
        }
        ASSERT_NE(found, nullptr) << "ScanCode " << int(run[i]) << " missing";
        // Notes count from 1 to 12 and 12 closes the run, so the octave offset steps up one key
        // after Z. Z is offset 0, note 12, giving 12 + 0; S must be offset 1, note 1, giving 12 +
        // 1; P is offset 3, note 4, giving 40 = 12 + 28.
        EXPECT_EQ(12 * found->octaveOffset + found->note, 12 + int(i))
            << "ScanCode " << int(run[i]) << " is not semitone " << i << " of the run";
        // The sum above is ambiguous without this range: offset 1 with note 0 would also make 12.
        // Note 0 is reserved for the empty note.
        EXPECT_GE(found->note, 1);
        EXPECT_LE(found->note, 12);
    }
    // Space closes the table as the one row checked here for note 0, the key that empties a note
    // instead of typing a pitch.
    const NoteKey& last = NoteKeyTable[NoteKeyCount - 1];
    EXPECT_EQ(last.scanCode, Space);
    EXPECT_EQ(last.note, 0);
    for (int i = 0; i < NoteKeyCount; ++i) {
        // Each pair of rows is compared once. Two rows with one scan code would make the note
        // depend on which row a lookup meets first.
        for (int j = i + 1; j < NoteKeyCount; ++j) {
            EXPECT_NE(NoteKeyTable[i].scanCode, NoteKeyTable[j].scanCode);
        }
    }
}

// A digit above the allowed largest is refused with -1, not lowered to fit: F gives 15 when 15 is
// allowed but -1 when 14 is. The limit itself is allowed, so 0 still passes with a largest of 0.
TEST_F(EditorTest, HexDigitForKey) {
    const struct {
        uint8_t key;
        int largest;
        int expected;
    } cases[] = {
        {Key1, 15, 1},  {Key2, 15, 2},  {4, 15, 3},     {5, 15, 4},    {6, 15, 5},
        {7, 15, 6},     {Key7, 15, 7},  {Key8, 15, 8},  {Key9, 15, 9}, {Key0, 15, 0},
        {KeyA, 15, 10}, {KeyB, 15, 11}, {46, 15, 12},   {32, 15, 13},  {KeyE, 15, 14},
        {KeyF, 15, 15}, {KeyF, 14, -1}, {Key7, 7, 7},   {Key8, 7, -1}, {Key1, 1, 1},
        {Key2, 1, -1},  {Key0, 0, 0},   {KeyZ, 15, -1}, {0, 15, -1},   {Space, 15, -1},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(hexDigitForKey(c.key, c.largest), c.expected)
            << "key " << int(c.key) << " largest " << c.largest;
    }
}

// ------------------------------------------------------------ pattern cursor

TEST_F(EditorTest, PatternCursorMovesWrapsAndClamps) {
    // Columns run 0 to 6 across four channels. Left and Right wrap from channel to channel on the
    // same row, so Left at channel 0, column 0 lands on channel 3, column 6. Rows clamp instead: a
    // page is 16 rows, so PageUp goes from 40 to 24 but from 10 only to 0. Tab goes to column 0 of
    // the next channel, yet keeps its column when it wraps from channel 3 to 0. Keys 0 and 1 move
    // nothing.
    const struct {
        int row, channel, column;
        uint8_t key;
        int toRow, toChannel, toColumn;
    } cases[] = {
        {5, 0, 0, Left, 5, 3, 6},       {5, 2, 3, Left, 5, 2, 2},
        {5, 2, 0, Left, 5, 1, 6},       {5, 3, 6, Right, 5, 0, 0},
        {5, 1, 6, Right, 5, 2, 0},      {5, 1, 2, Right, 5, 1, 3},
        {0, 1, 0, Up, 0, 1, 0},         {7, 1, 0, Up, 6, 1, 0},
        {63, 1, 0, Down, 63, 1, 0},     {7, 1, 0, Down, 8, 1, 0},
        {5, 1, 4, Tab, 5, 2, 0},        {5, 3, 4, Tab, 5, 0, 4},
        {10, 0, 0, PageUp, 0, 0, 0},    {40, 0, 0, PageUp, 24, 0, 0},
        {50, 0, 0, PageDown, 63, 0, 0}, {20, 0, 0, PageDown, 36, 0, 0},
        {30, 2, 5, Home, 0, 2, 5},      {30, 2, 5, End, 63, 2, 5},
        {30, 2, 5, 0, 30, 2, 5},        {30, 2, 5, 1, 30, 2, 5},
    };
    for (const auto& c : cases) {
        gEditor.currentRow = c.row;
        gEditor.currentChannel = c.channel;
        gEditor.cursorColumn = c.column;
        pattern(c.key);
        EXPECT_EQ(gEditor.currentRow, c.toRow) << "key " << int(c.key) << " from row " << c.row;
        EXPECT_EQ(gEditor.currentChannel, c.toChannel)
            << "key " << int(c.key) << " from channel " << c.channel << " column " << c.column;
        EXPECT_EQ(gEditor.cursorColumn, c.toColumn)
            << "key " << int(c.key) << " from channel " << c.channel << " column " << c.column;
    }
}

// -------------------------------------------------------------- row commands

// Every Cell of Pattern 3 gets bytes that name its row and channel, so any
// move shows where a Cell came from.
Cell markedCell(int row, int channel) {
    // The row number plus one is split over the two parameter digits: row 0 gives 0 and 1, row 63
    // gives 64, which is 4 and 0. The effect is 1 + channel and so never 0, which keeps a marked
    // Cell different from an empty one. The bytes need not be values a user could type, since row
    // commands only move them.
    const uint8_t r = static_cast<uint8_t>(row + 1);
    return Cell{uint8_t(1 + row % 12), uint8_t(row % 8), uint8_t(channel), uint8_t(r & 15),
                uint8_t(1 + channel),  uint8_t(r >> 4),  uint8_t(r & 15)};
}

void markPattern3() {
    for (int r = 0; r < PatternRowCount; ++r) {
        for (int c = 0; c < ChannelCount; ++c) {
            cellAt(3, r, c) = markedCell(r, c);
        }
    }
}

// A byte comparison notices a change in any field, including those a test does not name. It
// depends on Cell having no padding, whose bytes could differ between equal Cells.
bool sameCell(const Cell& a, const Cell& b) { return std::memcmp(&a, &b, sizeof a) == 0; }

TEST_F(EditorTest, RowCommandsMoveCellsOfTheCursorChannelOnly) {
    // source(r): the old row that row r holds afterwards, -1 for an empty Cell.
    const struct {
        uint8_t key;
        int row;
        int rowAfter;
        // The lambdas capture nothing, so they convert to plain function pointers and take the
        // command's row as an argument. Insert at 10 empties row 10 and pushes the rest down,
        // losing old row 63. Backspace at 10 removes row 9, so row 9 holds old row 10, row 63
        // becomes empty and the cursor follows to 9; at row 0 it does nothing. Delete empties its
        // own row without shifting, then advances by the edit step.
        int (*source)(int r, int row);
    } cases[] = {
        {Insert, 0, 0, [](int r, int row) { return r < row    ? r
                                                   : r == row ? -1
                                                              : r - 1; }},
        {Insert, 10, 10, [](int r, int row) { return r < row    ? r
                                                     : r == row ? -1
                                                                : r - 1; }},
        {Insert, 63, 63, [](int r, int row) { return r < row    ? r
                                                     : r == row ? -1
                                                                : r - 1; }},
        {Backspace, 0, 0, [](int r, int) { return r; }},
        {Backspace, 10, 9, [](int r, int row) { return r < row - 1 ? r
                                                       : r == 63   ? -1
                                                                   : r + 1; }},
        {Backspace, 63, 62, [](int r, int row) { return r < row - 1 ? r
                                                        : r == 63   ? -1
                                                                    : r + 1; }},
        {Delete, 0, 1, [](int r, int row) { return r == row ? -1 : r; }},
        {Delete, 5, 6, [](int r, int row) { return r == row ? -1 : r; }},
        {Delete, 63, 63, [](int r, int row) { return r == row ? -1 : r; }},
    };
    for (const auto& c : cases) {
        // A fresh state for each case, because the row commands leave the pattern shifted. The
        // marks have to be written after it.
        ASSERT_TRUE(resetProgramState());
        markPattern3();
        gEditor.currentPattern = 3;
        gEditor.currentChannel = 2;
        gEditor.cursorColumn = 4;
        gEditor.currentRow = c.row;
        pattern(c.key);
        EXPECT_EQ(gEditor.currentRow, c.rowAfter) << "key " << int(c.key) << " at row " << c.row;
        EXPECT_EQ(gEditor.cursorColumn, 4);
        for (int r = 0; r < PatternRowCount; ++r) {
            for (int ch = 0; ch < ChannelCount; ++ch) {
                // Only channel 2, where the cursor stands, follows the command's mapping. In the
                // other channels a row must still hold itself.
                const int from = ch == 2 ? c.source(r, c.row) : r;
                const Cell expected = from < 0 ? Cell{} : markedCell(from, ch);
                ASSERT_TRUE(sameCell(cellAt(3, r, ch), expected))
                    << "key " << int(c.key) << " at row " << c.row << ": row " << r << " channel "
                    << ch << " should hold the old row " << from;
            }
        }
        // The marks cover pattern 3 only, so a command that wrote to pattern 0 instead would leave
        // something in these empty rows.
        for (int r = 0; r < PatternRowCount; ++r) {
            ASSERT_TRUE(sameCell(cellAt(0, r, 2), Cell{})) << "another Pattern changed";
        }
    }
}

// ------------------------------------------------------------- typed entries

TEST_F(EditorTest, DigitEntryHonoursEachColumnsLargestValueAndPrecondition) {
    // expected: the value stored, or -1 when the key is ignored.
    const struct {
        // The columns index the Cell's fields. Octave (largest 7), instrument high digit (largest
        // 1) and low digit (largest 15) need a note in the Cell; the effect in column 4 needs
        // nothing; the two parameter digits in 5 and 6 need an effect other than 0.
        int column;
        uint8_t note, effect;
        uint8_t key;
        int expected;
    } cases[] = {
        {1, 5, 0, Key7, 7},  {1, 5, 0, Key8, -1}, {1, 5, 0, KeyF, -1}, {1, 0, 0, Key7, -1},
        {1, 5, 0, KeyB, -1}, {2, 5, 0, Key1, 1},  {2, 5, 0, Key0, 0},  {2, 5, 0, Key2, -1},
        {2, 0, 0, Key1, -1}, {3, 5, 0, KeyF, 15}, {3, 5, 0, KeyB, 11}, {3, 0, 0, KeyF, -1},
        {4, 0, 0, KeyB, 11}, {4, 0, 0, KeyE, 14}, {4, 0, 3, Key0, 0},  {4, 0, 0, KeyZ, -1},
        {5, 0, 0, KeyB, -1}, {5, 0, 3, KeyB, 11}, {6, 0, 0, KeyA, -1}, {6, 0, 3, KeyA, 10},
        {6, 0, 3, KeyQ, -1},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(resetProgramState());
        // The parameter digits start as 4 and 5 even where the effect is 0, so both an unwanted
        // write and the clearing of the parameters are visible.
        const Cell before{c.note, 2, 0, 9, c.effect, 4, 5};
        cellAt(0, 20, 1) = before;
        gEditor.currentRow = 20;
        gEditor.currentChannel = 1;
        gEditor.cursorColumn = c.column;
        pattern(c.key);
        Cell expected = before;
        if (c.expected >= 0) {
            // The fields are bytes in column order from note on, so the column number serves as
            // the index.
            uint8_t* fields = &expected.note;
            fields[c.column] = static_cast<uint8_t>(c.expected);
            // Typing effect 0 also clears its parameters: {0, 2, 0, 9, 3, 4, 5} becomes {0, 2, 0,
            // 9, 0, 0, 0}.
            if (c.column == 4 && c.expected == 0) {
                expected.paramHigh = expected.paramLow = 0;
            }
        }
        const std::string what = "column " + std::to_string(c.column) + " key " +
                                 std::to_string(c.key) + " note " + std::to_string(c.note) +
                                 " effect " + std::to_string(c.effect);
        EXPECT_TRUE(sameCell(cellAt(0, 20, 1), expected)) << what;
        // An accepted digit moves on by the edit step, which is 1 after a reset. A refused one
        // leaves the cursor where it was.
        EXPECT_EQ(gEditor.currentRow, c.expected >= 0 ? 21 : 20) << what;
        EXPECT_TRUE(platform_.toneLog().empty()) << what << ": a digit sounded a tone";
    }
}

TEST_F(EditorTest, TypedNoteStoresOctaveAndInstrumentAndKeepsTheEffect) {
    // The stored octave is base octave plus key offset, wrapped at 8: Q has offset 1, so base 7
    // gives 8, stored as 0, and 9 has offset 3, so base 6 gives 9, stored as 1. The instrument is
    // split into hex digits: 17 becomes 1 and 1, 31 becomes 1 and 15. Space stores the base octave
    // with note 0, while a cut and a release store octave 0.
    const struct {
        int baseOctave, instrument;
        uint8_t key;
        Cell expected;
    } cases[] = {
        {0, 1, KeyZ, {12, 0, 0, 1, 7, 8, 9}},
        {3, 1, KeyY, {9, 5, 0, 1, 7, 8, 9}},
        {7, 1, KeyQ, {12, 0, 0, 1, 7, 8, 9}},
        {6, 1, Key9, {1, 1, 0, 1, 7, 8, 9}},
        {2, 17, KeyP, {4, 5, 1, 1, 7, 8, 9}},
        {4, 31, KeyB, {7, 5, 1, 15, 7, 8, 9}},
        {5, 16, Space, {0, 5, 1, 0, 7, 8, 9}},
        // A cut and a release take the instrument digits as the empty note does.
        {5, 16, Key1, {NoteCut, 0, 1, 0, 7, 8, 9}},
        {3, 2, Equals, {NoteRelease, 0, 0, 2, 7, 8, 9}},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(resetProgramState());
        // The first four bytes differ from what the cases expect as a whole, while 7, 8 and 9 are
        // the effect and its parameters, which must survive the new note.
        cellAt(0, 40, 3) = Cell{3, 3, 0, 2, 7, 8, 9};
        gEditor.baseOctave = c.baseOctave;
        gEditor.currentInstrument = c.instrument;
        gEditor.currentRow = 40;
        gEditor.currentChannel = 3;
        pattern(c.key);
        EXPECT_TRUE(sameCell(cellAt(0, 40, 3), c.expected))
            << "key " << int(c.key) << " base octave " << c.baseOctave << " instrument "
            << c.instrument;
        EXPECT_EQ(gEditor.currentRow, 41);
    }
}

TEST_F(EditorTest, KeyBIsANoteInColumnZeroAndADigitElsewhere) {
    cellAt(0, 0, 0) = Cell{5, 1, 0, 1, 2, 0, 0};
    // B is semitone 7 of the run, so column 0 stores note 7, and as a hex digit it is 11. That is
    // above the largest octave digit, 7, and the largest instrument high digit, 1, hence the two
    // refusals.
    const int expected[7] = {7, -1, -1, 11, 11, 11, 11};
    // The columns are typed into the same Cell one after another, without a reset. Its note and
    // effect are never 0, so the refusals come from the digit's size and not from an unmet
    // precondition.
    for (int column = 0; column < 7; ++column) {
        const Cell cell = cellAt(0, 0, 0);
        gEditor.currentRow = 0;
        gEditor.cursorColumn = column;
        pattern(KeyB);
        const uint8_t* fields = &cellAt(0, 0, 0).note;
        if (expected[column] < 0) {
            EXPECT_TRUE(sameCell(cellAt(0, 0, 0), cell)) << "column " << column;
            EXPECT_EQ(gEditor.currentRow, 0) << "column " << column;
        } else {
            EXPECT_EQ(fields[column], expected[column]) << "column " << column;
            EXPECT_EQ(gEditor.currentRow, 1) << "column " << column;
        }
    }
}

TEST_F(EditorTest, EntryAtTheLastRowKeepsTheCursorThere) {
    gEditor.currentRow = 63;
    // The row is clamped after the entry is stored, so the next key still edits row 63, here in
    // the effect column.
    pattern(KeyZ);
    EXPECT_EQ(cellAt(0, 63, 0).note, 12);
    EXPECT_EQ(gEditor.currentRow, 63);
    gEditor.cursorColumn = 4;
    pattern(KeyF);
    EXPECT_EQ(cellAt(0, 63, 0).effect, 15);
    EXPECT_EQ(gEditor.currentRow, 63);
}

// Every entry moves on by the edit step, held at row 63; with a step of 0
// the effect and its high parameter digit move right to the next digit.
TEST_F(EditorTest, EntriesAdvanceByTheEditStep) {
    struct Case {
        const char* name;
        int step;
        int startRow, column;
        std::vector<uint8_t> keys;
        int row, endColumn;
    };
    // Three notes with step 4 go 0, 4, 8, 12; from row 60 with step 9 the sum 69 is held at 63.
    // With step 0 the digits F, 1, 8 take the cursor from column 4 to 5 to 6, where it stops.
    const std::vector<Case> cases = {
        {"notes by 4", 4, 0, 0, {KeyZ, KeyQ, Space}, 12, 0},
        {"Delete by 4", 4, 10, 0, {Delete}, 14, 0},
        {"a digit by 3", 3, 0, 4, {KeyF}, 3, 4},
        {"held at row 63", 9, 60, 0, {KeyZ}, 63, 0},
        {"step 0 stays on its row", 0, 5, 0, {KeyZ, KeyQ}, 5, 0},
        {"step 0: effect, high, low digit go right and stop", 0, 5, 4, {KeyF, Key1, Key8}, 5, 6},
        {"step 0 in the instrument stays", 0, 5, 3, {Key1}, 5, 3},
        {"a refused digit does not move", 0, 5, 5, {Key1}, 5, 5},  // no effect yet
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(resetProcessState());
        // The note lets the instrument digit be accepted, and effect 0 is what makes the last case
        // refuse its parameter digit.
        cellAt(0, c.startRow, 0) = Cell{1, 2, 0, 1, 0, 0, 0};
        // This has to follow the reset, which puts the step back to 1.
        setEditStep(c.step);
        gEditor.currentRow = c.startRow;
        gEditor.cursorColumn = c.column;
        for (uint8_t key : c.keys) {
            pattern(key);
        }
        EXPECT_EQ(gEditor.currentRow, c.row);
        EXPECT_EQ(gEditor.cursorColumn, c.endColumn);
    }
    // The table above checks only where the cursor ends. This run checks that the three digits
    // landed in effect, high and low parameter of one Cell: 15 * 256 + 1 * 16 + 8 = 0xF18.
    ASSERT_TRUE(resetProcessState());
    gEditor.cursorColumn = 4;
    setEditStep(0);
    for (uint8_t key : {KeyF, Key1, Key8}) {
        pattern(key);
    }
    const Cell& typed = cellAt(0, 0, 0);
    EXPECT_EQ(typed.effect * 256 + typed.paramHigh * 16 + typed.paramLow, 0xF18)
        << "F18 typed in one Cell";
}

TEST_F(EditorTest, AltDigitSetsTheEditStepAndSaysIt) {
    EXPECT_EQ(gEditor.editStep, 1) << "one row at start";
    const ModifierState alt = [] {
        ModifierState m{};
        m.leftAlt = 1;
        return m;
    }();
    for (const auto& [key, step] : {std::pair{Key0, 0}, std::pair{Key7, 7}, std::pair{Key2, 2}}) {
        // press() carries no modifiers, so the key goes through the platform's queue and
        // dispatchKey, which supplies the Alt state. 0, 7 and 2 are also note keys, so a handler
        // that ignored Alt would write a note.
        platform_.queueKey(key, alt);
        dispatchKey();
        EXPECT_EQ(gEditor.editStep, step);
        EXPECT_EQ(gFilesPanel.message, "edit step " + std::to_string(step));
    }
    EXPECT_EQ(cellAt(0, 0, 0).note, 0) << "Alt + 2 typed no note";
}

// The hex keys type the chosen field's value: one digit up to 15, within the
// field's largest; two for ActTimL (0..31), the first the high digit.
TEST_F(EditorTest, HexKeysTypeAnInstrumentFieldsValue) {
    struct Case {
        const char* name;
        int field;
        std::vector<uint8_t> keys;
        int value;
    };
    // In field 8 the first digit is stored at once as the high digit, 1 giving 16, and the second
    // is added, F giving 31. A first digit 2 would mean 32, past 31, and is refused. After 1 and 2
    // have made 18, the digit 0 begins a new value. With Right between, 16 becomes 17, and 8 then
    // counts as a first digit, 128, and is refused.
    const std::vector<Case> cases = {
        {"volume F", 3, {KeyF}, 15},
        {"duty 2", 0, {Key2}, 2},
        {"duty 7 is past its largest", 0, {Key7}, 0},
        {"hold note 1", 1, {Key1}, 1},
        {"ActTimL 1F", 8, {Key1, KeyF}, 31},
        {"ActTimL 1 alone stands as 10", 8, {Key1}, 16},
        {"ActTimL 07", 8, {Key0, Key7}, 7},
        {"ActTimL 2 starts no value", 8, {Key2}, 0},
        {"ActTimL: a third digit starts again", 8, {Key1, Key2, Key0}, 0},
        {"another key between forgets the first digit", 8, {Key1, Right, Key8}, 17},
        {"Left and Right still step", 3, {Key7, Right, Right, Left}, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(resetProcessState());
        gEditor.instrumentField = c.field;
        for (uint8_t key : c.keys) {
            instrument(key);
        }
        const Instrument& i = gSong.instruments[0];
        // The field table holds pointers to members, so the check reads the field through the
        // table's own entry, in record 0, which belongs to instrument 1, current after a reset.
        EXPECT_EQ(i.*InstrumentFieldTable[c.field].member, c.value);
    }
}

TEST_F(EditorTest, TypedNoteSoundsItsPitchAndSpaceSoundsNothing) {
    // The tick is set before the key, because the preview records the tick at which its tone
    // started.
    TickCounter.store(40);
    pattern(KeyY);  // A- at offset 2: 440 Hz with base octave 0
    ASSERT_EQ(platform_.toneLog().size(), 1u);
    EXPECT_NE(platform_.toneLog()[0].find("on 2711"), std::string::npos) << platform_.toneLog()[0];
    EXPECT_EQ(gEditor.previewStartTick, 40);

    // A later tick makes a restart visible: had Space begun a new preview, the start tick would
    // read 43.
    TickCounter.store(43);
    pattern(Space);
    EXPECT_EQ(platform_.toneLog().size(), 1u) << "Space sounded a tone";
    EXPECT_EQ(gEditor.previewStartTick, 40);
    // The entries walk down by one row each: the note at row 0, Space at 1, the cut at 2 and the
    // release at 3.
    EXPECT_EQ(cellAt(0, 1, 0).note, 0);

    pattern(Key1);
    pattern(Equals);
    EXPECT_EQ(platform_.toneLog().size(), 1u) << "a cut or a release sounded a tone";
    EXPECT_EQ(cellAt(0, 2, 0).note, NoteCut);
    EXPECT_EQ(cellAt(0, 3, 0).note, NoteRelease);
}

// --------------------------------------------------------- instrument editor

TEST_F(EditorTest, InstrumentFieldsStayWithinTheirRanges) {
    // Left and Right step by one and stop at the ends instead of wrapping. The largest values are
    // 3 for field 0, 15 for field 3, 7 for fields 5 and 7, 31 for field 8, and 1 for the others.
    // Up moves the field cursor and must leave the value alone, as the last case shows.
    const struct {
        int field;
        uint8_t value;
        uint8_t key;
        uint8_t expected;
    } cases[] = {
        {0, 3, Right, 3},   {0, 2, Right, 3},   {0, 0, Left, 0},  {1, 0, Right, 1},
        {1, 1, Right, 1},   {1, 1, Left, 0},    {2, 0, Right, 1}, {3, 15, Right, 15},
        {3, 14, Right, 15}, {3, 0, Left, 0},    {4, 1, Right, 1}, {5, 7, Right, 7},
        {5, 6, Right, 7},   {6, 1, Right, 1},   {7, 7, Right, 7}, {7, 3, Left, 2},
        {8, 30, Right, 31}, {8, 31, Right, 31}, {8, 0, Left, 0},  {8, 12, Up, 12},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(resetProgramState());
        gEditor.currentInstrument = 5;
        gEditor.instrumentField = c.field;
        // Instrument 5 lives in record 4, since numbers start at 1. The fields are bytes in field
        // order from dutyCycle, so the field number indexes them.
        uint8_t* fields = &gSong.instruments[4].dutyCycle;
        fields[c.field] = c.value;
        instrument(c.key);
        EXPECT_EQ(fields[c.field], c.expected)
            << "field " << c.field << " from " << int(c.value) << " key " << int(c.key);
    }
}

TEST_F(EditorTest, InstrumentFieldCursorClampsAtBothEnds) {
    instrument(Up);
    EXPECT_EQ(gEditor.instrumentField, 0);
    // Twelve presses are more than the nine fields need. The single Up afterwards must give 7,
    // which shows the surplus presses were not counted.
    for (int i = 0; i < 12; ++i) {
        instrument(Down);
    }
    EXPECT_EQ(gEditor.instrumentField, 8);
    instrument(Up);
    EXPECT_EQ(gEditor.instrumentField, 7);
}

TEST_F(EditorTest, InstrumentChangesGoToTheRecordOfTheCurrentNumberOnly) {
    // The two ends and one number between them: an index that is off by one would change a
    // neighbouring record or fall outside the list.
    for (int number : {1, 31, 17}) {
        ASSERT_TRUE(resetProgramState());
        gEditor.currentInstrument = number;
        gEditor.instrumentField = 3;
        instrument(Right);
        for (int n = 1; n <= InstrumentCount; ++n) {
            EXPECT_EQ(gSong.instruments[n - 1].volume, n == number ? 1 : 0)
                << "Right on instrument " << number << " changed record " << n - 1;
        }
    }
}

// --------------------------------------------------------- order list editor

struct OrderCase {
    const char* what;
    std::vector<uint8_t> list;  // the used entries; the spare ones are 0 unless `spare`
    int cursor;
    std::vector<uint8_t> keys;
    std::vector<uint8_t> expected;  // the used entries afterwards
    int spareIndex, spareValue;     // one spare entry to check, or -1
    int cursorAfter;
    // The test starts with pattern 9, so 9 here means that the keys left the current pattern
    // alone. Up and Down load the pattern of the entry they reach; Left, Right, Insert and Delete
    // do not.
    int patternAfter;
};

TEST_F(EditorTest, OrderListKeys) {
    // The cursor may stand one past the used entries, at the append position. In the last case
    // Down reaches spare entry 1 and loads its pattern 0, two Rights raise that entry to 2 without
    // lengthening the list, and Insert then makes entry 1 a used 0 and moves the 2 to entry 2.
    // Down at the limit stays put but still loads: after deleting the last of {3, 5, 7} it shows
    // the 7 left in entry 2.
    const OrderCase cases[] = {
        {"down from the start", {0}, 0, {Down}, {0}, 1, 0, 1, 0},
        {"down twice", {0}, 0, {Down, Down}, {0}, -1, 0, 1, 0},
        {"insert at the append position", {0}, 0, {Down, Insert}, {0, 0}, -1, 0, 1, 0},
        {"up at entry 0 takes entry 0", {6, 2}, 0, {Up}, {6, 2}, -1, 0, 0, 6},
        {"down shows the next entry", {6, 2}, 0, {Down}, {6, 2}, -1, 0, 1, 2},
        {"right at 31", {31}, 0, {Right}, {31}, -1, 0, 0, 9},
        {"left at 0", {0}, 0, {Left}, {0}, -1, 0, 0, 9},
        {"right raises, pattern stays", {4}, 0, {Right, Right}, {6}, -1, 0, 0, 9},
        {"insert in the middle", {3, 5, 7}, 1, {Insert}, {3, 0, 5, 7}, -1, 0, 1, 9},
        {"insert then delete", {3, 5, 7}, 1, {Insert, Delete}, {3, 5, 7}, 3, 0, 1, 9},
        {"delete the last", {3, 5, 7}, 2, {Delete}, {3, 5}, 2, 7, 2, 9},
        {"delete the last, then down", {3, 5, 7}, 2, {Delete, Down}, {3, 5}, 2, 7, 2, 7},
        {"delete in a list of two", {4, 9}, 0, {Delete}, {4}, 1, 9, 0, 9},
        {"delete in a list of one", {8}, 0, {Delete}, {8}, -1, 0, 0, 9},
        {"delete the first", {3, 5, 7, 2}, 0, {Delete}, {5, 7, 2}, 3, 0, 0, 9},
        {"raised spare entry moves on", {3}, 0, {Down, Right, Right, Insert}, {3, 0}, 2, 2, 1, 0},
    };
    for (const OrderCase& c : cases) {
        ASSERT_TRUE(resetProgramState());
        std::copy(c.list.begin(), c.list.end(), gSong.orderList);
        gSong.songLength = static_cast<int32_t>(c.list.size());
        gEditor.orderCursor = c.cursor;
        gEditor.currentPattern = 9;
        for (uint8_t key : c.keys) {
            order(key);
        }
        ASSERT_EQ(gSong.songLength, static_cast<int32_t>(c.expected.size())) << c.what;
        EXPECT_TRUE(std::equal(c.expected.begin(), c.expected.end(), gSong.orderList)) << c.what;
        if (c.spareIndex >= 0) {
            EXPECT_EQ(gSong.orderList[c.spareIndex], c.spareValue) << c.what;
        }
        EXPECT_EQ(gEditor.orderCursor, c.cursorAfter) << c.what;
        EXPECT_EQ(gEditor.currentPattern, c.patternAfter) << c.what;
    }
}

TEST_F(EditorTest, InsertIntoAFullListPushesTheLastEntryIntoTheSpare) {
    for (int i = 0; i < MaxSongLength; ++i) {
        gSong.orderList[i] = static_cast<uint8_t>(i % 32);
    }
    gSong.songLength = MaxSongLength;
    order(Insert);
    EXPECT_EQ(gSong.songLength, 127);
    EXPECT_EQ(gSong.orderList[0], 0);
    // Old entry i - 1 now sits at i. The last used entry, 126, ends in spare entry 127 with the
    // value 126 % 32 = 30, while the length stays 127.
    for (int i = 1; i <= 127; ++i) {
        ASSERT_EQ(gSong.orderList[i], (i - 1) % 32) << "entry " << i;
    }
}

TEST_F(EditorTest, OrderListStaysInsideTheListWhateverALoadedSongHolds) {
    // A song file may claim 128 entries and list patterns that do not exist.
    for (int i = 0; i < OrderListSize; ++i) {
        gSong.orderList[i] = static_cast<uint8_t>(200 + i % 50);
    }
    gSong.songLength = 128;
    gEditor.orderCursor = 120;
    // Seven presses take the cursor from 120 to 127 and the rest must not carry it further. The
    // patterns loaded on the way come from entries of 200 and more, held to 31.
    for (int i = 0; i < 20; ++i) {
        order(Down);
        ASSERT_LE(gEditor.orderCursor, 127);
        ASSERT_LE(gEditor.currentPattern, 31);
        ASSERT_GE(gEditor.currentPattern, 0);
    }
    order(Right);
    EXPECT_EQ(gSong.orderList[127], 31) << "an entry above 31 is brought back to 31";
    gSong.orderList[127] = 240;
    order(Left);
    // The clamp applies to the result of the step: 240 - 1 is still above 31, so Left gives 31 and
    // not 30.
    EXPECT_EQ(gSong.orderList[127], 31);
    order(Up);
    EXPECT_EQ(gEditor.orderCursor, 126);
    EXPECT_EQ(gEditor.currentPattern, 31);

    // A cursor left beyond the list by some other path reads and writes nothing.
    gEditor.orderCursor = 400;
    gEditor.currentPattern = 4;
    order(Right);
    order(Left);
    order(Insert);
    // The insertion itself has no effect at cursor 400, but the claimed length of 128 is still
    // brought down to 127.
    EXPECT_EQ(gSong.songLength, 127);
    order(Up);
    // Up brings a far cursor straight to the last entry instead of taking one step, to 399.
    EXPECT_EQ(gEditor.orderCursor, 127);

    // Lengths beyond the list must not carry the shifts past entry 127, where
    // the Song's next fields lie.
    const int32_t speed = gSong.speed;
    gSong.songLength = 300;
    gEditor.orderCursor = 0;
    order(Delete);
    // Delete lowers an excessive length by just one. It is the Insert below that caps it at 127.
    EXPECT_EQ(gSong.songLength, 299);
    EXPECT_EQ(gSong.speed, speed);
    order(Insert);
    EXPECT_EQ(gSong.songLength, 127);
    EXPECT_EQ(gSong.speed, speed);
    gSong.songLength = 0;
    order(Delete);
    // A song keeps at least one entry, so Delete on length 0 ends at 1.
    EXPECT_EQ(gSong.songLength, 1);
}

}  // namespace
}  // namespace vorbix
