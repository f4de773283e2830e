// The edits the sequence page makes to one Sequence, each keeping it whole:
// steps within the range of its kind, a loop point on a step, a release
// point with a step before and after it, and a sequence of length 0 all
// zero, as a new Song's are.
#pragma once

#include "song/song.h"

namespace vorbix {

// A sequence of length 0: every byte 0.
Sequence emptySequence();

// Adds a step after step `at` (0..length-1), a copy of it, so the shape stays
// as it was until the copy is changed; on an empty sequence the first step,
// `first`. The points after `at` move along with their steps. False when the
// sequence already has SequenceMaxSteps steps.
bool insertStep(Sequence& sequence, int at, int first);
// Takes out step `at` (0..length-1). A point on it moves to the step after
// it; a point left with no step after it (or a release with none before it)
// goes. The last step taken out leaves the empty sequence.
bool deleteStep(Sequence& sequence, int at);
// Step `at` raised by `delta` (negative lowers it), held within the range of
// `kind` in the sequence's mode. False when there is no step `at`.
bool changeStep(Sequence& sequence, SequenceKind kind, int at, int delta);
// The arpeggio's next mode: absolute, fixed, relative, absolute again; its
// steps held within the new mode's range. How many steps that changed; -1
// (nothing done) for an empty sequence.
int cycleArpeggioMode(Sequence& sequence);

// The step shown for a new sequence of `kind`: full volume, no move, the
// instrument's own duty.
int firstStepValue(SequenceKind kind, const Instrument& instrument);

}  // namespace vorbix
