// The preview tone of a typed note: the note frequency table, the speaker tone
// and the 50 Hz tick timer whose count ends the tone after six ticks.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "platform/platform.h"

namespace vorbix {

constexpr int FrequencyOctaves = 8;
constexpr int FrequencyNotes = 13;  // index 0 belongs to no note
constexpr uint16_t FiftyHertzDivisor = 23863;
constexpr uint16_t StandardTimerDivisor = 65535;

// Note frequencies in Hz: entry [o][j] = 2^o * 69.3 * 1.059463094^(j - 1).
extern float FrequencyTable[FrequencyOctaves][FrequencyNotes];
// Ticks of the timer (1/50 s) since installTickTimer; written by the tick only.
extern std::atomic<int32_t> TickCounter;

// Fills FrequencyTable (double precision, stored as 32-bit floats).
void buildFrequencyTable();
// Hooks the tick handler; false (and no change) when it is hooked already.
bool installTickTimer();
// Unhooks the tick handler; always true.
bool removeTickTimer();
// Timer rate TimerInputClock / (divisor mod 65536) Hz.
void setTimerDivisor(int32_t divisor);
// Sounds FrequencyTable[octave][note] (octave 0..7, note 1..12) and gives the
// TickCounter it started at; any other octave or note sounds nothing and
// gives nothing.
std::optional<int32_t> startPreviewTone(int octave, int note);
// How long a typed note sounds, on the speaker or the NES: until more than
// this many ticks have passed since it started.
constexpr int32_t PreviewToneTicks = 5;
// Speaker off once more than PreviewToneTicks have passed since `startTick`,
// the tick the last tone started at.
void silencePreviewIfDue(int32_t startTick);
// Square wave at `hz` (integer Hz); below 19 Hz nothing changes.
void toneOn(int hz);
void toneOff();
// One timer tick: counts TickCounter.
void tickHandler();

// Forgets the hooked state and zeroes TickCounter; for tests.
void resetPreviewState();

}  // namespace vorbix
