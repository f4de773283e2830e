// Code page 437, the character set of the PC's text display.
#pragma once

#include <cstdint>
#include <string>

namespace vorbix {

// The Unicode glyph of each CP437 code (1..31 and 127 as their graphics).
extern const char32_t Cp437ToUnicode[256];

// The CP437 code of a Unicode character; '?' when it has none.
uint8_t unicodeToCp437(char32_t c);

// Appends the glyph of CP437 `code` to `out` as UTF-8; code 0 (an empty cell)
// as a space.
void appendCp437AsUtf8(std::string& out, uint8_t code);

}  // namespace vorbix
