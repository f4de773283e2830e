// The text page for a terminal: 16-colour ANSI escapes and UTF-8 glyphs, so a
// page shown at the end stays readable in the terminal after the window goes.
#pragma once

#include <string>

#include "platform/platform.h"

namespace vorbix {

// One line a row, each ending with an attribute reset and "\n". Blank cells
// on black at the end of a row, and blank rows at the end of the page, are
// left out; the terminal's cursor ends on the line after the last one.
std::string ansiPage(const TextCell* page);

}  // namespace vorbix
