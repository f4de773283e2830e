// The song being edited: one process-wide instance, read and written in
// place by every part of the program. The editor's cursors are in
// edit/editor_state.h.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorbix {

constexpr int PatternCount = 32;
constexpr int PatternRowCount = 64;
constexpr int ChannelCount = 4;
constexpr int InstrumentCount = 31;
constexpr int OrderListSize = 128;
constexpr int MaxSongLength = 127;
constexpr int PatternBlockBytes = 2048;  // each Pattern's block; 1792 bytes used
constexpr int PatternCellBytes = 1792;   // 64 rows x 4 channels x 7 bytes

// The two note values beyond the twelve pitches: a cut silences the channel,
// a release lets the instrument's sequences go on past their release points.
// Neither has a pitch; the octave stays 0 and the instrument digits are kept
// as an empty note keeps them.
constexpr uint8_t NoteCut = 13;      // shown ^^^
constexpr uint8_t NoteRelease = 14;  // shown ===

// One entry of a Pattern: 7 one-byte fields.
struct Cell {
    uint8_t note;            // 0 none, 1..12 C#, D, D#, E, F, F#, G, G#, A, A#, B, C,
                             // NoteCut, NoteRelease
    uint8_t octave;          // 0..7; no meaning unless note is 1..12
    uint8_t instrumentHigh;  // 0..1
    uint8_t instrumentLow;   // 0..15
    uint8_t effect;          // 0..15; 0 none
    uint8_t paramHigh;       // 0..15
    uint8_t paramLow;        // 0..15
};
static_assert(sizeof(Cell) == 7, "a Cell is 7 bytes");

// 64 rows of 4 Cells, row after row: Cell (r, c) at byte 28r + 7c.
struct Pattern {
    Cell cells[PatternRowCount][ChannelCount];
};
static_assert(sizeof(Pattern) == PatternCellBytes, "a Pattern holds 1792 bytes of Cells");

// Nine fields: the bit fields of the pulse channel's registers 0, 1 and 3.
struct Instrument {
    uint8_t dutyCycle;  // 0..3
    uint8_t holdNote;   // 0..1
    uint8_t envFix;     // 0..1
    uint8_t volume;     // 0..15
    uint8_t freqVar;    // 0..1
    uint8_t freqCsp;    // 0..7
    uint8_t hi2Lo;      // 0..1
    uint8_t freqRng;    // 0..7
    uint8_t actTimL;    // 0..31
};
static_assert(sizeof(Instrument) == 9, "an Instrument is nine one-byte fields");

constexpr int InstrumentFieldCount = 9;

// One field of the Instrument: its member, its label on the main screen, its
// largest value (a run of low bits: 1 is an on/off field), and where its bits
// sit in the three register bytes an Instrument is stored as.
struct InstrumentField {
    uint8_t Instrument::*member;
    const char* label;     // seven characters, as the main screen shows it
    uint8_t maximum;       // values 0..maximum
    uint8_t registerByte;  // 0..2
    uint8_t lowBit;        // the field's lowest bit in that byte
};

// The fields by field number 0..8, in record order: the order the instrument
// editor walks, the view shows and the register bytes pack them.
// clang-format off
constexpr InstrumentField InstrumentFieldTable[InstrumentFieldCount] = {
    {&Instrument::dutyCycle, "D-Cycle",  3, 0, 6},
    {&Instrument::holdNote,  "H-Note ",  1, 0, 5},
    {&Instrument::envFix,    "Env-Fix",  1, 0, 4},
    {&Instrument::volume,    "Volume ", 15, 0, 0},
    {&Instrument::freqVar,   "FreqVar",  1, 1, 7},
    {&Instrument::freqCsp,   "FreqCsp",  7, 1, 4},
    {&Instrument::hi2Lo,     "Hi2Lo  ",  1, 1, 3},
    {&Instrument::freqRng,   "FreqRng",  7, 1, 0},
    {&Instrument::actTimL,   "ActTimL", 31, 2, 3},
};
// clang-format on

