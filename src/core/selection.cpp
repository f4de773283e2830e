#include "core/selection.h"

#include "song/song.h"

namespace vorbix {

void handleSelectionKey() {
    const uint8_t key = gEditor.currentKey;
    if (key == 86) {
        gEditor.editMode += 1;
        if (gEditor.editMode > 2) {
            gEditor.editMode = 0;
        }
    }
    if (key == 43) {
        gEditor.currentInstrument += 1;
        if (gEditor.currentInstrument > InstrumentCount) {
            gEditor.currentInstrument = InstrumentCount;
        }
    }
    if (key == 40) {
        gEditor.currentInstrument -= 1;
        if (gEditor.currentInstrument < 1) {
            gEditor.currentInstrument = 1;
        }
    }
    // F1..F8 are the consecutive codes 59..66.
    if (key >= 59 && key <= 66) {
        gEditor.baseOctave = key - 59;
    }
    if (key == 12 || key == 78) {
        gEditor.currentPattern += 1;
        if (gEditor.currentPattern > PatternCount - 1) {
            gEditor.currentPattern = PatternCount - 1;
        }
    }
    if (key == 53 || key == 74) {
        gEditor.currentPattern -= 1;
        if (gEditor.currentPattern < 0) {
            gEditor.currentPattern = 0;
        }
    }
}

}  // namespace vorbix
