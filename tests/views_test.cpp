// The views drawn over the main screen: the pattern area's rows, separators
// and colour schemes, the header values, the order list window, the
// instrument panel and the hardware cursor.
#include "screen/views.h"

#include <gtest/gtest.h>

#include <string>

#include "core/process_state.h"
#include "edit/editor_state.h"
#include "platform/headless/headless.h"
#include "playback/playback.h"
#include "screen/console.h"
#include "song/song.h"

namespace vorbix {
namespace {

// Every cell the views leave alone keeps this, so a stray write shows.
constexpr TextCell Marker = {'#', 0x42};

// The view tests start from this uniform background instead of the real template. A view that
// skips a cell it should draw, or draws one it should leave alone, then shows up as a difference
// from the marker.
void fill() {
    for (int i = 0; i < ScreenCells; ++i) {
        gConsole.screenBuffer[i] = Marker;
    }
}
// Cells are stored row after row, so an x at or past ScreenColumns lands in the next row. No
// bounds check happens here; callers keep x and y on the screen.
const TextCell& at(int x, int y) { return gConsole.screenBuffer[y * ScreenColumns + x]; }
// Reads characters and ignores attributes. A '#' in the result may therefore be an untouched cell
// or a drawn one; isMarker() tells the two apart unless the drawn cell has the marker's colour
// too.
std::string text(int x, int y, int length) {
    std::string s;
    for (int i = 0; i < length; ++i) {
        s += static_cast<char>(at(x + i, y).character);
    }
    return s;
}
// Both halves must match, so a cell that was merely recoloured counts as touched even though its
// character is still '#'.
bool isMarker(int x, int y) {
    return at(x, y).character == Marker.character && at(x, y).attribute == Marker.attribute;
}
// Redraws from scratch, as the main loop does after copying the template.
void frame() {
    // Without the refill, cells drawn by the previous case would survive into this one, and a
    // check that a cell is left alone would see old output.
    fill();
    composeFrame();
}

class ViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resetProcessState());
        gPlatform = &platform_;
        fill();
    }
    // The global must not outlive its target: platform_ is a member and is destroyed with the
    // fixture soon after this runs.
    void TearDown() override { gPlatform = nullptr; }

    HeadlessPlatform platform_;
};

// ------------------------------------------------------------- pattern area

// What a screen row of the pattern area shows: b blank, T the separator above
// row 0, U the one below row 63, n a pattern row in the normal scheme, B one
// in the beat scheme.
char kindOfRow(int y) {
    // The order matters: blanks and separators are recognised by column 0, and whatever remains is
    // taken for a pattern row. An unexpected colour there gives '?', which matches no expected
    // string.
    const TextCell& first = at(0, y);
    if (first.character == ' ' && first.attribute == 0x0F) {
        return 'b';
    }
    if (first.character == 196 && first.attribute == 0x07) {
        // Column 10 is the first junction between channels. Anything other than 194 counts as 'U'
        // here; the test itself checks the exact junction character afterwards.
        return at(10, y).character == 194 ? 'T' : 'U';
    }
    // The scheme is read from channel 0's effect column, which has the note colour only when an
    // effect is set. The caller must therefore fill that effect in every row, as an empty one is
    // drawn in the placeholder colour.
    const TextCell& effect = at(7, y);
    return effect.attribute == BeatScheme.note     ? 'B'
           : effect.attribute == NormalScheme.note ? 'n'
                                                   : '?';
}

