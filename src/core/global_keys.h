// The keys that choose what the editors work on, in every EditMode: the edit
// mode, the current instrument, the base octave and the current pattern. Each
// changes its one EditorState field, stored first and then held at its bound
// (only the edit mode wraps round).
#pragma once

namespace vorbix {

void nextEditMode();        // Pattern, Instrument, OrderList, then Pattern again
void nextInstrument();      // up to 31
void previousInstrument();  // down to 1
// F1..F8 (gEditor.currentKey): base octave 0..7.
void chooseOctave();
void nextPattern();      // up to 31
void previousPattern();  // down to 0

}  // namespace vorbix
