// The text screen: the ScreenBuffer that every drawing operation writes, the
// helpers that write cells, and the console operations of the main loop
// (retrace wait, flip, cursor, keyboard reads). The display changes only at
// flipScreen and setCursor.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorbix {

constexpr int MainTemplateCells = 3984;  // rows 0..48 and columns 0..63 of row 49
constexpr TextCell ZeroCell = {0, 0};

struct Console {
    TextCell* screenBuffer;   // 4000 cells, row-major; allocated at start-up
    uint8_t cursorHidden;     // 1 hides the hardware cursor; starts at 1
    ModifierState modifiers;  // as read by the last readModifierState
};

extern Console gConsole;

// Obtains the ScreenBuffer (once) and clears it to ZeroCells. False on failure.
bool allocateScreenBuffer();

// The cell at (x, y): character, attribute = fg + 16 bg + 128 blink. No checks.
void putCell(int x, int y, int character, int foreground, int background, int blink);
// Attribute of (x, y) becomes (old AND 0x70) OR fg OR 128 blink; character kept.
void setCellForeground(int x, int y, int foreground, int blink);
// Cells 0..3983 from `mainTemplate`, cells 3984..3999 ZeroCells.
void copyMainTemplate(const TextCell* mainTemplate);
// Rows 0..rows-1 from `page`, rows rows..49 ZeroCells (rows 1..50).
void copyPage(const TextCell* page, int rows);

void setFiftyRowMode();
void waitVerticalRetrace();
// Shape from cursorHidden (block or hidden), then moves the cursor to (x, y).
void setCursor(int x, int y);
// Shows the ScreenBuffer.
void flipScreen();
// Next waiting ScanCode, or 0 at once.
uint8_t pollKey();
// Refreshes gConsole.modifiers from the keys held now.
void readModifierState();
// True when any of the six modifier flags is set.
bool anyModifierHeld();

}  // namespace vorbix