// An instrument's four sequences, one per kind.
enum SequenceKind : uint8_t { SequenceVolume, SequenceArpeggio, SequencePitch, SequenceDuty };
constexpr int SequenceKindCount = 4;
constexpr int SequenceMaxSteps = 252;
constexpr uint8_t SequenceNoPoint = 0xFF;  // no loop, no release

// How an arpeggio sequence's steps move the note: added to the note each
// frame, as fixed semitones from C-0, or added to the last step's result.
enum ArpeggioMode : uint8_t { ArpeggioAbsolute, ArpeggioFixed, ArpeggioRelative };

// One sequence: a value per frame for steps 0..length-1. Length 0 is no
// sequence (the rest then means nothing). `loop` is the step the end goes back
// to; `release` the first step held back until a release note, so steps
// 0..release-1 play before it; SequenceNoPoint for none.
struct Sequence {
    uint8_t length;   // 0..SequenceMaxSteps
    uint8_t loop;     // 0..length-1 or SequenceNoPoint
    uint8_t release;  // 0..length-1 or SequenceNoPoint
    uint8_t mode;     // an ArpeggioMode for the arpeggio, 0 for the other kinds
    int8_t steps[SequenceMaxSteps];
};
static_assert(sizeof(Sequence) == 256, "a Sequence is 256 bytes");

// Whether `value` is a step a sequence of `kind` (with arpeggio `mode`) can
// hold: volume 0..15, arpeggio -64..63 (fixed: a pitch index 1..96), pitch any,
// duty 0..3.
inline bool sequenceStepFits(int kind, int mode, int value) {
    switch (kind) {
        case SequenceVolume:
            return value >= 0 && value <= 15;
        case SequenceArpeggio:
            return mode == ArpeggioFixed ? value >= 1 && value <= 96 : value >= -64 && value <= 63;
        case SequenceDuty:
            return value >= 0 && value <= 3;
        default:
            return true;
    }
}

constexpr size_t SongTextMaxBytes = 255;  // each of title, author, copyright

struct Song {
    Pattern* patterns[PatternCount];          // blocks obtained by initSong
    uint8_t orderList[OrderListSize];         // each 0..31
    int32_t songLength;                       // 1..127
    int32_t speed;                            // always 6
    Instrument instruments[InstrumentCount];  // Instrument n is element n - 1
    // Instrument n's sequence of kind k is sequences[n - 1][k].
    Sequence sequences[InstrumentCount][SequenceKindCount];
    std::string title;  // UTF-8, at most SongTextMaxBytes each
    std::string author;
    std::string copyright;
};

extern Song gSong;

// Clears the 31 Instruments, obtains the 32 Pattern blocks (once; later calls
// keep them) and clears their Cells. False when a block cannot be obtained.
bool initSong();

// Every byte of the Song that a load may change (Cells, OrderList, length,
// speed, Instruments, sequences, texts with their lengths), flattened; for
// comparing the Song before and after.
std::vector<uint8_t> songSnapshot();

// The Cell at row `row`, channel `channel` of Pattern `pattern`.
inline Cell& cellAt(int pattern, int row, int channel) {
    return gSong.patterns[pattern]->cells[row][channel];
}

// True for a note with a pitch, 1..12; false for none, a cut or a release.
inline bool isPitchedNote(const Cell& cell) { return cell.note >= 1 && cell.note <= 12; }

// Semitone number 12 x octave + note: 1..96; only for a pitched note.
inline int pitchIndex(const Cell& cell) { return 12 * cell.octave + cell.note; }

// 16 x high + low: 0..31, 0 naming no Instrument.
inline int instrumentNumber(const Cell& cell) {
    return 16 * cell.instrumentHigh + cell.instrumentLow;
}

}  // namespace vorbix