TEST_F(ViewTest, PatternAreaScrollsUnderTheCursorRow) {
    // Channel 0 of every row shows the row number as its effect parameter.
    for (int r = 0; r < PatternRowCount; ++r) {
        // Effect 15 is non-zero, so even row 0 shows its parameter instead of dashes. Row 63
        // splits into 3 and 15 and reads "F3F".
        cellAt(0, r, 0) = Cell{0, 0, 0, 0, 15, uint8_t(r >> 4), uint8_t(r & 15)};
    }
    // Each string has 33 characters, and index 16 is the cursor row, screen row 32. With
    // currentRow 8, index 7 is screen row 23, which maps to 8 + 23 - 32 = -1, the separator above
    // row 0. Every eighth row has the beat scheme except row 0, which stays normal.
    const struct {
        int currentRow;
        const char* rows;  // screen rows 16..48
    } cases[] = {
        {0, "bbbbbbbbbbbbbbbTnnnnnnnnBnnnnnnnB"},  {8, "bbbbbbbTnnnnnnnnBnnnnnnnBnnnnnnnB"},
        {15, "TnnnnnnnnBnnnnnnnBnnnnnnnBnnnnnnn"}, {16, "nnnnnnnnBnnnnnnnBnnnnnnnBnnnnnnnB"},
        {48, "BnnnnnnnBnnnnnnnBnnnnnnnBnnnnnnnU"}, {63, "nBnnnnnnnBnnnnnnnUbbbbbbbbbbbbbbb"},
    };
    for (const auto& c : cases) {
        gEditor.currentRow = c.currentRow;
        frame();
        std::string kinds;
        for (int y = PatternAreaTop; y <= PatternAreaBottom; ++y) {
            kinds += kindOfRow(y);
        }
        EXPECT_EQ(kinds, c.rows) << "currentRow " << c.currentRow;
        // The second pass goes by the expected kinds, not those read back, so a row of the wrong
        // kind also fails on its contents.
        for (int y = PatternAreaTop; y <= PatternAreaBottom; ++y) {
            // Pattern row shown on screen row y. It runs from -16 to 78 over these cases; the hex
            // check below uses it only for pattern rows, where it lies within 0..63.
            const int n = c.currentRow + y - CursorScreenRow;
            const char kind = c.rows[y - PatternAreaTop];
            if (kind == 'n' || kind == 'B') {
                const char hex[] = "0123456789ABCDEF";
                const std::string expected = {'F', hex[n >> 4], hex[n & 15]};
                EXPECT_EQ(text(7, y, 3), expected) << "screen row " << y;
                // Column 3 is the gap after the note, 10 the line between channels 0 and 1, and 54
                // the first column past the PCM column.
                EXPECT_TRUE(isMarker(10, y) && isMarker(3, y) && isMarker(54, y))
                    << "a pattern row wrote over the template at screen row " << y;
            }
            if (kind == 'T' || kind == 'U') {
                const int junction = kind == 'T' ? 194 : 193;
                for (int x = 0; x <= 54; ++x) {
                    // A channel takes ten columns plus one for the line, so junctions fall on 10,
                    // 21, 32, 43 and 54.
                    const int expected = x % 11 == 10 ? junction : 196;
                    ASSERT_EQ(at(x, y).character, expected) << "separator column " << x;
                    ASSERT_EQ(at(x, y).attribute, 0x07) << "separator column " << x;
                }
                EXPECT_TRUE(isMarker(55, y));
            }
            if (kind == 'b') {
                EXPECT_EQ(text(0, y, 54), std::string(54, ' ')) << "screen row " << y;
                EXPECT_TRUE(isMarker(54, y)) << "the zigzag at screen row " << y;
            }
        }
    }
}

TEST_F(ViewTest, CellsShowTheirFieldsInTheSchemeColours) {
    // One-letter names keep the attribute tables below aligned with the ten characters they
    // describe. K stands for the gap columns +3 and +6, which must keep the template's colour.
    const uint8_t N = NormalScheme.note, I = NormalScheme.instrument, P = NormalScheme.placeholder;
    const uint8_t bN = BeatScheme.note, bI = BeatScheme.instrument, bP = BeatScheme.placeholder;
    const uint8_t K = Marker.attribute;
    // The cell lists note, octave, two instrument digits, effect and two parameter digits. An
    // instrument shows only beside a pitched note, and a parameter only with a non-zero effect:
    // {12, 7, 1, 15, 0, 9, 9} gives C-7 and 1F but hides the 99. Rows 16 and 56 exercise the beat
    // scheme, rows 5 and 0 the normal one.
    const struct {
        Cell cell;
        int row;
        const char* shown;  // columns +0..+9 of the channel; '#' keeps the template
        uint8_t attributes[10];
    } cases[] = {
        {{0, 0, 1, 2, 0, 3, 4}, 5, "---#--#---", {P, P, P, K, P, P, K, P, P, P}},
        {{1, 3, 0, 0, 12, 0, 15}, 5, "C#3#--#C0F", {N, N, N, K, P, P, K, N, N, N}},
        {{12, 7, 1, 15, 0, 9, 9}, 5, "C-7#1F#---", {N, N, N, K, I, I, K, P, P, P}},
        {{9, 2, 0, 1, 15, 0, 6}, 16, "A-2#01#F06", {bN, bN, bN, K, bI, bI, K, bN, bN, bN}},
        {{0, 0, 0, 0, 0, 0, 0}, 56, "---#--#---", {bP, bP, bP, K, bP, bP, K, bP, bP, bP}},
        {{6, 0, 0, 3, 1, 10, 11}, 0, "F#0#03#1AB", {N, N, N, K, I, I, K, N, N, N}},
        // A cut and a release in the note's colour, their instrument hidden.
        {{NoteCut, 0, 0, 3, 4, 3, 7}, 5, "^^^#--#437", {N, N, N, K, P, P, K, N, N, N}},
        {{NoteRelease, 0, 1, 2, 14, 12, 1},
         16,
         "===#--#EC1",
         {bN, bN, bN, K, bP, bP, K, bN, bN, bN}},
    };
    for (const auto& c : cases) {
        for (int channel = 0; channel < ChannelCount; ++channel) {
            // Clears the cell left by the previous channel or case. It also resets the editor, so
            // the pattern and row have to be set again after it.
            ASSERT_TRUE(resetProgramState());
            // A pattern other than 0 makes the cases with a note fail if the view reads a fixed
            // pattern.
            gEditor.currentPattern = 7;
            gEditor.currentRow = c.row;
            cellAt(7, c.row, channel) = c.cell;
            frame();
            const int x = 11 * channel;
            EXPECT_EQ(text(x, CursorScreenRow, 10), c.shown)
                << "row " << c.row << " channel " << channel;
            for (int i = 0; i < 10; ++i) {
                EXPECT_EQ(at(x + i, CursorScreenRow).attribute, c.attributes[i])
                    << "row " << c.row << " channel " << channel << " column +" << i;
            }
            EXPECT_EQ(text(44, CursorScreenRow, 10), std::string(10, '#')) << "the PCM column";
        }
    }
}

