// The live parts of the main screen, drawn over the MainTemplate every frame
// from the Song and the EditorState alone. The views change nothing but the
// ScreenBuffer, the hardware cursor and cursorHidden.
#pragma once

#include <cstdint>

namespace vorbix {

// Foregrounds of one pattern row's elements, all on black without blink.
struct ColourScheme {
    uint8_t note;         // note name, octave, effect and parameter digits
    uint8_t instrument;   // instrument digits
    uint8_t placeholder;  // the "-" of empty fields
};

constexpr ColourScheme NormalScheme = {0x0A, 0x02, 0x01};
// Every eighth pattern row (8, 16, ... 56) stands out as a beat.
constexpr ColourScheme BeatScheme = {0x0F, 0x0E, 0x09};

extern const char HexDigits[17];
// Two characters for each note 1..12; entry 0 is unused.
extern const char NoteNames[13][3];
extern const char OnOffLabels[2][4];
// Screen column, within a channel's 11, of each cursorColumn 0..6.
extern const uint8_t CursorColumnOffsets[7];

// The screen row that always shows currentRow; the pattern scrolls under it.
constexpr int CursorScreenRow = 32;
constexpr int PatternAreaTop = 16;
constexpr int PatternAreaBottom = 48;

constexpr int ChannelHeadingRow = 15;
// Foreground of the marked playing row, and of a muted channel's heading.
constexpr uint8_t PlayingRowColour = 0x0E;
constexpr uint8_t MutedHeadingColour = 0x0C;

// One whole frame of the main screen: the MainTemplate, composeFrame, the
// retrace wait and the flip.
void showMainScreen();

// Sets cursorHidden (0 in EditMode 0), places the cursor at the pattern cursor
// on row 32, and draws the instrument panel, order list, header values and the
// 33 rows of the pattern area, then the playback's PlayingMarks.
void composeFrame();

// The current instrument's number at (61..62, 19) and its nine fields on rows
// 20..28; in EditMode 1 the row of instrumentField turns white.
void drawInstrumentPanel();
// Rows 3..12 of the order list box, the entry under orderCursor on row 7.
void drawOrderList();
// Octave, pattern, row and speed as two hex digits at columns 25..26 of rows
// 2, 4, 6 and 8.
void drawHeaderValues();
// Pattern row `row` (0..63) of the current Pattern on screen row `y` (16..48).
void drawPatternRow(int row, int y, const ColourScheme& scheme);
// The fields of pattern row `row` on screen row `y` that the block selection
// covers turn to a blue background.
void markSelection(int row, int y);
// A line over columns 0..54 with `junction` at columns 10, 21, 32, 43 and 54.
void drawSeparatorRow(int y, int junction);
// Spaces over columns 0..53; the zigzag at column 54 stays.
void drawBlankRow(int y);

}  // namespace vorbix
