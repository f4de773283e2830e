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

void instrumentValueDown() { changeFieldValue(-1); }

void instrumentValueUp() { changeFieldValue(+1); }

}  // namespace vorbix
