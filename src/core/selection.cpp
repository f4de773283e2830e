#include "core/selection.h"

#include "platform/scan_codes.h"
#include "song/song.h"

namespace vorbix {

void handleSelectionKey() {
    const uint8_t key = gEditor.currentKey;
    if (key == KeyExtra) {
        gEditor.editMode += 1;
        if (gEditor.editMode > 2) {
            gEditor.editMode = 0;
        }
    }
    if (key == KeyBackslash) {
        gEditor.currentInstrument += 1;
        if (gEditor.currentInstrument > InstrumentCount) {
            gEditor.currentInstrument = InstrumentCount;
        }
    }
    if (key == KeyApostrophe) {
        gEditor.currentInstrument -= 1;
        if (gEditor.currentInstrument < 1) {
            gEditor.currentInstrument = 1;
        }
    }
    // F1..F8 have consecutive codes.
    static_assert(KeyF8 - KeyF1 == 7);
    if (key >= KeyF1 && key <= KeyF8) {
        gEditor.baseOctave = key - KeyF1;
    }
    if (key == KeyMinus || key == KeyKeypadPlus) {
        gEditor.currentPattern += 1;
        if (gEditor.currentPattern > PatternCount - 1) {
            gEditor.currentPattern = PatternCount - 1;
        }
    }
    if (key == KeySlash || key == KeyKeypadMinus) {
        gEditor.currentPattern -= 1;
        if (gEditor.currentPattern < 0) {
            gEditor.currentPattern = 0;
        }
    }
}

}  // namespace vorbix
