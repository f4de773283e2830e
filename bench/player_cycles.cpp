// player_cycles: the NES player's CPU time per frame, counted in 6502 cycles
// by running its play routine as an NSF player calls it, and its size.
//
//   player_cycles [PLAYER.prg] [--songs DIR]
//
// Random songs (notes, instruments and effects on about half the cells, at
// various speeds) give the average and the maximum a musician meets; the
// worst cases put a new note and the same effect on all four channels on every
// row at speed 1, and a hill climb searches for the heaviest frame; the random
// songs, the notes-only worst case and the search run again with four looping
// sequences on every instrument. Ten songs as musicians write them (every
// effect and sequence on the four channels, lasting effects stopped as songs
// stop them) give the figures of music beside those of the random songs, in
// which every lasting effect, once on, stays on. Prints its figures; the
// player is found beside this program unless named. With --songs, each song
// measured is also written to DIR as a song file (its name as printed, random
// ones numbered), for vbxtool cost and the cost page to be read against these
// figures.
#include <algorithm>
#include <cctype>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "cpu6502.h"
#include "edit/editor_state.h"
#include "song/player_interface.h"
#include "song/song.h"
#include "song/song_codec.h"

namespace {

constexpr int FramesPerSong = 3000;
constexpr int RandomSongs = 40;
constexpr double NtscFrameCycles = 29780.5;
constexpr int PlayerLimitBytes = vorbix::player::MaxBytes;
constexpr int PlayerAimBytes = 4096;

// Where --songs writes the songs measured; empty for nowhere.
std::string gSongsFolder;

void keepSong(const std::vector<uint8_t>& song, const std::string& name) {
    if (gSongsFolder.empty()) {
        return;
    }
    std::string file;
    for (const char c : name) {
        file += std::isalnum(static_cast<unsigned char>(c)) ? c : '_';
    }
    std::ofstream out(gSongsFolder + "/" + file + ".vbx", std::ios::binary);
    out.write(reinterpret_cast<const char*>(song.data()), std::streamsize(song.size()));
}

struct Figures {
    uint64_t frames = 0;
    uint64_t total = 0;
    uint64_t maximum = 0;
    // What the heaviest frame wrote: APU registers, and $4017 (the sweep
    // clocks that carry a pitch across a high-byte step).
    int maximumWrites = 0;
    int maximumFrameCounterWrites = 0;
    void add(uint64_t cycles, int writes, int frameCounterWrites) {
        ++frames;
        total += cycles;
        if (cycles > maximum) {
            maximum = cycles;
            maximumWrites = writes;
            maximumFrameCounterWrites = frameCounterWrites;
        }
    }
    void add(const Figures& other) {
        frames += other.frames;
        total += other.total;
        if (other.maximum > maximum) {
            maximum = other.maximum;
            maximumWrites = other.maximumWrites;
            maximumFrameCounterWrites = other.maximumFrameCounterWrites;
        }
    }
    double average() const { return frames == 0 ? 0 : double(total) / double(frames); }
};

void setInstrument(int number, uint8_t duty, uint8_t hold, uint8_t fixed, uint8_t volume) {
    vorbix::Instrument& in = vorbix::gSong.instruments[number - 1];
    in = {};
    in.dutyCycle = duty;
    in.holdNote = hold;
    in.envFix = fixed;
    in.volume = volume;
    in.actTimL = uint8_t(number * 3 % 32);
}

void setCell(int pattern, int row, int channel, int pitch, int instrument, int effect, int param) {
    vorbix::Cell& cell = vorbix::cellAt(pattern, row, channel);
    cell.note = pitch == 0 ? 0 : uint8_t((pitch - 1) % 12 + 1);
    cell.octave = pitch == 0 ? 0 : uint8_t((pitch - 1) / 12);
    cell.instrumentHigh = uint8_t(instrument >> 4);
    cell.instrumentLow = uint8_t(instrument & 15);
    cell.effect = uint8_t(effect);
    cell.paramHigh = uint8_t(param >> 4);
    cell.paramLow = uint8_t(param & 15);
}

std::vector<uint8_t> encoded() {
    std::vector<uint8_t> bytes(vorbix::SongFileLargestBytes);
    bytes.resize(vorbix::encodeSong(bytes.data()));
    return bytes;
}

void instruments() {
    setInstrument(1, 2, 1, 1, 15);  // held, constant volume: tremolo works on it
    setInstrument(2, 1, 0, 1, 12);  // with a length
    setInstrument(3, 0, 1, 0, 4);   // envelope
    setInstrument(4, 3, 1, 1, 9);
}

// Every instrument 1..4 with all four sequences, looping, each with a
// release point: the sequences run on every frame of every note.
void addSequences() {
    const std::vector<std::vector<int>> steps = {
        {15, 13, 11, 9, 7, 9, 4, 2, 0}, {0, 4, 7}, {1, -1}, {0, 1, 2, 3}};
    for (int n = 1; n <= 4; ++n) {
        for (int k = 0; k < vorbix::SequenceKindCount; ++k) {
            vorbix::Sequence& sequence = vorbix::gSong.sequences[n - 1][k];
            sequence = {};
            sequence.length = uint8_t(steps[k].size());
            for (size_t i = 0; i < steps[k].size(); ++i) {
                sequence.steps[i] = int8_t(steps[k][i]);
            }
            sequence.loop = k == 0 ? 3 : 0;
            sequence.release = k == 0 ? 6 : vorbix::SequenceNoPoint;
        }
    }
}

// A parameter that makes effect `effect` do something, at random.
int usefulParam(int effect, std::mt19937& random) {
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    switch (effect) {
        case 1:
        case 2:
            return 1 + pick(16);
        case 4:
        case 7:
        case 8:
        case 0xA:
            return 0x11 + pick(0xEE);
        case 5:
        case 6:
            return pick(256) | 1;
        case 9:
            return pick(4);
        case 0xB:
            return pick(4);
        case 0xC:
            return pick(16);
        case 0xE: {
            const int kinds[] = {0xC, 0xD, 0x5};
            return kinds[pick(3)] << 4 | pick(16);
        }
        default:
            return pick(256);
    }
}

// Notes, instruments and every effect digit on about half the cells of four
// patterns.
std::vector<uint8_t> randomSong(std::mt19937& random) {
    vorbix::resetProgramState();
    instruments();
    const int effects[] = {0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xC, 0xE};
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    for (int pattern = 0; pattern < 4; ++pattern) {
        for (int row = 0; row < vorbix::PatternRowCount; ++row) {
            for (int channel = 0; channel < vorbix::ChannelCount; ++channel) {
                if (pick(2) != 0) {
                    continue;
                }
                const int pitch = pick(3) == 0 ? 0 : 12 + pick(72);
                const int effect = effects[pick(16)];
                setCell(pattern, row, channel, pitch, 1 + pick(4), effect,
                        usefulParam(effect, random));
            }
        }
        // A speed change now and then, a break or a jump rarely.
        setCell(pattern, pick(64), pick(4), 0, 0, 0xF, 1 + pick(8));
        if (pick(4) == 0) {
            setCell(pattern, 48 + pick(16), pick(4), 0, 0, 0xB, pick(4));
        }
        if (pick(3) == 0) {
            setCell(pattern, 32 + pick(32), pick(4), 0, 0, 0xD, pick(64));
        }
    }
    vorbix::gSong.songLength = 4;
    for (int i = 0; i < 4; ++i) {
        vorbix::gSong.orderList[i] = uint8_t(i);
    }
    return encoded();
}

// A new note and the effect `effect` (a negative one: a different effect on
// each channel) on every channel and every row, speed 1.
std::vector<uint8_t> worstSong(int effect, int param) {
    const int mixed[4][2] = {{3, 0x40}, {7, 0x4F}, {3, 0x40}, {0xC, 0x08}};
    vorbix::resetProgramState();
    instruments();
    for (int row = 0; row < vorbix::PatternRowCount; ++row) {
        for (int channel = 0; channel < vorbix::ChannelCount; ++channel) {
            // Wide jumps, so that portamento crosses high-byte steps.
            const int pitch = row % 2 == 0 ? 13 + channel : 80 - channel;
            if (effect < 0) {
                setCell(0, row, channel, pitch, 1, mixed[channel][0], mixed[channel][1]);
            } else {
                setCell(0, row, channel, pitch, 1, effect, param);
            }
        }
    }
    setCell(0, 0, 0, 13, 1, 0xF, 1);  // speed 1 from the first row
    return encoded();
}

// Both pulse channels sliding across a high-byte step of the period on the
// same frame (507 = $1FB rising by 2 a frame, a new note every 8 rows),
// with new notes every row on the triangle and the noise channel, speed 1.
std::vector<uint8_t> crossingSong() {
    vorbix::resetProgramState();
    instruments();
    for (int row = 0; row < vorbix::PatternRowCount; ++row) {
        for (int channel = 0; channel < 2; ++channel) {
            setCell(0, row, channel, row % 8 == 0 ? 21 : 0, 1, 2, 0x02);
        }
        setCell(0, row, 2, row % 2 == 0 ? 13 : 80, 1, 0xC, 0x08);
        setCell(0, row, 3, row % 2 == 0 ? 13 : 80, 1, 0xC, 0x08);
    }
    setCell(0, 0, 3, 13, 1, 0xF, 1);  // speed 1 from the first row
    return encoded();
}

// Slides carried on all three pitch channels across high-byte steps, tremolo
// on the noise channel beside them, a new note on every channel every row at
// speed 1: the shape a search found heaviest for the player of before.
std::vector<uint8_t> carriedSlidesSong() {
    vorbix::resetProgramState();
    instruments();
    for (int row = 0; row < vorbix::PatternRowCount; ++row) {
        for (int channel = 0; channel < 3; ++channel) {
            // Periods just below and above $100 and $200, sliding over them.
            const int pitch = row % 2 == 0 ? 21 + channel : 33 + channel;
            setCell(0, row, channel, pitch, 1, row % 4 < 2 ? 2 : 1, 0x10);
        }
        setCell(0, row, 3, 20 + row % 8, 1, 7, 0x4F);
    }
    setCell(0, 0, 3, 20, 1, 0xF, 1);  // speed 1 from the first row
    return encoded();
}

// Every effect of the table on the four channels, a new note every row at
// speed 1: vibrato, arpeggio, volume slide, tremolo, fine pitch, note slides.
std::vector<uint8_t> everyEffectSong() {
    vorbix::resetProgramState();
    instruments();
    const int effects[4][4][2] = {{{4, 0x48}, {8, 0x37}, {5, 0x32}, {0xE, 0x5B}},
                                  {{8, 0x47}, {4, 0x8F}, {0xA, 0x03}, {6, 0x23}},
                                  {{5, 0x74}, {0xE, 0x52}, {4, 0x2F}, {8, 0xC7}},
                                  {{7, 0x4F}, {0xA, 0x20}, {9, 0x01}, {0xC, 0x0A}}};
    for (int row = 0; row < vorbix::PatternRowCount; ++row) {
        for (int channel = 0; channel < vorbix::ChannelCount; ++channel) {
            const int* e = effects[channel][row % 4];
            setCell(0, row, channel, row % 2 == 0 ? 13 + channel : 44 - channel, 1, e[0], e[1]);
        }
    }
    setCell(0, 0, 3, 13, 1, 0xF, 1);  // speed 1 from the first row
    return encoded();
}

// An instrument's sequence from its steps, loop and release point.
void setSequence(int instrument, int kind, const std::vector<int>& steps, int loop, int release,
                 int mode = vorbix::ArpeggioAbsolute) {
    vorbix::Sequence& sequence = vorbix::gSong.sequences[instrument - 1][kind];
    sequence = {};
    sequence.length = uint8_t(steps.size());
    for (size_t i = 0; i < steps.size(); ++i) {
        sequence.steps[i] = int8_t(steps[i]);
    }
    sequence.loop = uint8_t(loop);
    sequence.release = uint8_t(release);
    sequence.mode = uint8_t(mode);
}

// A song as a musician writes one, using every effect digit and all four
// kinds of sequence on the four channels at `speed`: a lead with vibrato,
// portamento, fine pitch and release notes over a plucked volume and duty
// sequence; chords from an arpeggio sequence and 8xy with duty changes,
// volume slides and Cxx; a triangle bass with a pitch sequence, slides, note
// slides and cuts; drums on the noise channel from volume, fixed-arpeggio and
// duty sequences, with tremolo and delays. Lasting effects are stopped
// (x00) as songs stop them. Eight patterns, chosen at random within those
// roles, played in order.
std::vector<uint8_t> musicianSong(int speed, std::mt19937& random) {
    using vorbix::SequenceNoPoint;
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    vorbix::resetProgramState();
    setInstrument(1, 2, 1, 1, 15);
    setInstrument(2, 1, 1, 1, 12);
    setInstrument(3, 0, 1, 1, 15);
    setInstrument(4, 0, 1, 1, 15);
    setSequence(1, vorbix::SequenceVolume, {15, 14, 12, 10, 9, 8, 6, 4, 2, 0}, 3, 6);
    setSequence(1, vorbix::SequenceDuty, {2, 2, 1}, SequenceNoPoint, SequenceNoPoint);
    setSequence(1, vorbix::SequenceArpeggio, {12, 0}, SequenceNoPoint, SequenceNoPoint);
    setSequence(2, vorbix::SequenceArpeggio, {0, 0, 4, 4, 7, 7}, 0, SequenceNoPoint);
    setSequence(2, vorbix::SequenceVolume, {12, 10, 8, 6, 5}, SequenceNoPoint, SequenceNoPoint);
    setSequence(3, vorbix::SequencePitch, {0, 0, 1, 0, -1}, 0, SequenceNoPoint);
    setSequence(4, vorbix::SequenceVolume, {15, 10, 6, 3, 1, 0}, SequenceNoPoint, SequenceNoPoint);
    setSequence(4, vorbix::SequenceArpeggio, {40, 30, 28}, SequenceNoPoint, SequenceNoPoint,
                vorbix::ArpeggioFixed);
    setSequence(4, vorbix::SequenceDuty, {1, 0}, SequenceNoPoint, SequenceNoPoint);
    const int patterns = 8;
    for (int pattern = 0; pattern < patterns; ++pattern) {
        const int key = 25 + pick(12);
        for (int row = 0; row < vorbix::PatternRowCount; ++row) {
            // Lead: a note every two or four rows, its effects now and then.
            if (row % (pick(2) == 0 ? 2 : 4) == 0) {
                const int lead[][2] = {{4, 0x46},   {4, 0}, {3, 0x20}, {3, 0},      {0xE, 0x5A},
                                       {0xE, 0x58}, {0, 0}, {0, 0},    {0xA, 0x02}, {0xC, 0x0C}};
                const int* e = lead[pick(10)];
                const bool release = pick(6) == 0;
                setCell(pattern, row, 0, release ? 0 : key + 12 + pick(12), 1, e[0], e[1]);
                if (release) {
                    vorbix::cellAt(pattern, row, 0).note = vorbix::NoteRelease;
                    vorbix::cellAt(pattern, row, 0).octave = 0;
                }
            }
            // Chords: every four rows, the arpeggio sequence or 8xy.
            if (row % 4 == 0) {
                const int chords[][2] = {{0, 0},      {8, 0x37}, {8, 0},      {9, 1},    {9, 2},
                                         {0xA, 0x01}, {0xA, 0},  {0xC, 0x08}, {7, 0x42}, {7, 0}};
                const int* e = chords[pick(10)];
                setCell(pattern, row, 1, key + pick(7), 2, e[0], e[1]);
            }
            // Bass: every two rows, slides and cuts.
            if (row % 2 == 0) {
                const int bass[][2] = {{0, 0}, {0, 0},    {1, 0x04}, {1, 0},      {2, 0x04},
                                       {2, 0}, {5, 0x37}, {6, 0x35}, {0xE, 0xC3}, {0xE, 0xC0}};
                const int* e = bass[pick(10)];
                setCell(pattern, row, 2, key - 12 + pick(12), 3, e[0], e[1]);
            }
            // Drums: a hit every row or two, a delayed one now and then.
            if (row % (pick(3) == 0 ? 1 : 2) == 0) {
                const int drums[][2] = {{0, 0}, {0, 0},      {0, 0},    {9, 1},
                                        {9, 0}, {0xE, 0xD2}, {7, 0x24}, {7, 0}};
                const int* e = drums[pick(8)];
                setCell(pattern, row, 3, 20 + pick(16), 4, e[0], e[1]);
            }
        }
        if (pattern == patterns - 1) {
            setCell(pattern, 63, 3, 0, 0, 0xB, 0);
        }
    }
    setCell(0, 0, 3, 20, 4, 0xF, speed);
    vorbix::gSong.songLength = patterns;
    for (int i = 0; i < patterns; ++i) {
        vorbix::gSong.orderList[i] = uint8_t(i);
    }
    return encoded();
}

// The worst frame of one pass and a loop of a song of one pattern at speed 1.
uint64_t worstFrame(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song) {
    std::vector<uint8_t> program = player;
    program.insert(program.end(), song.begin(), song.end());
    cpu6502::NsfMachine machine(program);
    machine.recordWrites(false);
    if (!machine.init()) {
        return 0;
    }
    uint64_t worst = 0;
    for (int f = 0; f < 2 * vorbix::PatternRowCount; ++f) {
        if (!machine.play()) {
            return 0;
        }
        worst = std::max(worst, machine.lastCallCycles());
    }
    return worst;
}

// A hill climb for the heaviest frame: from a song of notes and random
// effects on every cell at speed 1, one cell at a time is changed (its note,
// instrument, effect or parameter) and the change kept when the worst frame
// does not get lighter. Returns the song it ends on.
std::vector<uint8_t> climbToTheWorstFrame(const std::vector<uint8_t>& player, int steps,
                                          bool withSequences, uint64_t& worst) {
    std::mt19937 random(7);
    auto song = [&] {
        if (withSequences) {
            addSequences();
        }
        return encoded();
    };
    auto pick = [&](int n) { return int(random() % unsigned(n)); };
    const int effects[] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0xA, 0xC, 0xE};
    vorbix::resetProgramState();
    instruments();
    auto randomCell = [&](int row, int channel) {
        const int effect = effects[pick(13)];
        setCell(0, row, channel, 1 + pick(80), 1 + pick(4), effect, usefulParam(effect, random));
    };
    for (int row = 0; row < vorbix::PatternRowCount; ++row) {
        for (int channel = 0; channel < vorbix::ChannelCount; ++channel) {
            randomCell(row, channel);
        }
    }
    setCell(0, 0, 3, 13, 1, 0xF, 1);
    worst = worstFrame(player, song());
    for (int step = 0; step < steps; ++step) {
        const int row = 1 + pick(vorbix::PatternRowCount - 1);
        const int channel = pick(vorbix::ChannelCount);
        const vorbix::Cell before = vorbix::cellAt(0, row, channel);
        randomCell(row, channel);
        const uint64_t now = worstFrame(player, song());
        if (now >= worst) {
            worst = now;
        } else {
            vorbix::cellAt(0, row, channel) = before;
        }
    }
    return song();
}

