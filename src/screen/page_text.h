// Text on the full pages that edit (the sequence and texts pages): a string
// put in one colour, a row filled, and the line being typed with its cursor.
#pragma once

#include <cstddef>
#include <string>

namespace vorbix {

// Puts `text` (one byte a cell) at column x of row y, cut at the screen's edge.
void putPageText(int x, int y, const std::string& text, int foreground, int background);

// Fills row y with blanks in the given colours.
void fillPageRow(int y, int foreground, int background);

// Draws `label` and then the UTF-8 `line` on row y in white on blue, scrolled so
// that its byte `cursor` shows, and puts the text cursor there.
void drawTypedPageLine(int y, const std::string& label, const std::string& line, size_t cursor);

}  // namespace vorbix
