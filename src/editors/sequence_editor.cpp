/*
 * Carries out the sequence page's keys on the sequence that gSequencePlace.kind selects. Each kind
 * has its own step cursor, so changing the kind and coming back finds the cursor of that kind
 * again. Functions that move a cursor or change a sequence's length finish with keepStepsInView(),
 * which has to see the final state. Copy and paste pass an instrument's fields and sequences
 * through gInstrumentCopy.
 */
#include "edit/editor_state.h"
#include "edit/sequence_place.h"
#include "editors/editors.h"
#include "song/sequence_edit.h"
#include "song/song.h"

namespace vorbix {

namespace {

Sequence& chosenSequence() { return currentSequence(gSequencePlace.kind); }
int32_t& chosenStep() { return gSequencePlace.step[gSequencePlace.kind]; }

const Instrument& currentInstrumentFields() {
    int n = gEditor.currentInstrument;
    // Holds the number in 1..InstrumentCount so that the index is valid: 0 reads the first record.
    n = n < 1 ? 1 : n > InstrumentCount ? InstrumentCount : n;
    return gSong.instruments[n - 1];
}

void moveStep(int32_t to) {
    // Stored without a range check: Left on step 0 puts -1 here before keepStepsInView() runs.
    chosenStep() = to;
    keepStepsInView();
}

}  // namespace

void openSequencePage() {
    gSequencePlace.open = true;
    keepStepsInView();
}

void closeSequencePage() { gSequencePlace.open = false; }

void sequencePreviousKind() {
    if (gSequencePlace.kind > 0) {
        --gSequencePlace.kind;
    }
}

void sequenceNextKind() {
    if (gSequencePlace.kind < SequenceKindCount - 1) {
        ++gSequencePlace.kind;
    }
}

void sequenceStepLeft() { moveStep(chosenStep() - 1); }
void sequenceStepRight() { moveStep(chosenStep() + 1); }
void sequenceFirstStep() { moveStep(0); }
void sequenceLastStep() { moveStep(chosenSequence().length); }

void sequenceValueUp() {
    changeStep(chosenSequence(), static_cast<SequenceKind>(gSequencePlace.kind), chosenStep(), 1);
}

void sequenceValueDown() {
    changeStep(chosenSequence(), static_cast<SequenceKind>(gSequencePlace.kind), chosenStep(), -1);
}

void sequenceInsertStep() {
    Sequence& sequence = chosenSequence();
    // Read before the insertion, which changes the length. The cursor moves on to the copy only
    // when there was already a step to copy.
    const bool first = sequence.length == 0;
    const int value =
        firstStepValue(static_cast<SequenceKind>(gSequencePlace.kind), currentInstrumentFields());
    if (insertStep(sequence, chosenStep(), value) && !first) {
        ++chosenStep();
    }
    keepStepsInView();
}

void sequenceDeleteStep() {
    deleteStep(chosenSequence(), chosenStep());
    keepStepsInView();
}

int sequenceNextArpeggioMode() { return cycleArpeggioMode(currentSequence(SequenceArpeggio)); }

void sequenceNoteKey() {
    for (const NoteKey& noteKey : NoteKeyTable) {
        if (noteKey.scanCode == gEditor.currentKey && noteKey.note != 0) {
            previewTypedNote(noteKey.note, noteKey.octaveOffset);
        }
    }
}

void copyInstrument() {
    const int n = gEditor.currentInstrument;
    // Leaving here keeps an earlier copy available for pasting.
    if (n < 1 || n > InstrumentCount) {
        return;
    }
    gInstrumentCopy.held = true;
    gInstrumentCopy.fields = gSong.instruments[n - 1];
    for (int k = 0; k < SequenceKindCount; ++k) {
        gInstrumentCopy.sequences[k] = gSong.sequences[n - 1][k];
    }
}

bool pasteInstrument() {
    const int n = gEditor.currentInstrument;
    if (!gInstrumentCopy.held || n < 1 || n > InstrumentCount) {
        return false;
    }
    gSong.instruments[n - 1] = gInstrumentCopy.fields;
    for (int k = 0; k < SequenceKindCount; ++k) {
        gSong.sequences[n - 1][k] = gInstrumentCopy.sequences[k];
    }
    // The pasted sequences may be shorter than those they replace, leaving a step cursor past the
    // end.
    keepStepsInView();
    return true;
}

}  // namespace vorbix
