// The editor's cursors and choices: which editor the keys go to, where the
// pattern, instrument and order cursors stand, the base octave and the
// instrument of typed notes, and the key of this iteration. One process-wide
// instance, as for the Song, read and written in place.
#pragma once

#include <cstdint>

#include "song/song.h"

namespace vorbix {

// Which editor the keys go to and the screen shows; the EditMode key steps
// through them in this order.
enum class EditMode : int32_t { Pattern, Instrument, OrderList };

struct EditorState {
    int32_t currentRow;         // 0..63
    int32_t currentChannel;     // 0..3
    int32_t cursorColumn;       // 0..6, by Cell field number
    int32_t currentPattern;     // 0..31
    int32_t baseOctave;         // 0..7
    int32_t currentInstrument;  // 1..31
    EditMode editMode;          // the editor the keys go to
    int32_t instrumentField;    // 0..8
    int32_t orderCursor;        // 0..songLength when moved
    int32_t previewStartTick;   // TickCounter when the last preview tone started
    uint8_t exitRequested;      // set by the exit prompt
    uint8_t currentKey;         // ScanCode of this iteration, 0 for none
    int32_t editStep;           // 0..9: rows an entry moves the pattern cursor (1 at start)
    int32_t typedHighDigit;     // the instrument editor's first digit of two, -1 for none

    // Field by field: the padding after the last field is no part of the state.
    bool operator==(const EditorState&) const = default;
};

extern EditorState gEditor;

// The pattern cursor's room, for every key that moves it: the last row and
// channel of a Pattern, the last cursorColumn (the Cell's seven fields), and
// the rows Page Up and Page Down move.
constexpr int CursorLastRow = PatternRowCount - 1;
constexpr int CursorLastChannel = ChannelCount - 1;
constexpr int CursorLastColumn = 6;
constexpr int CursorPageRows = 16;

// Puts the Song and the EditorState back to their start values (OrderList 0,
// songLength 1, speed 6, instrument 1, ...) and prepares the Patterns; for
// tests and the replay tool. False when Pattern memory cannot be obtained.
bool resetProgramState();

}  // namespace vorbix
