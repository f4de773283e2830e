// The editing chords: undo and redo, the block selection, the clipboard,
// transpose and set instrument. They live on keys with a modifier held, which
// the editors never act on.
#pragma once

namespace vorbix {

// Acts on gEditor.currentKey with gConsole.modifiers:
//   either Ctrl + Z undo; Ctrl + Y or Ctrl + Shift + Z redo (every EditMode);
//   in EditMode 0: Shift + arrows, Page Up/Down, Home/End, Tab extend the
//   selection (Shift + Tab toward the previous channel); Ctrl + A the
//   channel, then the Pattern; Ctrl + C copy, Ctrl + X cut, Ctrl + V paste,
//   Ctrl + Shift + V mix-paste; either Alt + Q / A a semitone up / down,
//   Alt + Shift + Q / A an octave; Alt + S the current instrument.
// Every other key that the editor acts on, with or without a modifier,
// clears the selection.
void handleEditKey();

}  // namespace vorbix
