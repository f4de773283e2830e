#include "platform/sdl/text_renderer.h"

#include "platform/sdl/vga_font.h"

namespace vorbix {

const Rgb VgaPalette[16] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF},
};

CellLook lookOf(TextCell cell, bool cursorHere, bool blinkVisible, bool cursorVisible) {
    const bool blinking = (cell.attribute & 0x80) != 0;
    return CellLook{cell, blinking && !blinkVisible, cursorHere && cursorVisible};
}

void drawCell(const CellLook& look, uint8_t* out, int stride) {
    const uint8_t foreground = look.cell.attribute & 0x0F;
    const uint8_t background = (look.cell.attribute >> 4) & 0x07;
    const uint8_t code = look.cell.character;
    const uint8_t* glyph = VgaFont8x8 + code * CellHeight;
    // The VGA's line graphics mode: only these codes join up across the gap.
    const bool extendNinth = code >= 192 && code <= 223;
    for (int row = 0; row < CellHeight; ++row) {
        uint8_t* pixel = out + row * stride;
        if (look.cursor) {
            for (int x = 0; x < CellWidth; ++x) {
                pixel[x] = foreground;
            }
            continue;
        }
        const uint8_t bits = look.blinkHidden ? 0 : glyph[row];
        for (int x = 0; x < 8; ++x) {
            pixel[x] = (bits & (0x80 >> x)) ? foreground : background;
        }
        pixel[8] = (extendNinth && (bits & 0x01)) ? foreground : background;
    }
}

void drawPage(const TextCell* page, int cursorX, int cursorY, bool cursorHidden, bool blinkVisible,
              bool cursorVisible, uint8_t* out) {
    for (int y = 0; y < ScreenRows; ++y) {
        for (int x = 0; x < ScreenColumns; ++x) {
            const bool cursorHere = !cursorHidden && x == cursorX && y == cursorY;
            const CellLook look =
                lookOf(page[y * ScreenColumns + x], cursorHere, blinkVisible, cursorVisible);
            drawCell(look, out + y * CellHeight * NativeWidth + x * CellWidth, NativeWidth);
        }
    }
}

}  // namespace vorbix
