/*
 * Steps or picks the editor's current choices in gEditor, each call working on that shared state
 * alone, with no result to return.
 */
#include "core/global_keys.h"

#include "edit/editor_state.h"
#include "platform/scan_codes.h"
#include "song/song.h"

namespace vorbix {

// OrderList must stay the highest numbered mode: one above it would never be reached from here, as
// the step past OrderList goes to Pattern.
void nextEditMode() {
    const int next = static_cast<int>(gEditor.editMode) + 1;
    gEditor.editMode = next > static_cast<int>(EditMode::OrderList) ? EditMode::Pattern
                                                                    : static_cast<EditMode>(next);
}

void nextInstrument() {
    gEditor.currentInstrument += 1;
    if (gEditor.currentInstrument > InstrumentCount) {
        gEditor.currentInstrument = InstrumentCount;
    }
}

void previousInstrument() {
    gEditor.currentInstrument -= 1;
    if (gEditor.currentInstrument < 1) {
        gEditor.currentInstrument = 1;
    }
}

void chooseOctave() {
    // F1..F8 have consecutive codes.
    static_assert(KeyF8 - KeyF1 == 7);
    const uint8_t key = gEditor.currentKey;
    // Any other key leaves the octave as it was; F3 gives 2.
    if (key >= KeyF1 && key <= KeyF8) {
        gEditor.baseOctave = key - KeyF1;
    }
}

void nextPattern() {
    gEditor.currentPattern += 1;
    if (gEditor.currentPattern > PatternCount - 1) {
        gEditor.currentPattern = PatternCount - 1;
    }
}

void previousPattern() {
    gEditor.currentPattern -= 1;
    if (gEditor.currentPattern < 0) {
        gEditor.currentPattern = 0;
    }
}

}  // namespace vorbix
