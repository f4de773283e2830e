/*
 * Keeps one text screen in memory: cells are written or copied into the buffer, and flipScreen
 * hands the whole of it to the platform. allocateScreenBuffer must succeed before a cell is
 * written, since the writers check neither pointer nor coordinates. Modifier tests use the
 * snapshot from the last readModifierState.
 */
#include "screen/console.h"

#include <cstring>
#include <new>

#include "platform/process_reset.h"

namespace vorbix {

Console gConsole = {nullptr, 1, {}};

// A buffer already allocated is reused, so its address stays the same, but its cells are zeroed on
// every call.
bool allocateScreenBuffer() {
    if (gConsole.screenBuffer == nullptr) {
        gConsole.screenBuffer = new (std::nothrow) TextCell[ScreenCells];
        if (gConsole.screenBuffer == nullptr) {
            return false;
        }
    }
    std::memset(gConsole.screenBuffer, 0, ScreenCells * sizeof(TextCell));
    return true;
}

namespace {
// The cursor hidden, no modifier held, the ScreenBuffer cleared.
const bool ConsoleResetRegistered = registerReset(ResetStage::Modules, [] {
    gConsole.cursorHidden = 1;
    gConsole.modifiers = {};
    return allocateScreenBuffer();
});
}  // namespace

void putCell(int x, int y, int character, int foreground, int background, int blink) {
    TextCell& cell = gConsole.screenBuffer[y * ScreenColumns + x];
    cell.character = static_cast<uint8_t>(character);
    // Background must stay within 0..7, as 8 would set the blink bit; 14 on 1 blinking gives 14 +
    // 16 + 128 = 158.
    cell.attribute = static_cast<uint8_t>(foreground + background * 16 + blink * 128);
}

void setCellForeground(int x, int y, int foreground, int blink) {
    TextCell& cell = gConsole.screenBuffer[y * ScreenColumns + x];
    // The mask keeps only the background, so the old blink goes too: 0x1E with foreground 7 and
    // blink 0 becomes 0x17.
    cell.attribute = static_cast<uint8_t>((cell.attribute & 0x70) | foreground | blink * 128);
}

void copyMainTemplate(const TextCell* mainTemplate) {
    std::memcpy(gConsole.screenBuffer, mainTemplate, MainTemplateCells * sizeof(TextCell));
    for (int i = MainTemplateCells; i < ScreenCells; ++i) {
        gConsole.screenBuffer[i] = ZeroCell;
    }
}

// `rows` must not exceed the screen's height; the rows below are cleared so nothing of the
// previous page remains.
void copyPage(const TextCell* page, int rows) {
    const int copied = rows * ScreenColumns;
    std::memcpy(gConsole.screenBuffer, page, copied * sizeof(TextCell));
    for (int i = copied; i < ScreenCells; ++i) {
        gConsole.screenBuffer[i] = ZeroCell;
    }
}

void setFiftyRowMode() { gPlatform->setFiftyRowMode(); }

void waitVerticalRetrace() { gPlatform->waitVerticalRetrace(); }

void setCursor(int x, int y) { gPlatform->setCursor(x, y, gConsole.cursorHidden != 0); }

void flipScreen() { gPlatform->showPage(gConsole.screenBuffer); }

uint8_t pollKey() { return gPlatform->pollKey(); }

void readModifierState() { gConsole.modifiers = gPlatform->readModifierState(); }

bool anyModifierHeld() {
    const ModifierState& m = gConsole.modifiers;
    return m.leftShift || m.rightShift || m.leftAlt || m.rightAlt || m.leftCtrl || m.rightCtrl;
}

}  // namespace vorbix
