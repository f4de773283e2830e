#include "editors/editors.h"
#include "platform/scan_codes.h"
#include "song/song.h"

namespace vorbix {

void handleInstrumentKey() {
    EditorState& e = gEditor;
    const uint8_t key = e.currentKey;

    if (key == KeyDown) {
        ++e.instrumentField;
        if (e.instrumentField > InstrumentFieldCount - 1) {
            e.instrumentField = InstrumentFieldCount - 1;
        }
    }
    if (key == KeyUp) {
        --e.instrumentField;
        if (e.instrumentField < 0) {
            e.instrumentField = 0;
        }
    }
    if (key != KeyLeft && key != KeyRight) {
        return;
    }
    // The selection keys hold both numbers in range; this only keeps a stray
    // value from reaching past the instrument records.
    if (e.currentInstrument < 1 || e.currentInstrument > InstrumentCount || e.instrumentField < 0 ||
        e.instrumentField >= InstrumentFieldCount) {
        return;
    }
    uint8_t& value =
        gSong.instruments[e.currentInstrument - 1].*InstrumentFieldTable[e.instrumentField].member;
    int changed = value;
    if (key == KeyLeft) {
        --changed;
        if (changed < 0) {
            changed = 0;
        }
    }
    if (key == KeyRight) {
        ++changed;
        if (changed > InstrumentFieldTable[e.instrumentField].maximum) {
            changed = InstrumentFieldTable[e.instrumentField].maximum;
        }
    }
    value = static_cast<uint8_t>(changed);
}

}  // namespace vorbix