// ------------------------------------------------------------ header values

TEST_F(ViewTest, ThePlayingRowIsMarkedAndMutedChannelsSaySo) {
    gEditor.currentPattern = 3;
    gEditor.currentRow = 10;
    // Pattern 3, row 12, and a mute mask whose bits 0 and 2 are set, so channels 0 and 2 are
    // muted. Their headings start at 3 and 3 + 2 * 11 = 25.
    gPlayback.marks = PlayingMarks{3, 12, 0x05};
    frame();
    const int y = CursorScreenRow + 2;  // row 12
    for (int x = 0; x < 43; ++x) {
        if (x % 11 == 10) {
            EXPECT_TRUE(isMarker(x, y)) << "the line between channels stays, column " << x;
        } else {
            // The mask keeps the foreground alone, so the mark may leave the background as it was.
            // The gaps inside a channel are recoloured as well.
            EXPECT_EQ(at(x, y).attribute & 0x0F, PlayingRowColour) << "column " << x;
        }
    }
    EXPECT_EQ(at(44, y).character, 17) << "the arrow beside the playing row";
    EXPECT_NE(at(0, y - 1).attribute & 0x0F, PlayingRowColour) << "only that row";
    EXPECT_EQ(text(3, ChannelHeadingRow, 4), "MUTE");
    EXPECT_EQ(at(3, ChannelHeadingRow).attribute, MutedHeadingColour);
    EXPECT_TRUE(isMarker(14, ChannelHeadingRow)) << "channel 1 keeps the template's heading";
    EXPECT_EQ(text(25, ChannelHeadingRow, 4), "MUTE");

    gEditor.currentPattern = 4;  // another pattern on screen: no mark
    frame();
    EXPECT_NE(at(0, y).attribute & 0x0F, PlayingRowColour);
    EXPECT_TRUE(isMarker(44, y));
    // The checks above are EXPECTs, which do not leave the test on failure, so the marks are
    // cleared even then.
    gPlayback.marks = PlayingMarks{};
}

TEST_F(ViewTest, HeaderValuesAreTwoHexDigitsInWhite) {
    gEditor.baseOctave = 3;
    gEditor.currentPattern = 31;
    gEditor.currentRow = 63;
    frame();
    // The first three values are the ones set above: 3, 31 and 63. The 06 on row 8 is not set here
    // and comes from the state after the reset in SetUp().
    const struct {
        int y;
        const char* shown;
    } cases[] = {{2, "03"}, {4, "1F"}, {6, "3F"}, {8, "06"}};
    for (const auto& c : cases) {
        EXPECT_EQ(text(25, c.y, 2), c.shown) << "header row " << c.y;
        EXPECT_EQ(at(25, c.y).attribute, 0x0F);
        EXPECT_EQ(at(26, c.y).attribute, 0x0F);
        EXPECT_TRUE(isMarker(24, c.y) && isMarker(27, c.y));
    }
}

// --------------------------------------------------------------- order list

