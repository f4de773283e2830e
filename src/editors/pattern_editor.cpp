/*
 * Edits the Cells of the Pattern that gEditor shows, at the row, channel and column of its cursor.
 * A typed key enters through typeIntoPattern, which picks the field by cursorColumn, looks the
 * scan code up in NoteKeyTable or HexKeyTable, writes the Cell and then moves the cursor on.
 * Pitched notes are also heard, through the function given to setNotePreview or else as the
 * speaker tone. The cursor functions bring row, channel and column back into range after each
 * move, and the functions that change Cells count on this, as they do not check the position
 * themselves.
 */
#include "edit/editor_state.h"
#include "editors/editors.h"
#include "platform/scan_codes.h"
#include "preview/preview.h"
#include "song/song.h"

namespace vorbix {

// Two piano rows: Z..M with S..J the octave from offset 0's C- upward, Q..P
// with 2..0 the next one and a half. 1 is a cut, = a release, Space the
// empty note.
// clang-format off
const NoteKey NoteKeyTable[NoteKeyCount] = {
    {scanCode("2"), 1, 2},  {scanCode("3"), 3, 2},  {scanCode("5"), 6, 2},
    {scanCode("6"), 8, 2},  {scanCode("7"), 10, 2}, {scanCode("9"), 1, 3},
    {scanCode("0"), 3, 3},  {scanCode("Q"), 12, 1}, {scanCode("W"), 2, 2},
    {scanCode("E"), 4, 2},  {scanCode("R"), 5, 2},  {scanCode("T"), 7, 2},
    {scanCode("Y"), 9, 2},  {scanCode("U"), 11, 2}, {scanCode("I"), 12, 2},
    {scanCode("O"), 2, 3},  {scanCode("P"), 4, 3},  {scanCode("S"), 1, 1},
    {scanCode("D"), 3, 1},  {scanCode("G"), 6, 1},  {scanCode("H"), 8, 1},
    {scanCode("J"), 10, 1}, {scanCode("Z"), 12, 0}, {scanCode("X"), 2, 1},
    {scanCode("C"), 4, 1},  {scanCode("V"), 5, 1},  {scanCode("B"), 7, 1},
    {scanCode("N"), 9, 1},  {scanCode("M"), 11, 1},
    {scanCode("1"), NoteCut, 0}, {scanCode("Equals"), NoteRelease, 0},
    {scanCode("Space"), 0, 0},
};
// clang-format on

const HexKey HexKeyTable[HexKeyCount] = {
    {scanCode("1"), 1},  {scanCode("2"), 2},  {scanCode("3"), 3},  {scanCode("4"), 4},
    {scanCode("5"), 5},  {scanCode("6"), 6},  {scanCode("7"), 7},  {scanCode("8"), 8},
    {scanCode("9"), 9},  {scanCode("0"), 0},  {scanCode("E"), 14}, {scanCode("A"), 10},
    {scanCode("D"), 13}, {scanCode("F"), 15}, {scanCode("C"), 12}, {scanCode("B"), 11},
};

namespace {

NotePreview gNotePreview = nullptr;

constexpr int LastRow = CursorLastRow;
constexpr int LastChannel = CursorLastChannel;
constexpr int LastColumn = CursorLastColumn;
constexpr int PageRows = CursorPageRows;

constexpr Cell EmptyCell = {0, 0, 0, 0, 0, 0, 0};

Cell& cellUnderCursor() {
    return cellAt(gEditor.currentPattern, gEditor.currentRow, gEditor.currentChannel);
}

// Takes the row as an argument so that the shifting loops can walk the channel without moving the
// cursor.
Cell& cellInCursorChannel(int row) {
    return cellAt(gEditor.currentPattern, row, gEditor.currentChannel);
}

// Every accepted entry moves on by the edit step (one row at start), but
// never off the pattern's end.
void advance() {
    gEditor.currentRow += gEditor.editStep;
    // Once the cursor is on LastRow, further entries overwrite that same row.
    if (gEditor.currentRow > LastRow) {
        gEditor.currentRow = LastRow;
    }
}

// After a digit of the effect or its high parameter digit: with an edit step
// of 0 the cursor goes on to the next digit of the same Cell instead.
void advanceFromEffectDigit() {
    // With a step of 0 the cursor goes from column 4 to 5 and then to 6, so an effect and its
    // parameter can be typed on one row.
    if (gEditor.editStep == 0 && gEditor.cursorColumn < LastColumn) {
        ++gEditor.cursorColumn;
        return;
    }
    advance();
}

const NoteKey* findNoteKey(uint8_t scanCode) {
    for (const NoteKey& key : NoteKeyTable) {
        if (key.scanCode == scanCode) {
            return &key;
        }
    }
    return nullptr;
}

// A digit into the field `field` of the Cell under the cursor, accepted only
// when `allowed` holds for that Cell.
void typeDigit(uint8_t Cell::*field, int largest, bool allowed) {
    const int digit = hexDigitForKey(gEditor.currentKey, largest);
    // A refused digit leaves both the Cell and the cursor as they were.
    if (digit < 0 || !allowed) {
        return;
    }
    cellUnderCursor().*field = static_cast<uint8_t>(digit);
    advance();
}

}  // namespace

// Octave and instrument digits are taken only on a pitched note, and parameter digits only beside
// a nonzero effect. A key that does not suit the field changes nothing and does not move the
// cursor.
void typeIntoPattern() {
    Cell& cell = cellUnderCursor();
    switch (gEditor.cursorColumn) {
        case 0:
            if (const NoteKey* key = findNoteKey(gEditor.currentKey)) {
                storeTypedNote(key->note, key->octaveOffset);
                advance();
            }
            break;
        case 1:
            typeDigit(&Cell::octave, 7, isPitchedNote(cell));
            break;
        case 2:
            // The high digit is 0 or 1, so the two digits together reach at most 1 * 16 + 15 = 31.
            typeDigit(&Cell::instrumentHigh, 1, isPitchedNote(cell));
            break;
        case 3:
            typeDigit(&Cell::instrumentLow, 15, isPitchedNote(cell));
            break;
        case 4: {
            const int digit = hexDigitForKey(gEditor.currentKey, 15);
            if (digit < 0) {
                break;
            }
            cell.effect = static_cast<uint8_t>(digit);
            // No effect carries no parameter, so none is left behind to resurface.
            if (digit == 0) {
                cell.paramHigh = 0;
                cell.paramLow = 0;
            }
            // A typed 0 moves the cursor on as well, even though the parameter fields then refuse
            // digits.
            advanceFromEffectDigit();
            break;
        }
        case 5: {
            const int digit = hexDigitForKey(gEditor.currentKey, 15);
            // The test reads the effect already stored in the Cell, so the effect has to be typed
            // before its parameter.
            if (digit >= 0 && cell.effect != 0) {
                cell.paramHigh = static_cast<uint8_t>(digit);
                advanceFromEffectDigit();
            }
            break;
        }
        case 6:
            typeDigit(&Cell::paramLow, 15, cell.effect != 0);
            break;
        default:
            break;
    }
}

void setNotePreview(NotePreview preview) { gNotePreview = preview; }

// The limit is applied after the key is found: with `largest` 7 the key 8 gives -1. The key 0
// gives 0, a valid digit, so callers test for a negative result and not for zero.
int hexDigitForKey(uint8_t scanCode, int largest) {
    for (const HexKey& key : HexKeyTable) {
        if (key.scanCode == scanCode) {
            return key.digit <= largest ? key.digit : -1;
        }
    }
    return -1;
}

// Overwrites note, octave and instrument together, but leaves the Cell's effect and parameter as
// they stand.
void storeTypedNote(int note, int octaveOffset) {
    Cell& cell = cellUnderCursor();
    // A cut or a release has no pitch: octave 0, and nothing to hear.
    const bool pitched = note >= 1 && note <= 12;
    const bool kind = note == NoteCut || note == NoteRelease;
    // The mask wraps the octave into 0..7: baseOctave 6 with offset 3 is 9, stored as 1.
    const int octave = kind ? 0 : (gEditor.baseOctave + octaveOffset) & 7;
    cell.note = static_cast<uint8_t>(note);
    cell.octave = static_cast<uint8_t>(octave);
    // The number is split into two hex digits: instrument 29 is stored as 1 and 13.
    cell.instrumentHigh = static_cast<uint8_t>((gEditor.currentInstrument >> 4) & 15);
    cell.instrumentLow = static_cast<uint8_t>(gEditor.currentInstrument & 15);
    if (pitched) {
        previewTypedNote(note, octaveOffset);
    }
}

// Builds a Cell of its own, with no effect or parameter, so a note can be heard without reading or
// changing the Pattern. The sequence page depends on this. Octave and instrument are worked out as
// in storeTypedNote, and the two must stay alike for the preview to match what is stored.
void previewTypedNote(int note, int octaveOffset) {
    const int octave = (gEditor.baseOctave + octaveOffset) & 7;
    Cell cell = {};
    cell.note = static_cast<uint8_t>(note);
    cell.octave = static_cast<uint8_t>(octave);
    cell.instrumentHigh = static_cast<uint8_t>((gEditor.currentInstrument >> 4) & 15);
    cell.instrumentLow = static_cast<uint8_t>(gEditor.currentInstrument & 15);
    // The null test has to come first, since the second half calls through the pointer.
    if (gNotePreview == nullptr || !gNotePreview(gEditor.currentChannel, cell)) {
        // When no tick comes back, previewStartTick keeps its earlier value.
        if (const std::optional<int32_t> tick = startPreviewTone(octave, note)) {
            gEditor.previewStartTick = *tick;
        }
    }
}

void patternCursorLeft() {
    EditorState& e = gEditor;
    --e.cursorColumn;
    // Going left from column 0 enters the channel before at its last column, so repeated presses
    // visit each field of the row in turn.
    if (e.cursorColumn < 0) {
        --e.currentChannel;
        if (e.currentChannel < 0) {
            e.currentChannel = LastChannel;
        }
        e.cursorColumn = LastColumn;
    }
}

void patternCursorRight() {
    EditorState& e = gEditor;
    ++e.cursorColumn;
    if (e.cursorColumn > LastColumn) {
        e.cursorColumn = 0;
        ++e.currentChannel;
        if (e.currentChannel > LastChannel) {
            e.currentChannel = 0;
        }
    }
}

void patternCursorUp() {
    --gEditor.currentRow;
    if (gEditor.currentRow < 0) {
        gEditor.currentRow = 0;
    }
}

void patternCursorDown() {
    ++gEditor.currentRow;
    if (gEditor.currentRow > LastRow) {
        gEditor.currentRow = LastRow;
    }
}

void patternNextChannel() {
    EditorState& e = gEditor;
    ++e.currentChannel;
    // Wrapping back to the first channel keeps the field, so Tab can walk
    // one field across all four channels.
    if (e.currentChannel > LastChannel) {
        e.currentChannel = 0;
    } else {
        e.cursorColumn = 0;
    }
}

void patternPageUp() {
    gEditor.currentRow -= PageRows;
    if (gEditor.currentRow < 0) {
        gEditor.currentRow = 0;
    }
}

void patternPageDown() {
    gEditor.currentRow += PageRows;
    if (gEditor.currentRow > LastRow) {
        gEditor.currentRow = LastRow;
    }
}

void patternFirstRow() { gEditor.currentRow = 0; }

void patternLastRow() { gEditor.currentRow = LastRow; }

void patternInsertCell() {
    // Copies from the bottom up, so each Cell is saved one row down before it is overwritten; the
    // other direction would repeat the cursor's Cell to the end. On LastRow the loop does not run
    // and the Cell is only emptied.
    for (int r = LastRow - 1; r >= gEditor.currentRow; --r) {
        cellInCursorChannel(r + 1) = cellInCursorChannel(r);
    }
    cellUnderCursor() = EmptyCell;
}

void patternRemoveCellAbove() {
    EditorState& e = gEditor;
    if (e.currentRow == 0) {
        return;
    }
    // The cursor moves first, so the loop starts on the row being removed: from row 5, row 5 is
    // copied to 4, then 6 to 5, and so on down.
    --e.currentRow;
    for (int r = e.currentRow; r <= LastRow - 1; ++r) {
        cellInCursorChannel(r) = cellInCursorChannel(r + 1);
    }
    // After the shift the last two rows hold the same Cell, so the lower one is emptied.
    cellInCursorChannel(LastRow) = EmptyCell;
}

void patternClearCell() {
    cellUnderCursor() = EmptyCell;
    // Moves by the edit step, so with a step of 0 the cursor stays on the cleared Cell.
    advance();
}

void setEditStep(int rows) {
    // advance() checks only the Pattern's end, so a negative step could carry the row above 0.
    // Here -3 becomes 0 and 12 becomes 9.
    gEditor.editStep = rows < 0 ? 0 : rows > MaxEditStep ? MaxEditStep : rows;
}

}  // namespace vorbix
