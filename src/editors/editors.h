// The three editors that change the song, one per EditMode: what each of
// their keys does. The key table (core/key_table.cpp) says which key calls
// which, in which mode; each acts on the Song and gEditor as they stand.
#pragma once

#include <cstdint>

#include "song/song.h"

namespace vorbix {

struct NoteKey {
    uint8_t scanCode;
    uint8_t note;          // 0..12, NoteCut or NoteRelease
    uint8_t octaveOffset;  // 0..3
};
struct HexKey {
    uint8_t scanCode;
    uint8_t digit;  // 0..15
};

constexpr int NoteKeyCount = 32;
constexpr int HexKeyCount = 16;
extern const NoteKey NoteKeyTable[NoteKeyCount];
extern const HexKey HexKeyTable[HexKeyCount];

// The pattern editor (EditMode::Pattern), one function per key of its rows
// in the key table. The cursor moves wrap across the channels (Left, Right,
// Tab) and stop at the Pattern's first and last rows.
void patternCursorLeft();
void patternCursorRight();
void patternCursorUp();
void patternCursorDown();
void patternNextChannel();
void patternPageUp();    // 16 rows
void patternPageDown();  // 16 rows
void patternFirstRow();
void patternLastRow();
// Insert: the cursor's channel moves down a row from the cursor, the last
// Cell falling off, and the Cell under the cursor is empty.
void patternInsertCell();
// Backspace: the Cell above the cursor taken out, the channel below it moved
// up; nothing on row 0.
void patternRemoveCellAbove();
// Delete: the Cell under the cursor emptied, the cursor one row down.
void patternClearCell();
// gEditor.currentKey typed into the field under the cursor: a key of
// NoteKeyTable in the note field, a digit of HexKeyTable in the others.
void typeIntoPattern();
// Stores note, octave (baseOctave + offset, mod 8) and the current instrument's
// digits in the Cell under the cursor; sounds a preview for notes 1..12:
// through the NotePreview when one is set and it sounds it, else as the
// speaker tone.
void storeTypedNote(int note, int octaveOffset);
// Hears a typed note as the song would play it (channel 0..3, the Cell as
// stored); false when it did not, so the speaker tone sounds it instead.
using NotePreview = bool (*)(int channel, const Cell& cell);
// The core sets the playback's preview here, so the editors need not know the
// emulator; null (the start) means the speaker tone alone.
void setNotePreview(NotePreview preview);
// The digit of `scanCode` in HexKeyTable, or -1 when absent or above `largest`.
int hexDigitForKey(uint8_t scanCode, int largest);
// The edit step: how many rows (0..9) an entry moves the cursor down. With 0
// it stays on its row, and a digit of the effect or of its high parameter
// digit moves it right to the next digit instead.
constexpr int MaxEditStep = 9;
void setEditStep(int rows);

// The instrument editor (EditMode::Instrument): the field cursor (0..8) and
// the chosen field's value of the current Instrument, held in its range.
void instrumentFieldDown();
void instrumentFieldUp();
void instrumentValueDown();
void instrumentValueUp();
// gEditor.currentKey, a digit of HexKeyTable, typed as the chosen field's
// value: one digit for a field up to 15, within its largest value; two for a
// larger field, the first standing as the high digit until the second comes
// (a first digit that no value of the field starts with is not taken). Any
// other key in the instrument editor forgets a first digit.
void typeIntoInstrument();

// The order list editor (EditMode::OrderList): the order cursor (the pattern
// under it shown), the entry's pattern number, and entries added or removed.
void orderCursorDown();
void orderCursorUp();
void orderEntryUp();
void orderEntryDown();
void orderInsertEntry();
void orderDeleteEntry();

// The note `note` (1..12) of octave baseOctave + `octaveOffset` (mod 8) heard
// as a typed note is, on the cursor's channel with the current instrument.
void previewTypedNote(int note, int octaveOffset);

// The song's texts page (see edit/texts_place.h): opened over the main
// screen and closed again; Up and Down choose the title, author or copyright.
void openTextsPage();
void closeTextsPage();
void textsPreviousLine();
void textsNextLine();

// The sequence page (see edit/sequence_place.h): opened over the main screen
// for the current instrument, and closed again; one function per key of its
// rows in the key table, each acting on the chosen sequence of the current
// instrument and keeping the step cursors in view.
void openSequencePage();
void closeSequencePage();
void sequencePreviousKind();  // Up: toward volume
void sequenceNextKind();      // Down: toward duty
void sequenceStepLeft();
void sequenceStepRight();
void sequenceFirstStep();  // Home
void sequenceLastStep();   // End
void sequenceValueUp();    // Shift + Up: the step's value, held in its range
void sequenceValueDown();
// Insert: a copy of the step after it, the cursor on the copy; on an empty
// sequence its first step (full volume, no move, the instrument's duty).
void sequenceInsertStep();
void sequenceDeleteStep();
// Tab: the arpeggio's next mode, whichever sequence is chosen; how many of
// its steps were held at the new mode's range (-1: no arpeggio).
int sequenceNextArpeggioMode();
// A key of NoteKeyTable (gEditor.currentKey) heard as the pattern editor's
// preview; other keys nothing.
void sequenceNoteKey();
// Ctrl + C on the page: the current instrument, fields and sequences, kept
// for Ctrl + V, which puts it on the current instrument's number. False when
// nothing was copied.
void copyInstrument();
bool pasteInstrument();

}  // namespace vorbix
