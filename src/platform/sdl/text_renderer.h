// Draws the 80x50 colour text page as a VGA shows it in 80x50 text mode:
// 9x8-pixel cells (720x400 in all), the 16-colour palette, blinking
// characters and the block cursor. Pixels come out as palette indices 0..15;
// the window and the PNG writer turn them into colours and scale them.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorbix {

constexpr int CellWidth = 9;
constexpr int CellHeight = 8;
constexpr int NativeWidth = ScreenColumns * CellWidth;  // 720
constexpr int NativeHeight = ScreenRows * CellHeight;   // 400

struct Rgb {
    uint8_t r, g, b;
};

// The 16 text colours by number (levels 00, 55, AA, FF; colour 6 is AA5500).
extern const Rgb VgaPalette[16];

// The text refresh of the VGA in 80x50: 25.175 MHz dot clock, 800 dots by 449
// lines a frame, about 70.086 Hz. A frame lasts 359200 / 25175000 s, which is
// 14368000000 / 1007 ns exactly; the sums below stay exact and never overflow
// within a run.
constexpr int64_t FrameNsNumerator = 14368000000;
constexpr int64_t FrameNsDenominator = 1007;
// Nanoseconds from the clock's origin to the start of frame n (n >= 0),
// rounded up so that frameAtNs(frameStartNs(n)) is n.
constexpr int64_t frameStartNs(int64_t n) {
    return n / FrameNsDenominator * FrameNsNumerator +
           (n % FrameNsDenominator * FrameNsNumerator + FrameNsDenominator - 1) /
               FrameNsDenominator;
}
// The frame running `ns` nanoseconds after the origin (ns >= 0).
constexpr int64_t frameAtNs(int64_t ns) {
    return ns / FrameNsNumerator * FrameNsDenominator +
           ns % FrameNsNumerator * FrameNsDenominator / FrameNsNumerator;
}

// Blinking characters are shown for 16 frames, then hidden for 16.
constexpr bool blinkPhaseVisible(int64_t frame) { return (frame / 16) % 2 == 0; }
// The cursor is shown for 8 frames, then hidden for 8.
constexpr bool cursorPhaseVisible(int64_t frame) { return (frame / 8) % 2 == 0; }

// What one cell looks like, as far as its pixels go; equal looks draw equal
// pixels, so a window repaints only cells whose look changed.
struct CellLook {
    TextCell cell;
    bool blinkHidden;  // a blinking character in the phase that hides it
    bool cursor;       // the cursor block is drawn over it
    bool operator==(const CellLook& other) const {
        return cell.character == other.cell.character && cell.attribute == other.cell.attribute &&
               blinkHidden == other.blinkHidden && cursor == other.cursor;
    }
};

// The look of `cell` in the given phases. `cursorHere`: the hardware cursor
// is on this cell and not hidden.
CellLook lookOf(TextCell cell, bool cursorHere, bool blinkVisible, bool cursorVisible);

// The 9x8 palette indices of one cell, row by row, written at `out` with
// `stride` bytes between rows. The 9th column repeats the 8th for the line
// drawing codes 192..223 and shows the background otherwise.
void drawCell(const CellLook& look, uint8_t* out, int stride);

// The whole page into `out` (720x400 indices, row-major). The cursor is drawn
// at (cursorX, cursorY) unless `cursorHidden`.
void drawPage(const TextCell* page, int cursorX, int cursorY, bool cursorHidden, bool blinkVisible,
              bool cursorVisible, uint8_t* out);

}  // namespace vorbix
