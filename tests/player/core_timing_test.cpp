// The cycle-counting 6502 against the emulator core: the player's frames,
// timed inside the core by a probe, take the cycles the 6502 counts.
//
// The probe is an NMI handler of its own in the image's free space: it notes
// where the interrupted code was, calls play as the player's own handler
// does, and then runs down a sled of NOPs (2 cycles each) until the next
// NMI. How far down the sled the next NMI finds it gives the cycles left
// after play, and the frame's length minus those gives play's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "cpu6502.h"
#include "player_fixture.h"
#include "song/player_interface.h"
#include "song/rom_image.h"

namespace playertest {
namespace {

constexpr uint16_t NoteAt = 0x07F0;   // the interrupted PC, low and high
constexpr uint16_t CountAt = 0x07F2;  // NMIs seen
constexpr int SledNops = 15500;
// NMI entry 7; TSX 2, LDA abs,X 4, STA 4, LDA abs,X 4, STA 4, INC 6, LDX 2,
// TXS 2 before the JSR; JMP to the sled 3 after the RTS.
constexpr int ProbeCycles = 7 + 28 + 3;
// An NTSC frame with the picture off: 262 lines of 341 dots, 3 dots a cycle.
constexpr double FrameCycles = 262.0 * 341.0 / 3.0;

// The player's image with the probe put in after the song and the NMI
// vector pointed at it.
std::vector<uint8_t> probedImage(const std::vector<uint8_t>& player,
                                 const std::vector<uint8_t>& song, uint16_t& sled) {
    std::vector<uint8_t> image =
        vorbix::layOutRomImage(player.data(), player.size(), song.data(), song.size());
    const auto probe = uint16_t((0x8000 + player.size() + song.size() + 0xFF) & ~0xFF);
    const uint8_t lo = NoteAt & 0xFF, hi = NoteAt >> 8;
    std::vector<uint8_t> code = {
        0xBA,  // TSX
        0xBD,
        0x02,
        0x01,
        0x8D,
        lo,
        hi,  // LDA $0102,X  STA note
        0xBD,
        0x03,
        0x01,
        0x8D,
        uint8_t(lo + 1),
        hi,  // LDA $0103,X  STA note+1
        0xEE,
        CountAt & 0xFF,
        CountAt >> 8,  // INC count
        0xA2,
        0xFF,
        0x9A,  // LDX #$FF  TXS
        0x20,
        vorbix::player::PlayEntry & 0xFF,
        vorbix::player::PlayEntry >> 8,  // JSR play
    };
    sled = uint16_t(probe + code.size() + 3);
    code.insert(code.end(), {0x4C, uint8_t(sled & 0xFF), uint8_t(sled >> 8)});  // JMP sled
    code.insert(code.end(), SledNops, 0xEA);
    const auto end = uint16_t(sled + SledNops);
    code.insert(code.end(), {0x4C, uint8_t(end & 0xFF), uint8_t(end >> 8)});  // JMP *
    const size_t at = imageOffset(probe);
    EXPECT_LE(at + code.size(), size_t(16 + 0x7FFA)) << "the probe does not fit";
    std::copy(code.begin(), code.end(), image.begin() + long(at));
    image[imageOffset(0xFFFA)] = uint8_t(probe & 0xFF);
    image[imageOffset(0xFFFB)] = uint8_t(probe >> 8);
    return image;
}

// Four new notes with effects on every row at speed 1, and a slow part.
SongBytes busySong() {
    SongBytes song;
    song.speed = 1;
    song.instruments = {packInstrument(InstrumentFields{})};
    const TestCell mixed[4] = {{0, 1, 3, 0x40}, {0, 1, 7, 0x4F}, {0, 1, 1, 0x02}, {0, 1, 0xC, 8}};
    for (int row = 0; row < 64; ++row) {
        for (int channel = 0; channel < 4; ++channel) {
            TestCell cell = mixed[channel];
            cell.note = row % 4 == 3 ? 0 : (row % 2 == 0 ? 13 + channel : 70 - channel);
            song.set(0, row, channel, cell);
        }
    }
    song.set(0, 40, 3, {0, 0, 0xF, 3});
    return song;
}

// Instrument 1 with all four sequences; vibrato, arpeggio and tremolo on
// notes of all four channels, at speed 2.
SongBytes sequenceSong() {
    SongBytes song;
    song.speed = 2;
    song.instruments = {packInstrument(InstrumentFields{})};
    song.sequences = {{1, 0, {15, 12, 10, 8, 6, 4, 2, 0}, 4, 6},
                      {1, 1, {0, 4, 7}, 0},
                      {1, 2, {1, -1}, 0},
                      {1, 3, {0, 1, 2, 3}, 0}};
    const TestCell effects[4] = {
        {0, 1, 4, 0x48}, {0, 1, 8, 0x37}, {0, 1, 4, 0x6A}, {0, 1, 7, 0x4F}};
    for (int row = 0; row < 64; row += 3) {
        for (int channel = 0; channel < 4; ++channel) {
            TestCell cell = effects[channel];
            cell.note = 25 + (row + 5 * channel) % 24;
            song.set(0, row, channel, cell);
        }
    }
    return song;
}

class CoreTiming : public ::testing::TestWithParam<int> {};

TEST_P(CoreTiming, PlayTakesTheCyclesThe6502CountsInTheEmulatorCore) {
    const std::vector<uint8_t> player = readFile(playerFile());
    const std::vector<uint8_t> song = GetParam() == 0 ? busySong().bytes() : sequenceSong().bytes();
    uint16_t sled = 0;
    Console console(probedImage(player, song, sled));
    ASSERT_TRUE(console.ok());

    std::vector<uint8_t> program = player;
    program.insert(program.end(), song.begin(), song.end());
    cpu6502::NsfMachine machine(program);
    ASSERT_TRUE(machine.init());
    std::vector<long> counted;
    for (int f = 0; f < 200; ++f) {
        ASSERT_TRUE(machine.play());
        counted.push_back(long(machine.lastCallCycles()));
    }

    // NMI n (counted from 1) finds the sled where play n - 1 left it; the
    // first NMI interrupts the player's idle loop.
    std::vector<long> timed(counted.size(), -1);
    int lastCount = -1;
    for (int frame = 0; frame < 260; ++frame) {
        console.runFrame();
        const auto ram = console.ram();
        const int count = ram[CountAt];
        const int pc = ram[NoteAt] | ram[NoteAt + 1] << 8;
        if (count == lastCount || count < 2) {
            lastCount = count;
            continue;
        }
        ASSERT_EQ(count, lastCount + 1) << "one NMI a frame";
        lastCount = count;
        const int nops = pc - sled;
        ASSERT_GE(nops, 0) << "the NMI did not find the sled";
        ASSERT_LT(nops, SledNops) << "the sled ran out";
        const size_t play = size_t(count - 2);
        if (play < timed.size()) {
            timed[play] = long(FrameCycles + 0.5) - ProbeCycles - 2L * nops;
        }
    }
    long worstDifference = 0;
    size_t compared = 0;
    for (size_t i = 0; i < counted.size(); ++i) {
        if (timed[i] < 0) {
            continue;
        }
        ++compared;
        worstDifference = std::max(worstDifference, std::labs(timed[i] - counted[i]));
        EXPECT_LE(std::labs(timed[i] - counted[i]), 3)
            << "play " << i << ": the core took " << timed[i] << ", the 6502 counted "
            << counted[i];
    }
    EXPECT_GT(compared, 150u);
    std::printf(
        "%zu frames of %ld to %ld cycles: play in the core within %ld of the 6502's count\n",
        compared, *std::min_element(counted.begin(), counted.end()),
        *std::max_element(counted.begin(), counted.end()), worstDifference);
}

INSTANTIATE_TEST_SUITE_P(Songs, CoreTiming, ::testing::Values(0, 1),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return info.param == 0 ? "EffectsAtSpeed1"
                                                    : "SequencesVibratoArpeggio";
                         });

}  // namespace
}  // namespace playertest
