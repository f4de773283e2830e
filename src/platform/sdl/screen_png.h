// A picture of the text screen as the window shows it at its default size.
#pragma once

#include "platform/platform.h"

namespace vorbix {

constexpr int ScreenPngScale = 2;  // 1440x800, as the window opens

// Writes `page` (4000 cells) as a 1440x800 RGB PNG at `path`, with blinking
// characters and the cursor in the phase that shows them; the cursor block is
// drawn at (cursorX, cursorY) unless `cursorHidden`. False when the file
// cannot be written (nothing is left at `path` then).
bool writeScreenPng(const TextCell* page, int cursorX, int cursorY, bool cursorHidden,
                    const char* path);

}  // namespace vorbix