TEST_F(ViewTest, OrderListWindowCentresTheCursorEntryOnRowSeven) {
    // The cursor entry belongs on row 7, four below row 3, so first is orderCursor - 4. The cursor
    // may lie past the end: length 10 with cursor 12 shows entries 8 and 9, and with cursor 14
    // nothing.
    const struct {
        int songLength, orderCursor, editMode;
        int first;  // entry on screen row 3, counting on downwards; rows outside the song stay
    } cases[] = {
        {1, 0, 0, -4},   {20, 10, 0, 6}, {20, 0, 2, -4},  {10, 12, 0, 8},
        {10, 14, 0, 10}, {10, 10, 2, 6}, {20, 19, 2, 15}, {128, 127, 2, 123},
    };
    for (int i = 0; i < OrderListSize; ++i) {
        // The value never equals its index, so a view that printed the entry number twice would
        // fail. Entry 10, for example, holds 31.
        gSong.orderList[i] = static_cast<uint8_t>((3 * i + 1) & 31);
    }
    const char hex[] = "0123456789ABCDEF";
    for (const auto& c : cases) {
        gSong.songLength = c.songLength;
        gEditor.orderCursor = c.orderCursor;
        gEditor.editMode = static_cast<EditMode>(c.editMode);
        frame();
        for (int y = 3; y <= 12; ++y) {
            const int entry = c.first + y - 3;
            const std::string what = "length " + std::to_string(c.songLength) + " cursor " +
                                     std::to_string(c.orderCursor) + " row " + std::to_string(y);
            if (entry < 0 || entry >= c.songLength) {
                EXPECT_EQ(text(9, y, 5), "#####") << what << " should stay empty";
                continue;
            }
            const int value = gSong.orderList[entry];
            // The '#' in the middle is column 11, which the view leaves to the template.
            const std::string expected = {hex[entry >> 4], hex[entry & 15], '#', hex[value >> 4],
                                          hex[value & 15]};
            EXPECT_EQ(text(9, y, 5), expected) << what;
            // Mode 2 highlights row 7, but only if an entry is there: with length 10 and cursor 10
            // the row is empty and the loop has already moved on.
            const bool selected = y == 7 && c.editMode == 2;
            EXPECT_EQ(at(9, y).attribute, selected ? 0x1F : 0x17) << what;
            EXPECT_EQ(at(10, y).attribute, selected ? 0x1F : 0x17) << what;
            EXPECT_EQ(at(12, y).attribute, selected ? 0x1F : 0x18) << what;
            EXPECT_EQ(at(13, y).attribute, selected ? 0x1F : 0x18) << what;
        }
        EXPECT_TRUE(isMarker(9, 2) && isMarker(9, 13));
    }
    // A length beyond the list from a song file shows only the entries there are.
    gSong.songLength = 300;
    // The window starts at entry 130 - 4 = 126, so rows 3 and 4 hold the last two entries and row
    // 5 would be entry 128. Entry 126 holds (3 * 126 + 1) & 31 = 27, shown as 1B.
    gEditor.orderCursor = 130;
    frame();
    EXPECT_EQ(text(9, 3, 5), "7E#1B");
    EXPECT_EQ(text(9, 4, 5), "7F#1E");
    EXPECT_EQ(text(9, 5, 5), "#####");
}

// --------------------------------------------------------- instrument panel

TEST_F(ViewTest, InstrumentPanelShowsTheCurrentInstrumentsFields) {
    // Instrument numbers start at 1 while the array starts at 0, so this is instrument 31.
    // Instrument 2 is left as reset and shows zeros and OFF.
    gSong.instruments[30] = Instrument{3, 1, 0, 15, 1, 7, 0, 5, 31};
    gSong.instruments[0] = Instrument{1, 0, 1, 2, 0, 3, 1, 4, 9};
    const struct {
        int instrument;
        const char* number;
        const char* values[9];  // columns 76..78 of rows 20..28
    } cases[] = {
        {31, "1F", {"#03", "ON!", "OFF", "#0F", "ON!", "#07", "OFF", "#05", "#1F"}},
        {1, "01", {"#01", "OFF", "ON!", "#02", "OFF", "#03", "ON!", "#04", "#09"}},
        {2, "02", {"#00", "OFF", "OFF", "#00", "OFF", "#00", "OFF", "#00", "#00"}},
    };
    for (const auto& c : cases) {
        gEditor.currentInstrument = c.instrument;
        frame();
        EXPECT_EQ(text(61, 19, 2), c.number);
        EXPECT_EQ(at(61, 19).attribute, 0x0F);
        EXPECT_TRUE(isMarker(60, 19) && isMarker(63, 19));
        for (int k = 0; k < 9; ++k) {
            // Numbers fill columns 77 and 78 and leave 76 to the template, hence their '#'; ON!
            // and OFF use all three columns.
            EXPECT_EQ(text(76, 20 + k, 3), c.values[k])
                << "instrument " << c.instrument << " field " << k;
            EXPECT_EQ(at(78, 20 + k).attribute, 0x37);
            EXPECT_TRUE(isMarker(79, 20 + k));
        }
    }
}

