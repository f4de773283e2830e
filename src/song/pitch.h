// The pitch of a note, in one place: the preview tone sounds it while the
// musician types, and the player's period table is computed from it at build
// time, so the cartridge plays what was heard.
#pragma once

#include <cmath>

namespace vorbix {

// The highest pitch index 12 x octave + note: octave 7, note 12 (C- of the
// octave above); 1 is C# of octave 0.
constexpr int HighestPitch = 96;

// The frequency in Hz of `note` 1..12 of `octave` 0..7: 69.3 Hz for C# of
// octave 0, then equal-tempered semitones (note 0 gives the semitone below).
inline double noteFrequency(int octave, int note) {
    return std::pow(2.0, octave) * 69.3 * std::pow(1.059463094, note - 1);
}

}  // namespace vorbix
