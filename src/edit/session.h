// The editing session around the Song: its undo history, the block selection,
// the clipboard, and which song file the Song belongs to. One instance for
// the run, as the Song and the EditorState; the main loop marks each key with
// beginKey and ends it with recordChanges.
#pragma once

#include <cstdint>
#include <string>

#include "edit/block.h"
#include "edit/clipboard.h"
#include "edit/history.h"

namespace vorbix {

struct EditSession {
    History history;
    BlockSelection selection = {};
    ClipBlock clipboard;
    std::string clipboardText;  // what this program last put on the system clipboard
    std::string fileName;       // the song file last saved or loaded, "" for none
    uint32_t savedState = 0;    // history.state() while the Song matches fileName's contents
    EditPlace keyPlace = {};    // where the cursors stood when this key came
    // What the last undo or redo went back to when it took the musician to
    // another editor, pattern or song ("undo: order 03"), or why a paste
    // could not read the clipboard's text; "" otherwise. The main loop shows
    // it on the message line and clears it.
    std::string stepSaid;
    std::string stepSaidName;  // the file name in stepSaid, "" for none
    std::string stepSaidLong;  // the terminal's form of stepSaid, "" when the same
};

extern EditSession gEdit;

// Empty history, no selection, an empty clipboard, no file name, no unsaved
// changes; the Song as it is now is the start. After resetProgramState.
void resetEditSession();

// The cursors as they stand, and putting them back.
EditPlace currentPlace();
void showPlace(const EditPlace& place);

// Marks where the cursors stand before a key acts.
void beginKey();
// Makes one undo step of whatever the key changed in the Song.
void recordChanges();
// Ctrl+Z and Ctrl+Y: the Song one step back or on, the cursors where that
// step was made. False when there is none.
bool undoChange();
bool redoChange();

// The Song just read is where the session starts, with nothing to undo:
// the song file `fileName`, or (null) unsaved work from a recovery copy, which
// stays unsaved whatever is undone until it is saved.
void startSession(const char* fileName, bool unsaved);
// The Song was just read from `fileName` by the load command: one undo step
// that also gives back the file name.
void noteSongLoaded(const char* fileName);
// The Song was just written to `fileName` by the save command.
void noteSongSaved(const char* fileName);
// True while the Song differs from what was last loaded or saved.
bool hasUnsavedChanges();
// "Vorbix - NAME * - TITLE - MODE": NAME the file name or "(no file name)",
// " *" while there are unsaved changes, the song's title where it has one,
// and the edit mode ("pattern", "instrument" or "order list").
std::string windowTitle();

// The block commands of the pattern editor: each works on the selection, and
// those that change the Song also on the Cell under the cursor without one.
// Copying puts the block's text on the system clipboard.
void selectAllKey();  // the cursor's channel, and again the whole Pattern
void copySelection();
void cutSelection();
// At the cursor: the block or the rows of text on the system clipboard
// (clipboard.h) when it holds some, else this program's own block. Text that
// cannot be read pastes nothing and says why in stepSaid.
void pasteClipboard(bool mix);
void transposeSelection(int semitones);
void setSelectionInstrument();

}  // namespace vorbix
