// Enter on the sequence page: the chosen sequence's line, typed with the
// editor's line input.
#pragma once

namespace vorbix {

// Opens the chosen sequence's line with its text there on the page's message
// row. Left / Right, Home / End, Backspace and Delete edit it; Enter takes it
// when it reads as a sequence, or else says on the message line where it
// cannot be read, puts the cursor there and changes nothing; Esc abandons.
void editSequenceLine();

}  // namespace vorbix
