// An instrument sequence as a line of text, as NES trackers type them: the
// step values in order, separated by spaces, `|` before the step the loop goes
// back to, `/` before the first step after the release, `$` before a
// hexadecimal value and `-` before a negative one; for example
// "15 12 10 | 8 6 / 4 2 0". An empty line is no sequence.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "song/song.h"

namespace vorbix {

// The values a step may take: both ends included.
struct StepRange {
    int lowest, highest;
};

// The range of a step of `kind`: volume 0..15, arpeggio -64..63 (in the fixed
// mode a pitch index 1..96), pitch -128..127, duty 0..3. `mode` counts only
// for the arpeggio.
StepRange stepRange(SequenceKind kind, uint8_t mode);

// The sequence's name as the musician reads it: "volume", "arpeggio", ...
const char* sequenceKindName(SequenceKind kind);

// Where a line cannot be read.
struct SequenceTextError {
    size_t column;       // byte offset in the line of what cannot be read, from 0
    std::string reason;  // what is wrong there, a short phrase
};

// Reads `text` as a sequence of `kind` with arpeggio mode `mode` into `out`:
// its steps, loop point, release point and mode (0 for the other kinds).
// Blank text gives the all-zero sequence of length 0 (none). False, with `error` set and `out`
// left as it was, when a value is out of the kind's range, there are more
// than SequenceMaxSteps steps, a point is given twice or has no step after
// it, a release point has no step before it, or a character is neither a
// value, a space, `|` nor `/`.
bool parseSequenceText(std::string_view text, SequenceKind kind, uint8_t mode, Sequence& out,
                       SequenceTextError& error);

// The line that parseSequenceText reads back as `sequence`: decimal values,
// one space apart, "| " before the loop step and "/ " before the release
// step; "" for a sequence of length 0.
std::string formatSequenceText(const Sequence& sequence);

// "column N: REASON", N counted from 1, for the message line.
std::string describeSequenceTextError(const SequenceTextError& error);

}  // namespace vorbix
