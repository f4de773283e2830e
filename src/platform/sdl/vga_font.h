// The 8x8 character set of the 50-row text mode, code page 437: glyph c is
// bytes 8c..8c+7, one a pixel row from the top, bit 7 the leftmost pixel.
// Generated in the build from the IBM PC BIOS font (see font_gen.cpp).
#pragma once

#include <cstdint>

namespace vorbix {

extern const uint8_t VgaFont8x8[256 * 8];

}  // namespace vorbix
