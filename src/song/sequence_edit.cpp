/*
 * Edits one sequence in place: steps are added, removed, raised or lowered, and the arpeggio mode
 * is switched. Inserting and deleting shift the step bytes and then the loop and release points,
 * so that each point stays with its step. Limits come from stepRange, the same ranges the text
 * parser uses. Length 0 is a special state with every byte zero, which insertStep leaves and
 * deleteStep returns to.
 */
#include "song/sequence_edit.h"

#include <cstring>

#include "song/sequence_text.h"

namespace vorbix {

namespace {

int clampTo(int value, StepRange range) {
    return value < range.lowest ? range.lowest : value > range.highest ? range.highest : value;
}

// Points that no longer mark a step with what they need around it go.
void dropLostPoints(Sequence& sequence) {
    // Needs the new length to be set already. A release is also lost at step 0, as it needs a step
    // before it; a loop may stand there.
    if (sequence.loop != SequenceNoPoint && sequence.loop >= sequence.length) {
        sequence.loop = SequenceNoPoint;
    }
    if (sequence.release != SequenceNoPoint &&
        (sequence.release == 0 || sequence.release >= sequence.length)) {
        sequence.release = SequenceNoPoint;
    }
    if (sequence.length == 0) {
        sequence = emptySequence();
    }
}

}  // namespace

Sequence emptySequence() {
    Sequence sequence;
    std::memset(&sequence, 0, sizeof sequence);
    return sequence;
}

bool insertStep(Sequence& sequence, int at, int first) {
    // The zeros of an empty sequence would read as points on step 0, so both are set to "no point"
    // here. `first` is stored unclamped: the caller passes a value within range.
    if (sequence.length == 0) {
        sequence = emptySequence();
        sequence.length = 1;
        sequence.loop = SequenceNoPoint;
        sequence.release = SequenceNoPoint;
        sequence.steps[0] = static_cast<int8_t>(first);
        return true;
    }
    if (sequence.length >= SequenceMaxSteps || at < 0 || at >= sequence.length) {
        return false;
    }
    // Opens a gap at `at` + 1. With 4 steps and `at` 1, steps 2 and 3 move to 3 and 4, which is 4
    // - 1 - 1 = 2 bytes.
    std::memmove(&sequence.steps[at + 2], &sequence.steps[at + 1],
                 static_cast<size_t>(sequence.length - at - 1));
    sequence.steps[at + 1] = sequence.steps[at];
    ++sequence.length;
    // A point on `at` itself stays with the original step, not the copy.
    if (sequence.loop != SequenceNoPoint && sequence.loop > at) {
        ++sequence.loop;
    }
    if (sequence.release != SequenceNoPoint && sequence.release > at) {
        ++sequence.release;
    }
    return true;
}

bool deleteStep(Sequence& sequence, int at) {
    if (at < 0 || at >= sequence.length) {
        return false;
    }
    std::memmove(&sequence.steps[at], &sequence.steps[at + 1],
                 static_cast<size_t>(sequence.length - at - 1));
    --sequence.length;
    // The slot left behind is cleared, so the steps past the length gain no stale value.
    sequence.steps[sequence.length] = 0;
    // A point equal to `at` keeps its number and so marks the step that moved into the gap.
    if (sequence.loop != SequenceNoPoint && sequence.loop > at) {
        --sequence.loop;
    }
    if (sequence.release != SequenceNoPoint && sequence.release > at) {
        --sequence.release;
    }
    dropLostPoints(sequence);
    return true;
}

bool changeStep(Sequence& sequence, SequenceKind kind, int at, int delta) {
    if (at < 0 || at >= sequence.length) {
        return false;
    }
    const StepRange range = stepRange(kind, sequence.mode);
    // The sum is an int, so it is held to the range before it is narrowed: a pitch step of 100
    // raised by 100 gives 127 and does not wrap.
    sequence.steps[at] = static_cast<int8_t>(clampTo(sequence.steps[at] + delta, range));
    return true;
}

int cycleArpeggioMode(Sequence& sequence) {
    if (sequence.length == 0) {
        return -1;
    }
    sequence.mode = static_cast<uint8_t>((sequence.mode + 1) % 3);
    const StepRange range = stepRange(SequenceArpeggio, sequence.mode);
    int held = 0;
    for (int i = 0; i < sequence.length; ++i) {
        const int value = clampTo(sequence.steps[i], range);
        // Counts the steps the new range forces to change: on entering fixed mode, -5 becomes 1
        // and is counted, while 12 stays.
        held += value != sequence.steps[i] ? 1 : 0;
        sequence.steps[i] = static_cast<int8_t>(value);
    }
    return held;
}

int firstStepValue(SequenceKind kind, const Instrument& instrument) {
    switch (kind) {
        case SequenceVolume:
            return 15;
        case SequenceDuty:
            // The mask keeps the value within the duty range 0..3.
            return instrument.dutyCycle & 3;
        case SequenceArpeggio:
        case SequencePitch:
            return 0;
    }
    return 0;
}

}  // namespace vorbix
