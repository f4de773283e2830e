// Blocks of a Pattern taken out and put back: copy, cut, paste and mix-paste
// of a rectangle of fields, the block's text form for the system clipboard,
// and the two block commands, transpose and set instrument.
//
// Text form, one line per row after a header line naming the fields:
//   Vorbix block: note instrument effect note
//   C-4 01 --- E-4
//   --- -- C20 ---
// A note is its name and octave as the pattern shows it ("C-4", "C#4") or
// "---"; an instrument two hex digits ("01".."1F") or "--"; an effect its
// digit and parameter as three hex digits ("C20") or "---". The header lists
// one to twelve fields in the order a row has them (note, instrument,
// effect, note, ...), starting at any of the three.
#pragma once

#include <string>
#include <vector>

#include "edit/block.h"
#include "song/song.h"

namespace vorbix {

struct ClipBlock {
    int rows = 0;        // 0 for an empty clipboard
    int fieldCount = 0;  // 1..12
    int firstKind = 0;   // NoteField, InstrumentField or EffectField
    // rows x fieldCount Cells; of each only the bytes of its field count.
    std::vector<Cell> cells;
};

// The fields of `rect` in Pattern `pattern`.
ClipBlock copyBlock(int pattern, const BlockRect& rect);
// Empties the fields of `rect`: no note, no instrument, no effect.
void clearBlock(int pattern, const BlockRect& rect);
// Puts `block` into Pattern `pattern` with its first row at `row` and its
// fields from channel `channel` on, each into a field of its own kind; what
// lies past the last row or the last channel is left out. With `mix`, only
// fields that are empty in the Pattern take a field, and only a field that is
// not empty in the block. False when nothing fits; else `covered` is where it went.
bool pasteBlock(const ClipBlock& block, int pattern, int row, int channel, bool mix,
                BlockRect& covered);

// The text form of `block` (lines end in "\n").
std::string blockText(const ClipBlock& block);
// Reads the text form; false, and `block` untouched, for anything else.
bool parseBlockText(const std::string& text, ClipBlock& block);

// Why a text could not be read as rows: `line` the message line's words
// (at most 23 characters), `whole` the terminal's.
struct TextProblem {
    std::string line, whole;
};
// Reads text from another program as rows of fields without the header line:
// one row a line, its fields separated by spaces or tabs, in the order a
// row has them from a note on (`C-4 01 C20 E-4 ...`), lower case taken as
// upper, `---`, `--`, `...` or `..` for an empty field, blank lines and `|`
// left out. False with `problem` (which line and why) and `block` untouched
// for a text it cannot read.
bool parseRowsText(const std::string& text, ClipBlock& block, TextProblem& problem);

// Moves every note in a selected note field by `semitones`; a note that would
// leave the editor's range (pitchIndex 1..96) stays as it is. Returns the
// number of notes moved.
int transposeBlock(int pattern, const BlockRect& rect, int semitones);
// Gives `instrument` (1..31) to every note whose note or instrument field is
// selected. Returns the number of notes changed.
int setBlockInstrument(int pattern, const BlockRect& rect, int instrument);

}  // namespace vorbix
