// The live parts of the main screen, drawn over the MainTemplate every frame
// from the Song and the EditorState alone.
#pragma once

namespace vorbix {

// Sets cursorHidden (0 in EditMode 0), places the cursor at the pattern cursor
// on row 32, and draws the instrument panel, order list, header values and the
// 33 rows of the pattern area.
void composeFrame();

}  // namespace vorbix
