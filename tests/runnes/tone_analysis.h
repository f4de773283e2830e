// Reading a 16-bit PCM WAV file and finding the steady tones in it, for the
// tests of runnes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct WavSound {
    unsigned format = 0;  // 1 for PCM
    unsigned channels = 0;
    unsigned rate = 0;
    unsigned bits = 0;
    uint32_t declaredDataBytes = 0;
    std::vector<std::vector<int16_t>> channel;  // channel[c][frame]
};

// Parses a RIFF/WAVE file of 16-bit PCM; false with `error` when it is not one
// or its data chunk is not as long as it says.
bool readWav(const std::string& path, WavSound& sound, std::string& error);

// A stretch of one steady pitch.
struct ToneRun {
    double start;  // seconds: the first rising crossing of the tone
    double end;    // seconds: one period after the last
    double hz;
};

// Finds the stretches of at least `minPeriods` periods whose periods agree
// within 2 %. Crossings are counted by a Schmitt trigger of +-`hysteresis`
// around a 10 ms moving average, so slowly settling offsets and quiet noise
// make no tones.
std::vector<ToneRun> findTones(const std::vector<int16_t>& samples, unsigned rate,
                               int minPeriods = 10, double hysteresis = 1000);
