#include "edit/editor_state.h"
#include "editors/editors.h"
#include "song/song.h"

namespace vorbix {

namespace {

// The value of the current Instrument's chosen field one down (held at 0) or
// one up (held at the field's maximum); only the bound it moves toward is
// applied, as a loaded song may hold a value past the other.
void changeFieldValue(int step) {
    const EditorState& e = gEditor;
    // The selection keys hold both numbers in range; this only keeps a stray
    // value from reaching past the instrument records.
    if (e.currentInstrument < 1 || e.currentInstrument > InstrumentCount || e.instrumentField < 0 ||
        e.instrumentField >= InstrumentFieldCount) {
        return;
    }
    uint8_t& value =
        gSong.instruments[e.currentInstrument - 1].*InstrumentFieldTable[e.instrumentField].member;
    int changed = value + step;
    if (step < 0 && changed < 0) {
        changed = 0;
    }
    if (step > 0 && changed > InstrumentFieldTable[e.instrumentField].maximum) {
        changed = InstrumentFieldTable[e.instrumentField].maximum;
    }
    value = static_cast<uint8_t>(changed);
}

}  // namespace

void instrumentFieldDown() {
    ++gEditor.instrumentField;
    if (gEditor.instrumentField > InstrumentFieldCount - 1) {
        gEditor.instrumentField = InstrumentFieldCount - 1;
    }
}

void instrumentFieldUp() {
    --gEditor.instrumentField;
    if (gEditor.instrumentField < 0) {
        gEditor.instrumentField = 0;
    }
}

void typeIntoInstrument() {
    EditorState& e = gEditor;
    const int high = e.typedHighDigit;
    e.typedHighDigit = -1;
    const int digit = hexDigitForKey(e.currentKey, 15);
    if (digit < 0 || e.currentInstrument < 1 || e.currentInstrument > InstrumentCount ||
        e.instrumentField < 0 || e.instrumentField >= InstrumentFieldCount) {
        return;
    }
    const int largest = InstrumentFieldTable[e.instrumentField].maximum;
    uint8_t& value =
        gSong.instruments[e.currentInstrument - 1].*InstrumentFieldTable[e.instrumentField].member;
    if (largest <= 15) {
        if (digit <= largest) {
            value = static_cast<uint8_t>(digit);
        }
        return;
    }
    if (high >= 0) {
        const int typed = high * 16 + digit;
        value = static_cast<uint8_t>(typed > largest ? largest : typed);
        return;
    }
    if (digit * 16 <= largest) {
        value = static_cast<uint8_t>(digit * 16);
        e.typedHighDigit = digit;
    }
}

void instrumentValueDown() { changeFieldValue(-1); }

void instrumentValueUp() { changeFieldValue(+1); }

}  // namespace vorbix
