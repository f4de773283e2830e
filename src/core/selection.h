// The keys that choose what the editors work on, in every EditMode.
#pragma once

namespace vorbix {

// Acts on gEditor.currentKey: the EditMode key (86, wraps 0..2), instrument
// up/down (43/40, 1..31), octave F1..F8 (0..7) and pattern up/down (12 or 78 /
// 53 or 74, 0..31). Called only when no modifier key is held.
void handleSelectionKey();

}  // namespace vorbix
