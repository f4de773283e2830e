// Enter on the song's texts page: the chosen text typed with the editor's
// line input.
#pragma once

namespace vorbix {

// Opens the chosen text (title, author or copyright) with its text there on
// the page's typing row. Left / Right, Home / End, Backspace and Delete edit
// it; a character that would take it past 255 bytes is refused with a word
// on the message line; Enter takes it into the Song (one undo step), Esc
// leaves the Song as it was.
void editSongTextLine();

}  // namespace vorbix
