// The three key handlers that change the song, one per EditMode. Each acts on
// gEditor.currentKey and is called once per main-loop iteration while its mode
// is in force and no modifier key is held.
#pragma once

#include <cstdint>

namespace vorbix {

struct NoteKey {
    uint8_t scanCode;
    uint8_t note;          // 0..12
    uint8_t octaveOffset;  // 0..3
};
struct HexKey {
    uint8_t scanCode;
    uint8_t digit;  // 0..15
};

constexpr int NoteKeyCount = 30;
constexpr int HexKeyCount = 16;
extern const NoteKey NoteKeyTable[NoteKeyCount];
extern const HexKey HexKeyTable[HexKeyCount];

// EditMode 0: cursor moves, row insert/remove/clear, notes and digits.
void handlePatternKey();
// Stores note, octave (baseOctave + offset, mod 8) and the current instrument's
// digits in the Cell under the cursor; sounds a preview for notes 1..12.
void storeTypedNote(int note, int octaveOffset);
// The digit of `scanCode` in HexKeyTable, or -1 when absent or above `largest`.
int hexDigitForKey(uint8_t scanCode, int largest);

// EditMode 1: field cursor and field values of the current Instrument.
void handleInstrumentKey();

// EditMode 2: order cursor, entry values, insert and delete.
void handleOrderListKey();

}  // namespace vorbix
