// Where the sequence page stands: whether it is open, the sequence chosen and
// each sequence's step cursor and first step on screen; and the instrument
// the page's Ctrl + C took, for its Ctrl + V. One instance for the run, as the
// EditorState.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "song/song.h"

namespace vorbix {

// Steps on screen at once: a column each, the page's whole width.
constexpr int SequenceGraphColumns = 80;

struct SequencePlace {
    bool open = false;                      // the page shows instead of the main screen
    int32_t kind = SequenceVolume;          // the sequence chosen
    int32_t step[SequenceKindCount] = {};   // each sequence's step cursor
    int32_t first[SequenceKindCount] = {};  // each sequence's first step on screen
    // The chosen sequence's line while Enter has it open for typing: the
    // text, the cursor within it (a byte offset at a character's start).
    bool typing = false;
    std::string line;
    size_t lineCursor = 0;
};

// A whole instrument: its fields and its four sequences.
struct InstrumentCopy {
    bool held = false;
    Instrument fields = {};
    Sequence sequences[SequenceKindCount] = {};
};

extern SequencePlace gSequencePlace;
extern InstrumentCopy gInstrumentCopy;

// The page closed on the volume sequence, cursors at step 0, nothing copied.
void resetSequencePlace();

// The current instrument's sequence of `kind`.
Sequence& currentSequence(int kind);

// Holds each step cursor within its sequence (0 for an empty one) and scrolls
// its graph so that the cursor is on screen.
void keepStepsInView();

}  // namespace vorbix
