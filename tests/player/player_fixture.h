// Songs written byte by byte as song files, rendered through the player and
// runnes into sound, and the measurements the player tests make on it.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "song/player_interface.h"

namespace nescore {
class Core;
}

namespace playertest {

constexpr double CpuClock = 1789773.0;
// Frames a second of the core as it runs: it reports 60 and gives 800
// samples a frame at 48000 Hz, not the 60.0988 of a real NTSC console.
constexpr double FrameRate = 60.0;

// f(p) of the editor's preview tone: p = 12 x octave + note, 69.3 Hz at p = 1.
double pitchFrequency(int p);
// The pulse timer period the player's table holds for p.
int pulsePeriod(int p);
// What the pulse channel plays for a period.
inline double pulseFrequency(int period) { return CpuClock / (16.0 * (period + 1)); }

// A PackedInstrument from the nine Instrument fields.
struct InstrumentFields {
    int dutyCycle = 2;
    int holdNote = 1;
    int envFix = 1;
    int volume = 15;
    int freqVar = 0;
    int freqCsp = 0;
    int hi2Lo = 0;
    int freqRng = 0;
    int actTimL = 0;
};
std::array<uint8_t, 3> packInstrument(const InstrumentFields& fields);

// The note kinds beyond a pitch: a cut (^^^) and a release (===).
enum class NoteKind { Note, Cut, Release };

// One cell as the musician typed it: pitch index (0 none), instrument number,
// effect digit 0..15 and its parameter, and the note's kind.
struct TestCell {
    int note = 0;
    int instrument = 0;
    int effect = 0;
    int param = 0;
    NoteKind kind = NoteKind::Note;
};

// One instrument sequence as the SEQS chunk keeps it: steps, loop and
// release (an index, or 0xFF for none) and the arpeggio's mode.
struct TestSequence {
    int instrument = 1;  // 1..31
    int kind = 0;        // 0 volume, 1 arpeggio, 2 pitch, 3 duty
    std::vector<int> steps;
    int loop = 0xFF;
    int release = 0xFF;
    int mode = 0;  // 0 absolute, 1 fixed, 2 relative
};

// A song file built in the test, following the file format byte for byte.
struct SongBytes {
    int speed = 6;
    std::vector<std::array<uint8_t, 3>> instruments;  // Instrument 1 first
    std::vector<uint8_t> orders{0};
    std::vector<std::array<TestCell, 256>> patterns;  // row x 4 + channel
    std::vector<TestSequence> sequences;

    // Sets the cell, growing the pattern list as needed.
    void set(int pattern, int row, int channel, TestCell cell);
    // The first form, followed by the second form's extension with a CELX
    // chunk where a cell holds a digit the first form has no code for, or a
    // cut or release: each pattern that needs one gets a block of one byte a
    // cell (the digit in bits 3..0, the kind in bits 5..4); then a SEQS
    // chunk when there are sequences.
    std::vector<uint8_t> bytes() const;

private:
    // The CELX chunk's data when it starts at file offset `dataAt`.
    std::vector<uint8_t> cellExtrasData(size_t dataAt,
                                        bool (*needsBlock)(const std::array<TestCell, 256>&)) const;
};

// Mono sound at the core's sample rate, -1 .. 1.
struct Sound {
    double rate = 0;
    std::vector<double> samples;

    double seconds() const { return samples.size() / rate; }
    // Half the peak-to-peak swing in [t0, t1): the loudness of a tone.
    double level(double t0, double t1) const;
    // Largest step from one sample to the next in [t0, t1): near 0 where the
    // channels are silent, whatever offset the output filter still holds.
    double activity(double t0, double t1) const;
    // Frequency from the rising crossings of [t0, t1); 0 when fewer than 3.
    double frequency(double t0, double t1) const;
    // Rising crossings per second in [t0, t1): a measure of how bright noise is.
    double crossingRate(double t0, double t1) const;
    // Times where the sound starts after a stretch of silence, in [t0, t1).
    std::vector<double> onsets(double t0, double t1) const;
    // Last time in [t0, t1) at which the sound still moves.
    double lastSound(double t0, double t1) const;
    // Times of the wave's rising crossings in [t0, t1), between samples.
    std::vector<double> risingEdges(double t0, double t1) const;
};

// Saves `song`, builds the cartridge image with the player and renders
// `seconds` through runnes --wav. Fails the test (and returns no samples)
// when any step fails.
Sound renderSong(const SongBytes& song, double seconds);

// The cartridge image Enter would build for `song`; empty (and the test
// failed) when it cannot be built.
std::vector<uint8_t> buildImage(const SongBytes& song);
// Offset in an iNES image of the player byte at CPU address `address`.
inline size_t imageOffset(int address) {
    return 16 + size_t(vorbix::player::fileOffset(uint16_t(address)));
}

// Fixed places of the player that a host reads and writes.
constexpr int StartOrderByte = vorbix::player::StartEntryByte;
constexpr int StartRowByte = vorbix::player::StartRowByte;
constexpr int PlayingOrderRam = vorbix::player::PlayingEntryRam;
constexpr int PlayingRowRam = vorbix::player::PlayingRowRam;
constexpr int PlayingFrameRam = vorbix::player::PlayingFrameRam;
constexpr int StoppedRam = vorbix::player::StoppedRam;
constexpr int MuteMaskRam = vorbix::player::MuteMaskRam;
constexpr int SongChangesRam = vorbix::player::SongChangesRam;

// An image played on the emulator core inside the test, frame by frame, with
// its RAM at hand between frames.
class Console {
public:
    // Fails the test when the core cannot be opened or refuses the image;
    // ok() then says false.
    explicit Console(std::vector<uint8_t> image);
    ~Console();
    bool ok() const { return ok_; }
    void runFrame();
    void runFrames(int n) {
        for (int i = 0; i < n; ++i) {
            runFrame();
        }
    }
    // The console's 2 KiB of RAM.
    std::span<uint8_t> ram();
    // Everything heard since the start.
    Sound sound() const;
    // Where in sound() each frame run so far begins, in seconds.
    const std::vector<double>& frameTimes() const { return frameTimes_; }

private:
    std::unique_ptr<nescore::Core> core_;
    bool ok_ = false;
    std::vector<double> samples_;
    std::vector<double> frameTimes_;
};

// Paths of the programs under test, from the build.
std::string playerFile();
std::string runnesProgram();
std::string vbxtoolProgram();
// A fresh empty folder for this test.
std::string scratchDirectory();
// Runs `argv` (no shell) and waits; its exit status, or -1 when it could not run.
int runProgram(const std::vector<std::string>& argv, const std::string& stdoutFile = "");
std::vector<uint8_t> readFile(const std::string& path);
void writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
Sound readWav(const std::string& path);

}  // namespace playertest
