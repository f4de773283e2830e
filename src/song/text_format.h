// What the text reader and the text writer share: the header line of the NES
// trackers' text export, the letters of its effects against our effect
// digits, its note names against our pitches, a whole song held outside the
// Song, and the carrier lines of the COMMENT that keep what the text cannot
// say.
//
// Pitch: the text form names notes C-0 .. B-7 with A-3 at 440 Hz (note index
// n = 12 x octave + semitone, C = 0); our pitch index p has A at p = 33, so
// n = p + 12 and p 1..83 can be written (C#1 .. B-7). The triangle sounds an
// octave below on both sides. Noise notes are written "0-#" .. "F-#", the
// higher the brighter, as ours: digit (p - 1) AND 15.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "song/song.h"

namespace vorbix {

// The first line of every file of the form; a file is taken as one when its
// first line starts with "#" and holds "text export" (other trackers of the
// family name themselves before it).
constexpr const char* TextExportHeader = "# FamiTracker text export 0.4.2";
// True when `head` (the file's first bytes) begins with such a line.
bool looksLikeSongText(const char* head, size_t size);

// Note index n of the text form = pitch index + NoteIndexOffset.
constexpr int NoteIndexOffset = 12;
constexpr int TextNoteIndexMax = 95;  // B-7
// The pitch a noise note "D-#" is read as: digit + NoiseReadBase (an octave
// in the middle of the keyboard).
constexpr int NoiseReadBase = 33;
// Frames per row scale with 150 / tempo; 150 is the tempo at which a speed
// is a count of NTSC frames.
constexpr int NeutralTempo = 150;
constexpr int DefaultSplit = 32;  // Fxx from here on is a tempo

// Our effect digits and the form's letters. C goes to the volume column; E
// and F name different letters by their parameter (see the writer).
struct EffectLetter {
    uint8_t digit;  // ours, 0..15
    char letter;    // the form's
    const char* name;
};
// clang-format off
constexpr EffectLetter EffectLetterTable[] = {
    {0x1, '1', "slide up"},      {0x2, '2', "slide down"},   {0x3, '3', "portamento"},
    {0x4, '4', "vibrato"},       {0x5, 'Q', "note slide up"}, {0x6, 'R', "note slide down"},
    {0x7, '7', "tremolo"},       {0x8, '0', "arpeggio"},     {0x9, 'V', "duty"},
    {0xA, 'A', "volume slide"},  {0xB, 'B', "jump"},         {0xD, 'D', "pattern break"},
};
// clang-format on
// ECy, EDy, E5y and F00 have letters of their own.
constexpr char NoteCutLetter = 'S';    // Sxx: cut after xx frames  = EC x
constexpr char NoteDelayLetter = 'G';  // Gxx: delay by xx frames   = ED x
constexpr char FinePitchLetter = 'P';  // Pxx: 80 none; period - (xx - 80) = E5 (88 - xx)
constexpr char HaltLetter = 'C';       // Cxx: the song stops       = F00
constexpr char SpeedLetter = 'F';      // F01..F1F: speed           = F01..F1F
constexpr int FinePitchBase = 0x88;

// Sequence kinds of the form's MACRO lines: 0 volume, 1 arpeggio, 2 pitch,
// 3 hi-pitch, 4 duty; ours by kind, the form's index of each.
constexpr int MacroKindCount = 5;
constexpr int MacroHiPitch = 3;
constexpr int MacroOfSequence[SequenceKindCount] = {0, 1, 2, 4};

// A whole song outside the Song: what a song file keeps.
struct SongImage {
    std::vector<Pattern> patterns = std::vector<Pattern>(PatternCount);
    uint8_t orderList[OrderListSize] = {};
    int songLength = 1;
    Instrument instruments[InstrumentCount] = {};
    Sequence sequences[InstrumentCount][SequenceKindCount] = {};
    std::string title, author, copyright;
};
SongImage songImageOfSong();
// Replaces the Song's patterns, order, instruments, sequences and texts.
void putSongImage(const SongImage& image);

// A cell as the song file keeps it, in 32 bits: pitch (0 none, 1..96, 97 cut,
// 98 release), instrument, effect digit, parameter; written as 8 hex digits.
uint32_t cellKey(const Cell& cell);
Cell cellOfKey(uint32_t key);
constexpr uint32_t CutKeyPitch = 97;
constexpr uint32_t ReleaseKeyPitch = 98;

// Sequences compared as the file keeps them: length, points, mode and steps.
bool sameSequence(const Sequence& a, const Sequence& b);

// Carrier lines: COMMENT strings that start with this word. The first says
// the file is our own export (pattern numbers are ours, the order is channel
// 0's); "i", "s", "c" lines carry instruments, sequences and cells.
constexpr const char* CarrierWord = "vbx";
constexpr int CarrierVersion = 1;

// A place in the song for report lines: "frame 02, row 10, channel 1".
struct TextPlace {
    int track = 0;  // 1..
    int frame = -1;
    int row = -1;
    int channel = -1;
    std::string detail;  // in place of the others: "instrument 3"
};
std::string describePlace(const TextPlace& place);

// What was dropped or changed, by kind, in the order first met, with the
// count and the first place of each.
class TextReport {
public:
    // `kind` may end in "|SHORT": a wording of at most 11 cells for the
    // editor's message line.
    void add(const char* verb, const std::string& kind, const TextPlace& place = {}, int count = 1);
    // "dropped: KIND: N (first at ...)", one line per kind.
    std::vector<std::string> lines() const;
    // The same, short enough for the message line: "dropped 3 sweeps".
    std::vector<std::string> shortLines() const;
    bool empty() const { return entries_.empty(); }

private:
    struct Entry {
        std::string verb, kind, shortKind, first;
        int count;
    };
    std::vector<Entry> entries_;
};

}  // namespace vorbix
