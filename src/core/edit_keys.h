// The editing chords' own work: moving the pattern cursor with Shift held
// takes the block selection along. The other chords (undo, redo, copy, cut,
// paste, transpose, instrument) are the session's (edit/session.h); the key
// table says which chord calls which.
#pragma once

namespace vorbix {

// Shift + an arrow, Page Up/Down, Home/End or Tab (gEditor.currentKey): the
// pattern cursor moved as the key alone moves it, but held at the Pattern's
// edges instead of wrapping round (Tab goes back a channel), and the
// selection's end taken along from where it began.
void extendSelectionKey();

}  // namespace vorbix