TEST_F(ViewTest, InstrumentPanelFootNamesTheSequencesTheInstrumentHas) {
    // Index 4 belongs to instrument 5 and index 6 to instrument 7. Instrument 6 lies between them
    // without sequences, so an index off by one in either direction shows.
    gSong.sequences[4][SequenceVolume].length = 3;
    gSong.sequences[4][SequencePitch].length = 1;
    gSong.sequences[6][SequenceDuty].length = 252;
    const struct {
        int instrument;
        const char* foot;  // columns 68..75 of row 29; "" where nothing is drawn
    } cases[] = {{5, "SEQ#V-P-"}, {7, "SEQ#---D"}, {1, ""}, {6, ""}};
    for (const auto& c : cases) {
        gEditor.currentInstrument = c.instrument;
        frame();
        for (int x = 56; x <= 79; ++x) {
            // Column 71 is the gap between SEQ and the four flags and stays untouched even when
            // the foot is drawn.
            const bool drawn = c.foot[0] != '\0' && x >= 68 && x <= 75 && x != 71;
            EXPECT_EQ(isMarker(x, 29), !drawn) << "instrument " << c.instrument << " column " << x;
        }
        if (c.foot[0] != '\0') {
            EXPECT_EQ(text(68, 29, 8), c.foot) << "instrument " << c.instrument;
            EXPECT_EQ(at(68, 29).attribute, 0x3F);
        }
    }
}

TEST_F(ViewTest, InstrumentFieldRowTurnsWhiteOnlyInTheInstrumentEditor) {
    const struct {
        int editMode, field;
        int highlightedRow;  // -1: none
    } cases[] = {{1, 8, 28}, {1, 0, 20}, {1, 4, 24}, {0, 4, -1}, {2, 4, -1}};
    // Field k sits on row 20 + k, so field 8 lights row 28. Modes 0 and 2 keep field 4 selected to
    // show that the mode alone turns the highlight off.
    for (const auto& c : cases) {
        gEditor.editMode = static_cast<EditMode>(c.editMode);
        gEditor.instrumentField = c.field;
        frame();
        for (int y = 20; y <= 28; ++y) {
            const bool lit = y == c.highlightedRow;
            // Template cells keep their background under the new foreground.
            EXPECT_EQ(at(57, y).attribute, lit ? 0x4F : Marker.attribute) << "row " << y;
            EXPECT_EQ(at(75, y).attribute, lit ? 0x4F : Marker.attribute) << "row " << y;
            // The value cells are drawn on background 3, so lighting changes 0x37 to 0x3F, while
            // the template's 0x42 becomes 0x4F.
            EXPECT_EQ(at(78, y).attribute, lit ? 0x3F : 0x37) << "row " << y;
            EXPECT_TRUE(isMarker(56, y) && isMarker(79, y));
            EXPECT_EQ(at(57, y).character, '#');
        }
    }
}

// ------------------------------------------------------------------- cursor

TEST_F(ViewTest, CursorFollowsThePatternCursorAndHidesOutsideThePatternEditor) {
    // x is 11 * channel plus the column's offset within the channel, which skips the gaps: column
    // 3 is at +5, so channel 2 gives 22 + 5 = 27. Column 1 is at +2, the octave digit, since the
    // note name takes two cells.
    const struct {
        int editMode, channel, column;
        int x;
        bool hidden;
    } cases[] = {
        {0, 2, 3, 27, false}, {1, 2, 3, 27, true},  {2, 2, 3, 27, true},  {0, 0, 0, 0, false},
        {0, 3, 6, 42, false}, {0, 1, 4, 18, false}, {0, 1, 1, 13, false}, {0, 0, 5, 8, false},
    };
    for (const auto& c : cases) {
        gEditor.editMode = static_cast<EditMode>(c.editMode);
        gEditor.currentChannel = c.channel;
        gEditor.cursorColumn = c.column;
        frame();
        // The position is checked in hidden cases too: it keeps following the pattern cursor while
        // another editor is active.
        EXPECT_EQ(platform_.cursorX(), c.x) << "channel " << c.channel << " column " << c.column;
        EXPECT_EQ(platform_.cursorY(), 32);
        EXPECT_EQ(platform_.cursorHidden(), c.hidden) << "edit mode " << c.editMode;
        // The console's own flag and the state the platform received must agree.
        EXPECT_EQ(gConsole.cursorHidden, c.hidden ? 1 : 0);
    }
}

}  // namespace
}  // namespace vorbix