bool measure(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song, Figures& figures,
             const std::string& name) {
    keepSong(song, name);
    std::vector<uint8_t> program = player;
    program.insert(program.end(), song.begin(), song.end());
    cpu6502::NsfMachine machine(program);
    if (!machine.init()) {
        std::fprintf(stderr, "player_cycles: %s: %s\n", name.c_str(), machine.error().c_str());
        return false;
    }
    for (int f = 0; f < FramesPerSong; ++f) {
        const size_t before = machine.apuWrites().size();
        if (!machine.play()) {
            std::fprintf(stderr, "player_cycles: %s: %s\n", name.c_str(), machine.error().c_str());
            return false;
        }
        const auto& writes = machine.apuWrites();
        int frameCounter = 0;
        for (size_t i = before; i < writes.size(); ++i) {
            if (writes[i].address == 0x4017) {
                ++frameCounter;
            }
        }
        figures.add(machine.lastCallCycles(), int(writes.size() - before), frameCounter);
    }
    return true;
}

void print(const char* label, const Figures& f) {
    std::printf("  %-54s average %5.0f  maximum %5llu (%2d APU writes, %d to $4017)\n", label,
                f.average(), static_cast<unsigned long long>(f.maximum), f.maximumWrites,
                f.maximumFrameCounterWrites);
}

}  // namespace

