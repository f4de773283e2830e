// Writing the Song as the NES trackers' text export (song/text_format.h):
// its texts, each instrument as INST2A03 with its sequences as MACRO lines
// (an instrument without sequences as the one-value volume and duty macros
// its fields give), one track at tempo 150, the order list, the patterns.
// What the form cannot say is written as the nearest thing it can say where
// there is one, listed by kind, and carried in the COMMENT so that our own
// import gives the song back byte for byte.
#pragma once

#include <string>

#include "song/text_format.h"

namespace vorbix {

// The Song as text. `notSaid` gets one "not said: KIND: N (first at ...)"
// line per kind of what the form cannot say.
std::string exportSongText(TextReport& notSaid);

}  // namespace vorbix
