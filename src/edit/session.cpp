/*
 * Joins the Song's undo history with the cursors, selection, clipboard and file name, all held in
 * gEdit. Around a key, beginKey notes the place in keyPlace and recordChanges hands it to the
 * history, which makes one undo step of the key's changes. Undo and redo record what is pending,
 * step the history, word a message, move the cursors and then put back the file name and saved
 * state. The block commands work on the current pattern and leave the recording to a later
 * recordChanges.
 */
#include "edit/session.h"

#include "edit/editor_state.h"
#include "platform/platform.h"
#include "platform/process_reset.h"

namespace vorbix {

EditSession gEdit;

namespace {

// The clamp comes before the cast because the cast alone would wrap: 300 would become 44, a wrong
// place that looks valid.
uint8_t clampByte(int32_t value, int largest) {
    return static_cast<uint8_t>(value < 0 ? 0 : value > largest ? largest : value);
}

// A null document means the step changed no file, so name and saved state stay. Otherwise both
// move together: after a load is undone, hasUnsavedChanges must compare with the state saved for
// the earlier file.
void applyDocument(const DocumentChange* document, bool undone) {
    if (document == nullptr) {
        return;
    }
    gEdit.fileName = undone ? document->nameBefore : document->nameAfter;
    gEdit.savedState = undone ? document->savedBefore : document->savedAfter;
}

bool haveSelection() { return gEdit.selection.active != 0; }

constexpr const char* ModeNames[] = {"pattern", "instrument", "order list"};

// Uses the low eight bits only: 26 gives "1A".
std::string hex2(int value) {
    constexpr char Hex[] = "0123456789ABCDEF";
    return {Hex[(value >> 4) & 15], Hex[value & 15]};
}

// What an undo or redo (`verb`) that moved the cursors from `from` to `to`
// says: where it went when that is out of sight (another editor, another
// pattern, another song), else nothing.
std::string stepText(const char* verb, const EditPlace& from, const EditPlace& to,
                     const DocumentChange* document, bool undone) {
    const std::string head = std::string(verb) + ": ";
    if (document != nullptr) {
        const std::string& name = undone ? document->nameBefore : document->nameAfter;
        // Set here as a side effect. Undo and redo clear it before they step, so it stays empty
        // unless the step carries a document.
        gEdit.stepSaidName = name;
        return head + (undone ? "back to " : "load ") + (name.empty() ? "no file" : name);
    }
    const EditMode mode = static_cast<EditMode>(to.editMode);
    // Within one mode only a change of pattern is reported: going from pattern 3 to row 16 of
    // pattern 5 gives "undo: pattern 05 row 10", while a move between two instruments in the
    // instrument editor gives nothing.
    if (from.editMode == to.editMode && (mode != EditMode::Pattern || from.pattern == to.pattern)) {
        return "";
    }
    switch (mode) {
        case EditMode::Instrument:
            return head + "instrument " + hex2(to.instrument);
        case EditMode::OrderList:
            return head + "order " + hex2(to.orderCursor);
        default:
            return head + "pattern " + hex2(to.pattern) + " row " + hex2(to.row);
    }
}

// The selection, or the Cell under the cursor as a block of its three fields.
BlockRect targetRect() {
    if (haveSelection()) {
        return rectOf(gEdit.selection);
    }
    // Both ends of the block are included: with three fields to a channel, channel 2 gives fields
    // 6 to 8.
    const int first = FieldsPerChannel * gEditor.currentChannel;
    return {gEditor.currentRow, gEditor.currentRow, first, first + FieldsPerChannel - 1};
}

// The initialiser goes corner by corner, row then field, while BlockRect lists both rows and then
// both fields; mixing up the two orders would still compile. The leading 1 is the flag
// haveSelection tests.
void select(const BlockRect& rect) {
    gEdit.selection = {1, static_cast<uint8_t>(rect.firstRow),
                       static_cast<uint8_t>(rect.firstField), static_cast<uint8_t>(rect.lastRow),
                       static_cast<uint8_t>(rect.lastField)};
}

}  // namespace

void resetEditSession() {
    gEdit.history.reset();
    gEdit.selection = {};
    gEdit.clipboard = ClipBlock{};
    gEdit.clipboardText.clear();
    gEdit.fileName.clear();
    // Read after the history's reset, so both states agree and hasUnsavedChanges starts out false.
    gEdit.savedState = gEdit.history.state();
    // currentPlace copies the selection too, so this has to come after the selection is cleared.
    gEdit.keyPlace = currentPlace();
    gEdit.stepSaid.clear();
    gEdit.stepSaidName.clear();
    gEdit.stepSaidLong.clear();
}

namespace {
// The session's start is the Song as it is now: after the Song's reset.
const bool EditSessionResetRegistered = registerReset(ResetStage::FromSong, [] {
    resetEditSession();
    return true;
});
}  // namespace

// Instrument 0 passes the clamp unchanged; showPlace then leaves the current instrument alone.
EditPlace currentPlace() {
    const EditorState& e = gEditor;
    return {clampByte(static_cast<int>(e.editMode), static_cast<int>(EditMode::OrderList)),
            clampByte(e.currentPattern, PatternCount - 1),
            clampByte(e.currentRow, PatternRowCount - 1),
            clampByte(e.currentChannel, ChannelCount - 1),
            clampByte(e.cursorColumn, CursorLastColumn),
            clampByte(e.currentInstrument, InstrumentCount),
            clampByte(e.instrumentField, InstrumentFieldCount - 1),
            clampByte(e.orderCursor, OrderListSize - 1),
            gEdit.selection};
}

void showPlace(const EditPlace& place) {
    EditorState& e = gEditor;
    e.editMode = static_cast<EditMode>(place.editMode);
    e.currentPattern = place.pattern;
    e.currentRow = place.row;
    e.currentChannel = place.channel;
    e.cursorColumn = place.column;
    // The instrument is the musician's choice for the next notes: only a
    // change made in the instrument editor brings its instrument back.
    if (static_cast<EditMode>(place.editMode) == EditMode::Instrument && place.instrument >= 1) {
        e.currentInstrument = place.instrument;
    }
    e.instrumentField = place.instrumentField;
    e.orderCursor = place.orderCursor;
    gEdit.selection = place.selection;
}

void beginKey() { gEdit.keyPlace = currentPlace(); }

void recordChanges() { gEdit.history.record(gEdit.keyPlace); }

bool undoChange() {
    // Changes not yet recorded become a step first, so that they are what is undone.
    recordChanges();
    EditPlace place;
    const DocumentChange* document = nullptr;
    gEdit.stepSaidName.clear();
    if (!gEdit.history.undo(place, document)) {
        return false;
    }
    // Has to run before showPlace: currentPlace must still give the old cursors, or both places
    // would look the same and a move to another pattern would go unreported.
    gEdit.stepSaid = stepText("undo", currentPlace(), place, document, true);
    showPlace(place);
    applyDocument(document, true);
    return true;
}

bool redoChange() {
    recordChanges();
    EditPlace place;
    const DocumentChange* document = nullptr;
    gEdit.stepSaidName.clear();
    if (!gEdit.history.redo(place, document)) {
        return false;
    }
    gEdit.stepSaid = stepText("redo", currentPlace(), place, document, false);
    showPlace(place);
    applyDocument(document, false);
    return true;
}

void startSession(const char* fileName, bool unsaved) {
    resetEditSession();
    gEdit.fileName = fileName != nullptr ? fileName : "";
    // No state of the history is 0: the Song never matches a file until saved.
    if (unsaved) {
        gEdit.savedState = 0;
    }
}

void noteSongLoaded(const char* fileName) {
    DocumentChange document;
    document.nameBefore = gEdit.fileName;
    document.nameAfter = fileName != nullptr ? fileName : "";
    document.savedBefore = gEdit.savedState;
    // Taken before record, since the document must go into the history with both its before and
    // after values filled in. applyDocument then makes the same value the saved state.
    document.savedAfter = gEdit.history.nextState();
    gEdit.history.record(gEdit.keyPlace, &document);
    applyDocument(&document, false);
}

void noteSongSaved(const char* fileName) {
    // Pending changes are already in the Song that was written. Recorded after savedState was
    // taken, they would make the saved song count as unsaved.
    recordChanges();
    gEdit.fileName = fileName != nullptr ? fileName : "";
    gEdit.savedState = gEdit.history.state();
}

// Compares state numbers, not the Song's contents, so undoing back to the saved state clears the
// mark. Changes count only once recordChanges has run.
bool hasUnsavedChanges() { return gEdit.history.state() != gEdit.savedState; }

std::string windowTitle() {
    std::string title = "Vorbix - ";
    title += gEdit.fileName.empty() ? "(no file name)" : gEdit.fileName;
    if (hasUnsavedChanges()) {
        title += " *";
    }
    if (!gSong.title.empty()) {
        title += " - " + gSong.title;
    }
    const int mode = static_cast<int>(gEditor.editMode);
    title += " - ";
    // A mode outside 0 to 2 is shown as "pattern" rather than read past the table.
    title += ModeNames[mode >= 0 && mode <= 2 ? mode : 0];
    return title;
}

void selectAllKey() {
    const int first = FieldsPerChannel * gEditor.currentChannel;
    const BlockRect channel = {0, PatternRowCount - 1, first, first + FieldsPerChannel - 1};
    const BlockRect current = rectOf(gEdit.selection);
    const bool channelSelected = haveSelection() && current.firstRow == channel.firstRow &&
                                 current.lastRow == channel.lastRow &&
                                 current.firstField == channel.firstField &&
                                 current.lastField == channel.lastField;
    // A selection that is exactly this channel grows to the whole pattern; anything else, the
    // whole pattern included, goes to the channel, so repeated presses alternate between the two.
    select(channelSelected ? BlockRect{0, PatternRowCount - 1, 0, RowFieldCount - 1} : channel);
}

void copySelection() {
    if (!haveSelection()) {
        return;
    }
    gEdit.clipboard = copyBlock(gEditor.currentPattern, rectOf(gEdit.selection));
    // The text is kept so that pasteClipboard can tell its own copy from foreign text by comparing
    // the two.
    gEdit.clipboardText = blockText(gEdit.clipboard);
    gPlatform->setClipboardText(gEdit.clipboardText.c_str());
}

void cutSelection() {
    if (!haveSelection()) {
        return;
    }
    // Copying comes first, as clearBlock empties the cells the copy reads.
    copySelection();
    clearBlock(gEditor.currentPattern, rectOf(gEdit.selection));
}

void pasteClipboard(bool mix) {
    const std::string text = gPlatform->clipboardText();
    ClipBlock fromText;
    const ClipBlock* block = &gEdit.clipboard;
    // Text this program put there pastes exactly what was copied; a block
    // from another window, or rows from another program, come as text only.
    // Text that cannot be read pastes nothing: never an older block instead.
    if (text.empty() && gPlatform->clipboardHeldUnread()) {
        gEdit.stepSaid = "Apa! clipboard too big";
        gEdit.stepSaidLong =
            "Cannot paste: another program holds the clipboard, but no text could be read from "
            "it (a text over about 1 MB, or not a text)";
        return;
    }
    // Empty text, or the very text copied here, skips parsing and leaves block on the program's
    // own clipboard.
    if (!text.empty() && text != gEdit.clipboardText) {
        TextProblem problem;
        // The prefix alone decides the parser: damaged block text is reported, never tried as
        // rows. parseBlockText takes no TextProblem, so its message is filled in below.
        const bool ours = text.rfind("Vorbix block:", 0) == 0;
        if (ours ? !parseBlockText(text, fromText) : !parseRowsText(text, fromText, problem)) {
            if (ours) {
                problem = {"damaged block text",
                           "Cannot paste the clipboard's text: its Vorbix block is damaged"};
            }
            gEdit.stepSaid = problem.line;
            gEdit.stepSaidLong = problem.whole;
            return;
        }
        // fromText lives until the function returns, which covers the pasteBlock call.
        block = &fromText;
    }
    BlockRect covered;
    if (pasteBlock(*block, gEditor.currentPattern, gEditor.currentRow, gEditor.currentChannel, mix,
                   covered)) {
        // Only a paste that succeeded moves the selection; otherwise the old one stays.
        select(covered);
        // Undoing it shows the pasted block, not what was selected before.
        gEdit.keyPlace.selection = gEdit.selection;
    }
}

void transposeSelection(int semitones) {
    transposeBlock(gEditor.currentPattern, targetRect(), semitones);
}

void setSelectionInstrument() {
    // Outside 1 to InstrumentCount there is no instrument to set, so the cells stay unchanged.
    if (gEditor.currentInstrument < 1 || gEditor.currentInstrument > InstrumentCount) {
        return;
    }
    setBlockInstrument(gEditor.currentPattern, targetRect(), gEditor.currentInstrument);
}

}  // namespace vorbix