int main(int argc, char** argv) {
    std::string playerPath = VORBIX_PLAYER_FILE;
    for (int i = 1; i < argc; ++i) {
        if (std::string(argv[i]) == "--songs" && i + 1 < argc) {
            gSongsFolder = argv[++i];
        } else {
            playerPath = argv[i];
        }
    }
    std::ifstream in(playerPath, std::ios::binary);
    const std::vector<uint8_t> player((std::istreambuf_iterator<char>(in)),
                                      std::istreambuf_iterator<char>());
    if (player.empty()) {
        std::fprintf(stderr, "player_cycles: cannot read %s\n", playerPath.c_str());
        return 1;
    }
    if (!vorbix::resetProgramState()) {
        std::fprintf(stderr, "player_cycles: no memory for the song\n");
        return 1;
    }

    std::mt19937 random(12);
    Figures randomFigures;
    for (int s = 0; s < RandomSongs; ++s) {
        if (!measure(player, randomSong(random), randomFigures,
                     "random song " + std::to_string(s))) {
            return 1;
        }
    }
    std::mt19937 sequenceRandom(12);
    Figures sequenceFigures;
    for (int s = 0; s < RandomSongs; ++s) {
        std::vector<uint8_t> song = randomSong(sequenceRandom);
        addSequences();
        if (!measure(player, encoded(), sequenceFigures,
                     "random song with sequences " + std::to_string(s))) {
            return 1;
        }
    }
    struct Worst {
        const char* name;
        int effect, param;
    };
    const Worst worstCases[] = {{"notes only", 0, 0},
                                {"1xx slide up", 1, 0x11},
                                {"2xx slide down", 2, 0x11},
                                {"3xx portamento", 3, 0x40},
                                {"7xy tremolo", 7, 0x4F},
                                {"Cxx volume", 0xC, 0x08},
                                {"4xy vibrato", 4, 0x4F},
                                {"5xy note slide up", 5, 0x37},
                                {"6xy note slide down", 6, 0x37},
                                {"8xy arpeggio", 8, 0x47},
                                {"9xx duty", 9, 0x01},
                                {"Axy volume slide", 0xA, 0x01},
                                {"EDy delay", 0xE, 0xD0},
                                {"E5y fine pitch", 0xE, 0x5C},
                                {"3xx, 7xy, 3xx, Cxx", -1, 0}};
    Figures worstAll;
    std::printf("player %s: %zu bytes (limit %d, aim under %d)\n", playerPath.c_str(),
                player.size(), PlayerLimitBytes, PlayerAimBytes);
    std::printf("play, in 6502 cycles per frame (an NTSC frame has %.0f):\n", NtscFrameCycles);
    print("random songs (40 songs, 3000 frames each)", randomFigures);
    print("the same, four sequences on every instrument", sequenceFigures);
    for (const Worst& w : worstCases) {
        Figures f;
        if (!measure(player, worstSong(w.effect, w.param), f, w.name)) {
            return 1;
        }
        worstAll.add(f);
        print((std::string("worst case, 4 notes a row, speed 1: ") + w.name).c_str(), f);
    }
    Figures sequenceWorst;
    worstSong(0, 0);
    addSequences();
    if (!measure(player, encoded(), sequenceWorst, "notes with four sequences")) {
        return 1;
    }
    worstAll.add(sequenceWorst);
    print("worst case, 4 notes a row, speed 1: four sequences each", sequenceWorst);
    Figures crossing;
    if (!measure(player, crossingSong(), crossing, "crossing")) {
        return 1;
    }
    worstAll.add(crossing);
    print("worst case: both pulses cross a high-byte step at once", crossing);
    Figures carried;
    if (!measure(player, carriedSlidesSong(), carried, "carried slides")) {
        return 1;
    }
    worstAll.add(carried);
    print("worst case: slides on three channels, tremolo, notes", carried);
    Figures every;
    if (!measure(player, everyEffectSong(), every, "every effect")) {
        return 1;
    }
    worstAll.add(every);
    print("worst case: every effect on four channels, notes", every);
    Figures musician;
    for (int speed : {3, 6}) {
        std::mt19937 songRandom{uint32_t(speed)};
        for (int s = 0; s < 5; ++s) {
            if (!measure(player, musicianSong(speed, songRandom), musician,
                         "a musician's song, speed " + std::to_string(speed) + " " +
                             std::to_string(s))) {
                return 1;
            }
        }
    }
    uint64_t climbed = 0;
    const std::vector<uint8_t> climbSong = climbToTheWorstFrame(player, 400, false, climbed);
    Figures searched;
    if (!measure(player, climbSong, searched, "worst-case search")) {
        return 1;
    }
    worstAll.add(searched);
    print("worst-case search (hill climb, 400 steps)", searched);
    const std::vector<uint8_t> climbSequences = climbToTheWorstFrame(player, 400, true, climbed);
    Figures searchedSequences;
    if (!measure(player, climbSequences, searchedSequences, "worst-case search, sequences")) {
        return 1;
    }
    worstAll.add(searchedSequences);
    print("the same, four sequences on every instrument", searchedSequences);
    print("songs as musicians write them, every effect and sequence (10)", musician);
    std::printf(
        "goals: average under 1500 (random songs %s), maximum under 3000 (%s)\n",
        std::max(randomFigures.average(), sequenceFigures.average()) < 1500 ? "met" : "MISSED",
        std::max({randomFigures.maximum, sequenceFigures.maximum, worstAll.maximum}) < 3000
            ? "met"
            : "MISSED");

    return 0;
}
