/*
 * Binds keys to functions through one constexpr table and draws the help lines from the same rows.
 * A run walks the table for one KeyStep: activeKeyScopes turns the open page or the edit mode into
 * a set of bits, and a row acts when its step, scope, key and modifiers all agree. The small
 * functions above the table fit calls that need arguments or a message to the plain function a row
 * holds. Key and modifiers are read from gEditor and gConsole during the walk, so both must be set
 * before it starts.
 */
#include "core/key_table.h"

#include <array>
#include <iterator>
#include <string>

#include "commands/file_commands.h"
#include "commands/play_command.h"
#include "commands/sequence_line.h"
#include "commands/text_line.h"
#include "core/edit_keys.h"
#include "core/global_keys.h"
#include "core/help_page.h"
#include "core/program.h"
#include "edit/editor_state.h"
#include "edit/sequence_place.h"
#include "edit/session.h"
#include "edit/texts_place.h"
#include "editors/editors.h"
#include "platform/scan_codes.h"
#include "playback/playback.h"
#include "screen/console.h"
#include "screen/cost_page.h"
#include "screen/files_panel.h"
#include "screen/templates.h"
#include "song/song.h"
#include "song/song_io.h"

namespace vorbix {

namespace {

// The load and save commands, telling the session which file the Song now
// matches: a load is one undo step, a save leaves the history as it is.
bool loadAndNote(const char* fileName, std::string& reason) {
    // A load that fails returns before noteSongLoaded, so the session is not told of a file that
    // did not load. `reason` is the caller's string, handed straight on.
    if (!loadSongNoting(fileName, reason)) {
        return false;
    }
    noteSongLoaded(fileName);
    return true;
}

// Has the same signature as loadAndNote, which lets runFileCommand take either of them as its
// callback.
bool saveAndNote(const char* fileName, std::string& reason) {
    if (!saveSong(fileName, reason)) {
        return false;
    }
    // Comes after the save has succeeded: noted earlier, a failed save would leave the session
    // believing that the file matches the Song.
    noteSongSaved(fileName);
    return true;
}

// These three pass the scan code of the letter that their own row in KeyTable is bound to. If a
// page moves to another key, change the code here together with the row.
void showGreetings() { showFullPage(greetingsPage(), GreetingsPageRows, scanCode("G")); }
void showPicture() { showFullPage(picturePage(), PicturePageRows, scanCode("P")); }
void showHelp() { showPageUntilKey(helpPage(), HelpPageRows, scanCode("H")); }

// playSongFrom takes a place in the order list and a row, so 0, 0 is the first row of the first
// entry. What it returns goes straight to showPlayingProblem with the words to put before a
// problem.
void playFromStart() { showPlayingProblem("Cannot play: ", playSongFrom(0, 0)); }
// Starts from the order list's cursor, not from the pattern being edited: with orderCursor 3 and
// currentRow 16 it asks for entry 3, row 16, whatever currentPattern is.
void playFromCursor() {
    showPlayingProblem("Cannot play: ", playSongFrom(gEditor.orderCursor, gEditor.currentRow));
}
// The counterpart of playFromCursor: it passes the pattern being edited and no place in the order
// list.
void loopPattern() {
    showPlayingProblem("Cannot play: ",
                       playPatternLoop(gEditor.currentPattern, gEditor.currentRow));
}
// Mute and solo take the channel of the pattern cursor. Their rows act Everywhere, so on a full
// page it is still the channel where that cursor was left.
void muteChannel() { toggleMute(gEditor.currentChannel); }
void soloChannel() { toggleSolo(gEditor.currentChannel); }

// Alt + 0..9: the digit of the key is the new edit step.
void editStepKey() {
    // MaxEditStep is passed as the highest digit wanted. A key that gives no such digit comes back
    // negative, and the edit step then stays as it was.
    const int rows = hexDigitForKey(gEditor.currentKey, MaxEditStep);
    if (rows < 0) {
        return;
    }
    setEditStep(rows);
    // Reads the step back from gEditor instead of using `rows`, so the message tells what is in
    // force after setEditStep.
    showMessage("edit step " + std::to_string(gEditor.editStep));
}

void undoKey() { undoChange(); }
void redoKey() { redoChange(); }
// A row's function is called without arguments, so the choice between the two pastes is fixed
// here: false for the plain one, true for the one that fills empty fields.
void pasteKey() { pasteClipboard(false); }
void mixPasteKey() { pasteClipboard(true); }
void semitoneUp() { transposeSelection(1); }
void semitoneDown() { transposeSelection(-1); }
// The argument counts semitones, so an octave is 12 of them and the sign gives the direction.
void octaveUp() { transposeSelection(12); }
void octaveDown() { transposeSelection(-12); }

// The sequence page's keys that say what they did, or keep its cursors in
// view after the Song changed under them.
void showSequenceHelp() { showPageUntilKey(sequenceHelpPage(), HelpPageRows, scanCode("H")); }
void undoOnSequencePage() {
    undoChange();
    // Must follow the undo: run first, it would judge the view by the Song as it was before the
    // change.
    keepStepsInView();
}
// The sequence page needs its own undo and redo, because the main screen's rows for them have the
// scope Anywhere, which is not in force while a page is open.
void redoOnSequencePage() {
    redoChange();
    keepStepsInView();
}
void copyInstrumentKey() {
    copyInstrument();
    showMessage("instrument " + std::to_string(gEditor.currentInstrument) + " copied");
}
void pasteInstrumentKey() {
    // False means there was no copied instrument to put, and the musician is told so. A paste that
    // worked shows no message from here.
    if (!pasteInstrument()) {
        showMessage("Apa! nothing copied", "", "nothing copied: Ctrl+C copies the instrument");
    }
}
void nextArpeggioModeKey() {
    // Indexed by the sequence's mode, so the order matters: 0 is absolute, 1 fixed, 2 relative.
    static const char* const Modes[] = {"absolute", "fixed", "relative"};
    const int held = sequenceNextArpeggioMode();
    // The count is of steps that were held in the range. With none there is nothing to warn about,
    // and the key shows no message.
    if (held > 0) {
        // Read after the call above, so that the message names the mode the sequence has now and
        // not the one it left.
        const int mode = currentSequence(SequenceArpeggio).mode;
        // The remainder keeps a mode of 3 or more inside Modes: 4 would be named as 1, fixed. With
        // mode 1 and one step held the text begins "arpeggio fixed: 1 step held in its range".
        showMessage(std::string("arpeggio ") + Modes[mode % 3] + ": " + std::to_string(held) +
                    (held == 1 ? " step" : " steps") + " held in its range; Ctrl+Z undoes");
    }
}
// Holds the order for both directions: first choose, then bring the steps into view, since the
// view has to suit the instrument just chosen. `choose` is called at once and not kept.
void instrumentOnSequencePage(void (*choose)()) {
    choose();
    keepStepsInView();
}
void nextInstrumentThere() { instrumentOnSequencePage(nextInstrument); }
void previousInstrumentThere() { instrumentOnSequencePage(previousInstrument); }

// Short names for the table's rows, which also use the values of KeyScope and KeyStep without
// their enum names. They are constants, so the table can still be built at compile time.
constexpr KeyArea GlobalArea = KeyArea::Global, PatternArea = KeyArea::Pattern,
                  InstrumentArea = KeyArea::Instrument, OrderListArea = KeyArea::OrderList,
                  PlayArea = KeyArea::Play, EditArea = KeyArea::Edit,
                  SequenceArea = KeyArea::Sequence;
using enum KeyScope;
using enum KeyStep;
// Names the last value of a row, which would be a bare `true` otherwise. It matters for rows that
// act with modifiers held: a key pressed Alone ends the selection without it, as keyEndsSelection
// shows.
constexpr bool EndsSelection = true;

}  // namespace

// How to add a key: one row here and the function it calls. Give the key
// (scanCode("NAME"), names as in platform/scan_codes.h), the modifiers it
// needs (a KeyChord from key_table.h), where it acts (a KeyScope: a new page
// adds its value there and says in activeKeyScopes when it is open) and when
// (Dispatch for nearly every key), its function, and its line of help: the
// area it is listed under, the keys as pressed and what they do. A row whose
// help is null is covered by the line of the row above (F2 under "F1..F8").
// The rows are listed in the order of the help page and the README (whose
// key tables the tests hold to these lines), and the dispatch tests them in
// the same order, in the scopes in force when the key came: at most one row
// with a key of its own may act on a key in a mode or on a page (the tests
// look for two), so the order only matters beside an EveryKey row.
// clang-format off
constexpr KeyRow KeyTable[] = {
    {scanCode("Esc"), Alone, Anywhere, Dispatch, runExitPrompt,
     GlobalArea, "Esc", "exit prompt: Y leaves, N or Esc stays"},
    {scanCode("S"), LeftCtrl, Anywhere, Command, saveCommand,
     GlobalArea, "left Ctrl + S / L", "save / load: a name typed or chosen", EndsSelection},
    {scanCode("L"), LeftCtrl, Anywhere, Command, loadCommand,
     GlobalArea, nullptr, nullptr, EndsSelection},
    // The name prompt's loop (commands/file_commands.cpp) reads its keys.
    {scanCode("Up"), AnyModifiers, NamePrompt, Own, nullptr,
     GlobalArea, "Up, Down, Tab at a name prompt", "choose from the Files panel, complete a name"},
    {scanCode("Down"), AnyModifiers, NamePrompt, Own, nullptr, GlobalArea, nullptr, nullptr},
    {scanCode("PageUp"), AnyModifiers, NamePrompt, Own, nullptr, GlobalArea, nullptr, nullptr},
    {scanCode("PageDown"), AnyModifiers, NamePrompt, Own, nullptr, GlobalArea, nullptr, nullptr},
    {scanCode("Tab"), AnyModifiers, NamePrompt, Own, nullptr, GlobalArea, nullptr, nullptr},
    {scanCode("Backspace"), AnyModifiers, NamePrompt, Own, nullptr, GlobalArea, nullptr, nullptr},
    {scanCode("Enter"), AnyModifiers, NamePrompt, Own, nullptr,
     GlobalArea, "Enter / Esc at a name prompt", "take it (a folder opens) / abandon"},
    {scanCode("Esc"), AnyModifiers, NamePrompt, Own, nullptr, GlobalArea, nullptr, nullptr},
    {scanCode("H"), LeftCtrl, Anywhere, Dispatch, showHelp,
     GlobalArea, "left Ctrl + H", "this page of keys"},
    {scanCode("G"), LeftCtrl, Anywhere, Dispatch, showGreetings,
     GlobalArea, "left Ctrl + G / P / I", "greetings / picture / song texts page", EndsSelection},
    {scanCode("P"), LeftCtrl, Anywhere, Dispatch, showPicture,
     GlobalArea, nullptr, nullptr, EndsSelection},
    // The texts page: its own keys while it is open, and the playing keys.
    {scanCode("I"), LeftCtrl, Anywhere, Dispatch, openTextsPage,
     GlobalArea, nullptr, nullptr, EndsSelection},
    {scanCode("Up"), Alone, TextsPage, Dispatch, textsPreviousLine, GlobalArea, nullptr, nullptr},
    {scanCode("Down"), Alone, TextsPage, Dispatch, textsNextLine, GlobalArea, nullptr, nullptr},
    {scanCode("Enter"), AnyModifiers, TextsPage, Command, editSongTextLine, GlobalArea, nullptr, nullptr},
    {scanCode("Esc"), Alone, TextsPage, Dispatch, closeTextsPage, GlobalArea, nullptr, nullptr},
    {scanCode("I"), LeftCtrl, TextsPage, Dispatch, closeTextsPage, GlobalArea, nullptr, nullptr},
    {scanCode("B"), LeftCtrl, Anywhere, Dispatch, openCostPage,
     GlobalArea, "left Ctrl + B", "the cost page: the player's cycles per row, the bytes"},
    // A key on the cost page takes away the word about the last budget
    // typed, before the budget's own key may give a new one.
    {EveryKey, AnyModifiers, CostPage, Dispatch, clearCostPageNote, GlobalArea, nullptr, nullptr},
    {scanCode("B"), AltAnyShift, CostPage, Dispatch, askCostBudget,
     GlobalArea, "Alt + B on the cost page", "its budget, typed in cycles"},
    {scanCode("Esc"), Alone, CostPage, Dispatch, closeCostPage,
     GlobalArea, "Esc or left Ctrl + B there", "leave the cost page"},
    {scanCode("B"), LeftCtrl, CostPage, Dispatch, closeCostPage, GlobalArea, nullptr, nullptr},
    {scanCode("E"), LeftCtrl, Anywhere, Dispatch, openSequencePage,
     GlobalArea, "left Ctrl + E", "the sequence page", EndsSelection},
    {scanCode("Extra"), Alone, Anywhere, Dispatch, nextEditMode,
     GlobalArea, "key left of Z, or grave", "next edit mode"},
    {scanCode("Backslash"), Alone, Anywhere, Dispatch, nextInstrument,
     GlobalArea, "backslash / apostrophe", "next / previous instrument"},
    {scanCode("Apostrophe"), Alone, Anywhere, Dispatch, previousInstrument, GlobalArea, nullptr, nullptr},
    {scanCode("F1"), Alone, Anywhere, Dispatch, chooseOctave, GlobalArea, "F1..F8", "base octave 0..7"},
    {scanCode("F2"), Alone, Anywhere, Dispatch, chooseOctave, GlobalArea, nullptr, nullptr},
    {scanCode("F3"), Alone, Anywhere, Dispatch, chooseOctave, GlobalArea, nullptr, nullptr},
    {scanCode("F4"), Alone, Anywhere, Dispatch, chooseOctave, GlobalArea, nullptr, nullptr},
    {scanCode("F5"), Alone, Anywhere, Dispatch, chooseOctave, GlobalArea, nullptr, nullptr},
    {scanCode("F6"), Alone, Anywhere, Dispatch, chooseOctave, GlobalArea, nullptr, nullptr},
    {scanCode("F7"), Alone, Anywhere, Dispatch, chooseOctave, GlobalArea, nullptr, nullptr},
    {scanCode("F8"), Alone, Anywhere, Dispatch, chooseOctave, GlobalArea, nullptr, nullptr},
    {scanCode("Minus"), Alone, Anywhere, Dispatch, nextPattern,
     GlobalArea, "minus / slash, keypad + / -", "next / previous pattern"},
    {scanCode("KeypadPlus"), Alone, Anywhere, Dispatch, nextPattern, GlobalArea, nullptr, nullptr},
    {scanCode("Slash"), Alone, Anywhere, Dispatch, previousPattern, GlobalArea, nullptr, nullptr},
    {scanCode("KeypadMinus"), Alone, Anywhere, Dispatch, previousPattern, GlobalArea, nullptr, nullptr},

    {scanCode("Left"), Alone, PatternEditor, Dispatch, patternCursorLeft,
     PatternArea, "arrows", "move over the fields and rows"},
    {scanCode("Right"), Alone, PatternEditor, Dispatch, patternCursorRight, PatternArea, nullptr, nullptr},
    {scanCode("Up"), Alone, PatternEditor, Dispatch, patternCursorUp, PatternArea, nullptr, nullptr},
    {scanCode("Down"), Alone, PatternEditor, Dispatch, patternCursorDown, PatternArea, nullptr, nullptr},
    {scanCode("Tab"), Alone, PatternEditor, Dispatch, patternNextChannel,
     PatternArea, "Tab", "next channel"},
    {scanCode("PageUp"), Alone, PatternEditor, Dispatch, patternPageUp,
     PatternArea, "Page Up / Page Down", "16 rows up / down"},
    {scanCode("PageDown"), Alone, PatternEditor, Dispatch, patternPageDown, PatternArea, nullptr, nullptr},
    {scanCode("Home"), Alone, PatternEditor, Dispatch, patternFirstRow,
     PatternArea, "Home / End", "first / last row"},
    {scanCode("End"), Alone, PatternEditor, Dispatch, patternLastRow, PatternArea, nullptr, nullptr},
    {scanCode("Insert"), Alone, PatternEditor, Dispatch, patternInsertCell,
     PatternArea, "Insert", "insert an empty cell"},
    {scanCode("Backspace"), Alone, PatternEditor, Dispatch, patternRemoveCellAbove,
     PatternArea, "Backspace", "take out the cell above"},
    {scanCode("Delete"), Alone, PatternEditor, Dispatch, patternClearCell,
     PatternArea, "Delete", "clear the cell"},
    // Typing: every key goes to the field under the cursor, which takes the
    // keys of NoteKeyTable and HexKeyTable (editors/pattern_editor.cpp); the
    // three rows after it only describe them.
    {EveryKey, Alone, PatternEditor, Dispatch, typeIntoPattern,
     PatternArea, "Z S X D C V G B H N J M", "notes from the base octave"},
    {NoKey, Alone, PatternEditor, Dispatch, nullptr,
     PatternArea, "Q 2 W 3 E R 5 T 6 Y 7 U I 9 O 0 P", "notes an octave higher"},
    {NoKey, Alone, PatternEditor, Dispatch, nullptr, PatternArea, "Space 1 =", "empty, cut, release"},
    {NoKey, Alone, PatternEditor, Dispatch, nullptr, PatternArea, "0..9, A..F", "hex digits into the fields"},
    {scanCode("1"), AltOnly, Anywhere, Dispatch, editStepKey,
     PatternArea, "Alt + 0..9", "edit step: rows an entry moves down"},
    {scanCode("2"), AltOnly, Anywhere, Dispatch, editStepKey, PatternArea, nullptr, nullptr},
    {scanCode("3"), AltOnly, Anywhere, Dispatch, editStepKey, PatternArea, nullptr, nullptr},
    {scanCode("4"), AltOnly, Anywhere, Dispatch, editStepKey, PatternArea, nullptr, nullptr},
    {scanCode("5"), AltOnly, Anywhere, Dispatch, editStepKey, PatternArea, nullptr, nullptr},
    {scanCode("6"), AltOnly, Anywhere, Dispatch, editStepKey, PatternArea, nullptr, nullptr},
    {scanCode("7"), AltOnly, Anywhere, Dispatch, editStepKey, PatternArea, nullptr, nullptr},
    {scanCode("8"), AltOnly, Anywhere, Dispatch, editStepKey, PatternArea, nullptr, nullptr},
    {scanCode("9"), AltOnly, Anywhere, Dispatch, editStepKey, PatternArea, nullptr, nullptr},
    {scanCode("0"), AltOnly, Anywhere, Dispatch, editStepKey, PatternArea, nullptr, nullptr},

    {scanCode("Up"), Alone, InstrumentEditor, Dispatch, instrumentFieldUp,
     InstrumentArea, "Up / Down", "choose a field of the instrument"},
    {scanCode("Down"), Alone, InstrumentEditor, Dispatch, instrumentFieldDown, InstrumentArea, nullptr, nullptr},
    {scanCode("Left"), Alone, InstrumentEditor, Dispatch, instrumentValueDown,
     InstrumentArea, "Left / Right", "lower / raise its value"},
    {scanCode("Right"), Alone, InstrumentEditor, Dispatch, instrumentValueUp, InstrumentArea, nullptr, nullptr},
    // Typing: a hex digit is the chosen field's value; every other key
    // forgets a first digit of two.
    {EveryKey, Alone, InstrumentEditor, Dispatch, typeIntoInstrument,
     InstrumentArea, "0..9, A..F", "type its value (two digits above F)"},

    {scanCode("Up"), Alone, OrderListEditor, Dispatch, orderCursorUp,
     OrderListArea, "Up / Down", "walk the list; the pattern follows"},
    {scanCode("Down"), Alone, OrderListEditor, Dispatch, orderCursorDown, OrderListArea, nullptr, nullptr},
    {scanCode("Left"), Alone, OrderListEditor, Dispatch, orderEntryDown,
     OrderListArea, "Left / Right", "the entry's pattern down / up"},
    {scanCode("Right"), Alone, OrderListEditor, Dispatch, orderEntryUp, OrderListArea, nullptr, nullptr},
    {scanCode("Insert"), Alone, OrderListEditor, Dispatch, orderInsertEntry,
     OrderListArea, "Insert / Delete", "add / remove an entry"},
    {scanCode("Delete"), Alone, OrderListEditor, Dispatch, orderDeleteEntry, OrderListArea, nullptr, nullptr},

    {scanCode("Enter"), AnyModifiers, Anywhere, Command, playCommand,
     PlayArea, "Enter (any modifiers)", "play the song in runnes (temp.nes)", EndsSelection},
    {scanCode("F9"), Alone, Everywhere, Dispatch, playFromStart, PlayArea, "F9", "play from the start"},
    {scanCode("F9"), ShiftOnly, Everywhere, Dispatch, playFromCursor,
     PlayArea, "Shift + F9", "play from the cursor"},
    {scanCode("F10"), Alone, Everywhere, Dispatch, loopPattern, PlayArea, "F10", "loop the pattern"},
    {scanCode("F12"), Alone, Everywhere, Dispatch, stopPlayback, PlayArea, "F12", "stop playing"},
    {scanCode("ScrollLock"), Alone, Everywhere, Dispatch, toggleFollow,
     PlayArea, "Scroll Lock", "follow on / off"},
    {scanCode("F9"), AltOnly, Everywhere, Dispatch, muteChannel, PlayArea, "Alt + F9", "mute the channel"},
    {scanCode("F10"), AltOnly, Everywhere, Dispatch, soloChannel, PlayArea, "Alt + F10", "solo the channel"},
    {scanCode("T"), AltOnly, Everywhere, Dispatch, toggleSpeakerPreview,
     PlayArea, "Alt + T", "NES / speaker preview"},

    {scanCode("Z"), CtrlOnly, Anywhere, Dispatch, undoKey, EditArea, "Ctrl + Z", "undo, shown where it was"},
    {scanCode("Y"), CtrlAnyShift, Anywhere, Dispatch, redoKey,
     EditArea, "Ctrl + Y, Ctrl + Shift + Z", "redo"},
    {scanCode("Z"), CtrlShift, Anywhere, Dispatch, redoKey, EditArea, nullptr, nullptr},
    {scanCode("Up"), ShiftOnly, PatternEditor, Dispatch, extendSelectionKey,
     EditArea, "Shift + moving keys", "select a block"},
    {scanCode("Down"), ShiftOnly, PatternEditor, Dispatch, extendSelectionKey, EditArea, nullptr, nullptr},
    {scanCode("PageUp"), ShiftOnly, PatternEditor, Dispatch, extendSelectionKey, EditArea, nullptr, nullptr},
    {scanCode("PageDown"), ShiftOnly, PatternEditor, Dispatch, extendSelectionKey, EditArea, nullptr, nullptr},
    {scanCode("Home"), ShiftOnly, PatternEditor, Dispatch, extendSelectionKey, EditArea, nullptr, nullptr},
    {scanCode("End"), ShiftOnly, PatternEditor, Dispatch, extendSelectionKey, EditArea, nullptr, nullptr},
    {scanCode("Left"), ShiftOnly, PatternEditor, Dispatch, extendSelectionKey, EditArea, nullptr, nullptr},
    {scanCode("Right"), ShiftOnly, PatternEditor, Dispatch, extendSelectionKey, EditArea, nullptr, nullptr},
    {scanCode("Tab"), ShiftOnly, PatternEditor, Dispatch, extendSelectionKey,
     EditArea, "Shift + Tab", "select back a channel"},
    {scanCode("A"), CtrlAnyShift, PatternEditor, Dispatch, selectAllKey,
     EditArea, "Ctrl + A", "select the channel, then the pattern"},
    {scanCode("C"), CtrlAnyShift, PatternEditor, Dispatch, copySelection,
     EditArea, "Ctrl + C / Ctrl + X", "copy / cut the block"},
    {scanCode("X"), CtrlAnyShift, PatternEditor, Dispatch, cutSelection, EditArea, nullptr, nullptr},
    {scanCode("V"), CtrlOnly, PatternEditor, Dispatch, pasteKey, EditArea, "Ctrl + V", "paste at the cursor"},
    {scanCode("V"), CtrlShift, PatternEditor, Dispatch, mixPasteKey,
     EditArea, "Ctrl + Shift + V", "paste into empty fields"},
    {scanCode("Q"), AltOnly, PatternEditor, Dispatch, semitoneUp,
     EditArea, "Alt + Q / Alt + A", "a semitone up / down"},
    {scanCode("A"), AltOnly, PatternEditor, Dispatch, semitoneDown, EditArea, nullptr, nullptr},
    {scanCode("Q"), AltShift, PatternEditor, Dispatch, octaveUp,
     EditArea, "Alt + Shift + Q / A", "an octave up / down"},
    {scanCode("A"), AltShift, PatternEditor, Dispatch, octaveDown, EditArea, nullptr, nullptr},
    {scanCode("S"), AltOnly, PatternEditor, Dispatch, setSelectionInstrument,
     EditArea, "Alt + S", "the instrument to the notes"},

    // The sequence page: the playing keys act there too (Everywhere); no
    // other key of the main screen does.
    {scanCode("Up"), Alone, SequencePage, Dispatch, sequencePreviousKind,
     SequenceArea, "arrows Home End", "choose sequence, step"},
    {scanCode("Down"), Alone, SequencePage, Dispatch, sequenceNextKind, SequenceArea, nullptr, nullptr},
    {scanCode("Left"), Alone, SequencePage, Dispatch, sequenceStepLeft, SequenceArea, nullptr, nullptr},
    {scanCode("Right"), Alone, SequencePage, Dispatch, sequenceStepRight, SequenceArea, nullptr, nullptr},
    {scanCode("Home"), Alone, SequencePage, Dispatch, sequenceFirstStep, SequenceArea, nullptr, nullptr},
    {scanCode("End"), Alone, SequencePage, Dispatch, sequenceLastStep, SequenceArea, nullptr, nullptr},
    {scanCode("Up"), ShiftOnly, SequencePage, Dispatch, sequenceValueUp,
     SequenceArea, "Shift + Up/Down", "step value up / down"},
    {scanCode("Down"), ShiftOnly, SequencePage, Dispatch, sequenceValueDown, SequenceArea, nullptr, nullptr},
    {scanCode("Insert"), Alone, SequencePage, Dispatch, sequenceInsertStep,
     SequenceArea, "Insert / Delete", "add / take out a step"},
    {scanCode("Delete"), Alone, SequencePage, Dispatch, sequenceDeleteStep, SequenceArea, nullptr, nullptr},
    {scanCode("Enter"), AnyModifiers, SequencePage, Command, editSequenceLine,
     SequenceArea, "Enter (any)", "type the line"},
    {scanCode("Tab"), Alone, SequencePage, Dispatch, nextArpeggioModeKey,
     SequenceArea, "Tab", "the arpeggio's mode"},
    {EveryKey, Alone, SequencePage, Dispatch, sequenceNoteKey,
     SequenceArea, "note keys", "play the instrument"},
    {scanCode("Backslash"), Alone, SequencePage, Dispatch, nextInstrumentThere,
     SequenceArea, "backslash / apostrophe", "next / previous instrument"},
    {scanCode("Apostrophe"), Alone, SequencePage, Dispatch, previousInstrumentThere,
     SequenceArea, nullptr, nullptr},
    {scanCode("F1"), Alone, SequencePage, Dispatch, chooseOctave,
     SequenceArea, "F1..F8", "base octave of the notes"},
    {scanCode("F2"), Alone, SequencePage, Dispatch, chooseOctave, SequenceArea, nullptr, nullptr},
    {scanCode("F3"), Alone, SequencePage, Dispatch, chooseOctave, SequenceArea, nullptr, nullptr},
    {scanCode("F4"), Alone, SequencePage, Dispatch, chooseOctave, SequenceArea, nullptr, nullptr},
    {scanCode("F5"), Alone, SequencePage, Dispatch, chooseOctave, SequenceArea, nullptr, nullptr},
    {scanCode("F6"), Alone, SequencePage, Dispatch, chooseOctave, SequenceArea, nullptr, nullptr},
    {scanCode("F7"), Alone, SequencePage, Dispatch, chooseOctave, SequenceArea, nullptr, nullptr},
    {scanCode("F8"), Alone, SequencePage, Dispatch, chooseOctave, SequenceArea, nullptr, nullptr},
    {scanCode("Z"), CtrlOnly, SequencePage, Dispatch, undoOnSequencePage,
     SequenceArea, "Ctrl + Z / Ctrl + Y", "undo / redo"},
    {scanCode("Y"), CtrlAnyShift, SequencePage, Dispatch, redoOnSequencePage, SequenceArea, nullptr, nullptr},
    {scanCode("Z"), CtrlShift, SequencePage, Dispatch, redoOnSequencePage, SequenceArea, nullptr, nullptr},
    {scanCode("C"), CtrlOnly, SequencePage, Dispatch, copyInstrumentKey,
     SequenceArea, "Ctrl + C / V", "copy / put instrument"},
    {scanCode("V"), CtrlOnly, SequencePage, Dispatch, pasteInstrumentKey, SequenceArea, nullptr, nullptr},
    {scanCode("H"), LeftCtrl, SequencePage, Dispatch, showSequenceHelp,
     SequenceArea, "left Ctrl + H", "these keys"},
    {scanCode("Esc"), Alone, SequencePage, Dispatch, closeSequencePage,
     SequenceArea, "Esc, left Ctrl + E", "back to main screen"},
    {scanCode("E"), LeftCtrl, SequencePage, Dispatch, closeSequencePage, SequenceArea, nullptr, nullptr},
};
// clang-format on

const int KeyTableRowCount = static_cast<int>(std::size(KeyTable));

// Playback stops before the prompt opens, so the Song is not replaced while it plays. It also
// stays stopped when the musician abandons the prompt or the load fails.
void loadCommand() {
    stopPlayback();
    runFileCommand(FileCommand::Load, loadAndNote);
}

// Has no stopPlayback as loadCommand does, since a save reads the Song and puts no other in its
// place.
void saveCommand() { runFileCommand(FileCommand::Save, saveAndNote); }

// The editor's own playback is stopped first, so that it does not sound together with what
// playSong starts.
void playCommand() {
    stopPlayback();
    playSong();
}

namespace {

// Runs at compile time, because the size of the HelpLines array must be a constant. Rows with null
// keys add nothing: F1 to F8 are eight rows in the Global area but one line of help.
constexpr int countHelpLines() {
    int count = 0;
    for (const KeyRow& row : KeyTable) {
        count += row.keys != nullptr ? 1 : 0;
    }
    return count;
}

// Filled at compile time in the table's order. The lines point at the same string literals as the
// rows, so no text is copied, and a changed row changes its help with it.
constexpr std::array<KeyHelpRow, countHelpLines()> HelpLines = [] {
    std::array<KeyHelpRow, countHelpLines()> lines{};
    size_t at = 0;
    for (const KeyRow& row : KeyTable) {
        // Must be the same test as in countHelpLines. A wider one here would write past the array,
        // which does not compile; a narrower one would leave lines with null text at the end.
        // NoKey rows pass it, so they get their line though no key runs them.
        if (row.keys != nullptr) {
            lines[at++] = {row.area, row.keys, row.what};
        }
    }
    return lines;
}();

// Tells whether one kind of modifier is as a chord wants it, where a nonzero value means that key
// is down. Yes takes either side or both, while No needs both sides up.
bool held(Held want, int32_t left, int32_t right) {
    switch (want) {
        case Held::No:
            return left == 0 && right == 0;
        case Held::Yes:
            return left != 0 || right != 0;
        // The right one is not looked at, so holding it as well does not spoil a left Ctrl chord,
        // and holding it alone does not make one.
        case Held::Left:
            return left != 0;
        case Held::Any:
            return true;
    }
    // For a value outside the enum: an unknown wish is never met, so its row does not act.
    return false;
}

// Runs the row's function if everything agrees, and returns true only when it was called. This is
// the one place where a row's function is called, so all the runKeyRows overloads follow the same
// conditions.
bool runRow(const KeyRow& row, KeyStep step, KeyScopes scopes) {
    // A null action marks a row that is there for its help or its key alone, such as the name
    // prompt's, and it must be ruled out before the call below. The key and the modifiers are read
    // afresh for each row, so a function that changes them also changes what the later rows of the
    // same walk are compared with.
    if (row.step != step || row.action == nullptr || (scopes & keyScope(row.scope)) == 0 ||
        !rowMatches(row, gEditor.currentKey, gConsole.modifiers)) {
        return false;
    }
    row.action();
    return true;
}

}  // namespace

// The header gives out a pointer and a count, so users need not know the array's size. Both are
// constants set before any code runs, so they can be used even while other globals are being
// initialised.
const KeyHelpRow* const KeyHelpTable = HelpLines.data();
const int KeyHelpRowCount = static_cast<int>(HelpLines.size());

// All three kinds of modifier must agree, so one too many fails a chord as surely as one missing.
// If a chord wants Ctrl Yes, Shift No and Alt No, the right Ctrl alone passes, and adding either
// Shift makes it fail.
bool chordHeld(const KeyChord& chord, const ModifierState& mods) {
    return held(chord.ctrl, mods.leftCtrl, mods.rightCtrl) &&
           held(chord.shift, mods.leftShift, mods.rightShift) &&
           held(chord.alt, mods.leftAlt, mods.rightAlt);
}

// An open page takes the place of the edit mode: its own rows and the Everywhere rows stay in
// force, but not Anywhere, which is how the main screen's keys fall silent there. A new page needs
// its own test here, before the edit modes.
KeyScopes activeKeyScopes() {
    // The pages are asked in a fixed order and the first open one returns, so at most one page's
    // keys are in force even if two were marked open.
    if (gCostPage.open) {
        return keyScope(CostPage) | keyScope(Everywhere);
    }
    if (gSequencePlace.open) {
        return keyScope(SequencePage) | keyScope(Everywhere);
    }
    if (gTextsPlace.open) {
        return keyScope(TextsPage) | keyScope(Everywhere);
    }
    // The pattern editor is the starting value, so an edit mode that neither test below knows gets
    // the pattern editor's keys.
    KeyScopes mode = keyScope(PatternEditor);
    if (gEditor.editMode == EditMode::Instrument) {
        mode = keyScope(InstrumentEditor);
    }
    if (gEditor.editMode == EditMode::OrderList) {
        mode = keyScope(OrderListEditor);
    }
    // The three bits together let the general keys and those of the mode act side by side.
    // NamePrompt is in none of the sets returned here, so its rows are never in force through this
    // function.
    return keyScope(Anywhere) | keyScope(Everywhere) | mode;
}

// Compares key and modifiers only. Step and scope are left to runRow, because keyEndsSelection
// needs the answer without them.
bool rowMatches(const KeyRow& row, uint8_t key, const ModifierState& mods) {
    // EveryKey takes any code but 0, which means that no key came. NoKey is ruled out by name, so
    // such a row cannot match even a key whose code happened to equal it.
    const bool keyMatches = row.key == EveryKey ? key != 0 : row.key != NoKey && row.key == key;
    return keyMatches && chordHeld(row.chord, mods);
}

// Walks the whole table instead of stopping at the first row that acts, because an EveryKey row
// acts besides the key's own. Alt + B on the cost page runs clearCostPageNote and then
// askCostBudget, and the second is returned.
KeyAction runKeyRows(KeyStep step, KeyScopes scopes) {
    KeyAction acted = nullptr;
    for (const KeyRow& row : KeyTable) {
        if (runRow(row, step, scopes)) {
            // Each later row that acts replaces the one before, so the caller learns the last
            // function run, or null when none was.
            acted = row.action;
        }
    }
    return acted;
}

void runKeyRows(KeyStep step) { runKeyRows(step, activeKeyScopes()); }

// Runs only the rows listed under one help area. The area does not say where a row acts: Alt + 5
// is listed under Pattern but has the scope Anywhere, so it also acts in the instrument editor.
// That is why the scopes are still tested.
void runKeyRows(KeyStep step, KeyArea area) {
    // Taken before the loop, so a function that opens or closes a page does not bring other rows
    // into force for the same press.
    const KeyScopes scopes = activeKeyScopes();
    for (const KeyRow& row : KeyTable) {
        if (row.area == area) {
            runRow(row, step, scopes);
        }
    }
}

// Only answers whether the key ends the block selection; the selection itself is not touched here.
bool keyEndsSelection(uint8_t key, const ModifierState& mods) {
    if (key == 0) {
        return false;
    }
    // Decides for keys pressed Alone before the table is looked at, so even a key that no row
    // names ends the selection.
    if (chordHeld(Alone, mods)) {
        return true;
    }
    for (const KeyRow& row : KeyTable) {
        // Scope and step are not asked, so a marked row counts wherever its key is pressed. Left
        // Ctrl + S is marked and ends the selection; left Ctrl + C is not, so the block is still
        // there to be copied.
        if (row.endsSelection && rowMatches(row, key, mods)) {
            return true;
        }
    }
    // Shift + Down ends up here: its row carries no mark, which is what lets extendSelectionKey go
    // on with the same block from one press to the next.
    return false;
}

}  // namespace vorbix
