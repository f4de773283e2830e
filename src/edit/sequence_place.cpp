/*
 * Keeps the sequence page's cursor and scroll position valid for the current instrument. The
 * globals hold the page's state, currentSequence picks the data, and keepStepsInView fits the
 * stored steps to the sequence lengths.
 */
#include "edit/sequence_place.h"

#include "edit/editor_state.h"
#include "platform/process_reset.h"

namespace vorbix {

SequencePlace gSequencePlace;
InstrumentCopy gInstrumentCopy;

void resetSequencePlace() {
    gSequencePlace = {};
    gInstrumentCopy = {};
}

namespace {
// Initialising this constant registers the reset; its value is not used here.
const bool SequencePlaceResetRegistered = registerReset(ResetStage::Modules, [] {
    resetSequencePlace();
    return true;
});
}  // namespace

Sequence& currentSequence(int kind) {
    int instrument = gEditor.currentInstrument;
    // Instrument 0 falls back to 1, as the index below is one less.
    instrument = instrument < 1 ? 1 : instrument > InstrumentCount ? InstrumentCount : instrument;
    return gSong.sequences[instrument - 1][kind];
}

void keepStepsInView() {
    for (int k = 0; k < SequenceKindCount; ++k) {
        const int length = currentSequence(k).length;
        int32_t& step = gSequencePlace.step[k];
        int32_t& first = gSequencePlace.first[k];
        // The order matters: length 0 gives -1 here, which the next line lifts to 0.
        step = step >= length ? length - 1 : step;
        step = step < 0 ? 0 : step;
        if (step < first) {
            first = step;
        }
        // With 80 columns, step 100 moves first to 21, showing steps 21 to 100.
        if (step >= first + SequenceGraphColumns) {
            first = step - SequenceGraphColumns + 1;
        }
        // No empty columns after the end while steps before it are hidden.
        const int lastFirst = length > SequenceGraphColumns ? length - SequenceGraphColumns : 0;
        first = first > lastFirst ? lastFirst : first < 0 ? 0 : first;
    }
}

}  // namespace vorbix
