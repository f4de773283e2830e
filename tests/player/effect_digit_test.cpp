// The effect digits only the second form of the song file keeps (4, 5, 6,
// 8, 9, A, B, E) and the cut and release notes, read from the CELX chunk.
// Played on the cycle-counting 6502, frame by frame: the period the chip
// holds (sweep unit included), register 0 as last written, the song's
// position, and the register trace.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <ostream>

#include "cpu6502.h"
#include "player_fixture.h"

namespace playertest {
namespace {

const InstrumentFields Held{};

// What each frame left in the chip.
struct Frame {
    int period[3] = {};  // pulse 1, pulse 2, triangle
    int reg0[4] = {};    // $4000, $4004, $4008, $400C as last written
    int reg3Writes = 0;  // of the channel watched, in this frame
    int noiseMode = 0;   // $400E bit 7
    int entry = 0;       // the song's position after the frame
    int row = 0;
};

std::vector<Frame> run(const SongBytes& song, int frames, int channel = 0) {
    std::vector<uint8_t> program = readFile(playerFile());
    const std::vector<uint8_t> bytes = song.bytes();
    program.insert(program.end(), bytes.begin(), bytes.end());
    cpu6502::NsfMachine m(program);
    std::vector<Frame> out;
    if (!m.init()) {
        ADD_FAILURE() << m.error();
        return out;
    }
    Frame now;
    size_t seen = 0;
    for (int f = 0; f < frames; ++f) {
        if (!m.play()) {
            ADD_FAILURE() << m.error();
            return out;
        }
        now.reg3Writes = 0;
        const auto& writes = m.apuWrites();
        for (; seen < writes.size(); ++seen) {
            const cpu6502::ApuWrite& w = writes[seen];
            if ((w.address & 3) == 0 && w.address < 0x4010) {
                now.reg0[(w.address - 0x4000) / 4] = w.value;
            }
            if (w.address == 0x4003 + 4 * channel) {
                ++now.reg3Writes;
            }
            if (w.address == 0x400E) {
                now.noiseMode = w.value >> 7;
            }
        }
        for (int c = 0; c < 3; ++c) {
            now.period[c] = m.timerPeriod(c);
        }
        now.entry = m.peek(PlayingOrderRam);
        now.row = m.peek(PlayingRowRam);
        out.push_back(now);
    }
    return out;
}

SongBytes oneChannel(int channel, std::vector<std::pair<int, TestCell>> rows, int speed = 6) {
    SongBytes song;
    song.speed = speed;
    song.instruments = {packInstrument(Held)};
    for (const auto& [row, cell] : rows) {
        song.set(0, row, channel, cell);
    }
    return song;
}

double cents(double period, double reference) {
    return 1200.0 * std::log2((reference + 1) / (period + 1));
}

// Vibrato: the same width in cents at every pitch (as near as the chip's
// periods allow), one swing every 64 / x frames, a sine around the note, and
// no register 3 write on the way (the wave never restarts).
TEST(Vibrato, SameWidthInCentsAtThreePitchesAndItsRate) {
    for (int pitch : {13, 37, 61}) {
        const SongBytes song = oneChannel(0, {{0, {pitch, 1, 4, 0x48}}}, 6);
        const std::vector<Frame> frames = run(song, 6 * 20);
        ASSERT_EQ(frames.size(), size_t(6 * 20));
        const double note = pulsePeriod(pitch);
        double lo = 1e9, hi = -1e9;
        int upCrossings = 0;
        for (size_t f = 1; f < frames.size(); ++f) {
            const double c = cents(frames[f].period[0], note);
            lo = std::min(lo, c);
            hi = std::max(hi, c);
            upCrossings += frames[f - 1].period[0] > note && frames[f].period[0] <= note;
            EXPECT_EQ(frames[f].reg3Writes, 0) << "pitch " << pitch << ", frame " << f;
        }
        // Depth 8: 8/16 of a semitone either way, 50 cents, as near as whole
        // period steps come (at pitch 61, period 49, a step is 35 cents).
        const double slack = std::max(3.0, cents(note - 1, note));
        EXPECT_NEAR(hi, 50, slack) << "pitch " << pitch;
        EXPECT_NEAR(lo, -50, slack) << "pitch " << pitch;
        // Speed 4: a swing every 16 frames, 120 frames hold 7.5 of them.
        EXPECT_NEAR(upCrossings, 7, 1) << "pitch " << pitch;
    }
}

TEST(Vibrato, StopsWith400AndLeavesTheNote) {
    const SongBytes song = oneChannel(0, {{0, {37, 1, 4, 0x8F}}, {4, {0, 0, 4, 0}}});
    const std::vector<Frame> frames = run(song, 40);
    ASSERT_EQ(frames.size(), 40u);
    for (int f = 25; f < 40; ++f) {
        EXPECT_EQ(frames[f].period[0], pulsePeriod(37)) << f;
    }
}

struct PeriodCase {
    const char* name;
    int channel;
    std::vector<std::pair<int, TestCell>> rows;  // speed 6
    std::function<int(int)> period;              // the period heard in frame k
    std::vector<int> frames;                     // where to look
};

void PrintTo(const PeriodCase& c, std::ostream* os) { *os << c.name; }

class DigitPitch : public ::testing::TestWithParam<PeriodCase> {};

TEST_P(DigitPitch, PeriodFrameByFrame) {
    const PeriodCase& c = GetParam();
    const std::vector<Frame> frames = run(oneChannel(c.channel, c.rows), 200, c.channel);
    ASSERT_EQ(frames.size(), 200u);
    for (int k : c.frames) {
        EXPECT_EQ(frames[k].period[c.channel], c.period(k)) << c.name << ", frame " << k;
    }
}

int arp(int k, int p, int x, int y) {
    const int step = y == 0 ? k % 2 : k % 3;
    return pulsePeriod(p + (step == 0 ? 0 : step == 1 ? x : y));
}

INSTANTIATE_TEST_SUITE_P(
    Digits, DigitPitch,
    ::testing::Values(
        // 8xy: the note, + x, + y, a frame apiece, over rows, until 800.
        PeriodCase{"arpeggioThreeNotes",
                   0,
                   {{0, {25, 1, 8, 0x47}}, {8, {0, 0, 8, 0}}},
                   [](int k) { return k < 48 ? arp(k, 25, 4, 7) : pulsePeriod(25); },
                   {0, 1, 2, 3, 4, 5, 20, 21, 22, 47, 48, 60}},
        PeriodCase{"arpeggioTwoNotesOnTheTriangle",
                   2,
                   {{0, {25, 1, 8, 0xC0}}},
                   [](int k) { return arp(k, 25, 12, 0); },
                   {0, 1, 2, 3, 30, 31}},
        // A new note starts the arpeggio again at the note.
        PeriodCase{"arpeggioGoesOnWithTheNextNote",
                   1,
                   {{0, {25, 1, 8, 0x37}}, {1, {30, 0}}},
                   [](int k) { return k < 6 ? arp(k, 25, 3, 7) : arp(k - 6, 30, 3, 7); },
                   {5, 6, 7, 8, 9}},
        // 5xy: 2x + 1 steps a frame to the note y semitones up, there it stays.
        PeriodCase{"noteSlideUpArrivesAndStays",
                   0,
                   {{0, {25, 1, 5, 0x34}}},
                   [](int k) { return std::max(pulsePeriod(29), pulsePeriod(25) - 7 * (k + 1)); },
                   {0, 3, 8, 20, 60, 120}},
        PeriodCase{"noteSlideDownFromTheSoundingNote",
                   0,
                   {{0, {37, 1}}, {2, {0, 0, 6, 0x1C}}},
                   [](int k) {
                       return k < 12 ? pulsePeriod(37)
                                     : std::min(pulsePeriod(25), pulsePeriod(37) + 3 * (k - 11));
                   },
                   {11, 12, 30, 100, 150}},
        // E5y: the period moved by 8 - y from this note on, until another E5.
        PeriodCase{
            "finePitchUpAndDown",
            0,
            {{0, {37, 1, 0xE, 0x5B}}, {2, {40, 0}}, {4, {0, 0, 0xE, 0x54}}, {6, {0, 0, 0xE, 0x58}}},
            [](int k) {
                return k < 12   ? pulsePeriod(37) - 3
                       : k < 24 ? pulsePeriod(40) - 3
                       : k < 36 ? pulsePeriod(40) + 4
                                : pulsePeriod(40);
            },
            {0, 11, 12, 23, 24, 35, 36, 50}},
        // A vibrato and a fine pitch together: around the moved note.
        PeriodCase{"finePitchUnderASlide",
                   0,
                   {{0, {37, 1, 0xE, 0x50}}, {1, {0, 0, 1, 2}}, {3, {0, 0, 1, 0}}},
                   [](int k) { return pulsePeriod(37) + 8 - 2 * std::min(std::max(k - 5, 0), 12); },
                   {0, 5, 6, 10, 17, 40}}),
    [](const auto& info) { return std::string(info.param.name); });

// A note slide and a fine pitch do not click across a high-byte step: the
// sweep unit carries the period over.
TEST(NoClicks, NoteSlideAcrossAHighByteStepAndFinePitchWriteOnlyTheLowByte) {
    const SongBytes song =
        oneChannel(0, {{0, {22, 1, 0xE, 0x5F}}, {1, {0, 0, 6, 0x12}}, {6, {0, 0, 5, 0x12}}});
    const std::vector<Frame> frames = run(song, 80);
    ASSERT_EQ(frames.size(), 80u);
    bool crossed = false;
    for (size_t f = 1; f < frames.size(); ++f) {
        crossed |= (frames[f].period[0] >> 8) != (frames[0].period[0] >> 8);
        EXPECT_EQ(frames[f].reg3Writes, 0) << "frame " << f;
    }
    EXPECT_TRUE(crossed);
    EXPECT_EQ(frames.back().period[0], pulsePeriod(22) - 7);
}

// An arpeggio over one high-byte step goes through the sweep unit; one that
// jumps over more (1613 = $64D to an octave up, 806 = $326) writes register 3.
TEST(NoClicks, AnArpeggioWritesRegisterThreeOnlyForAJumpOverMoreThanOneHighByteStep) {
    const std::vector<Frame> near = run(oneChannel(0, {{0, {20, 1, 8, 0x20}}}), 24);
    const std::vector<Frame> far = run(oneChannel(0, {{0, {1, 1, 8, 0xC0}}}), 24);
    ASSERT_EQ(near.size(), 24u);
    ASSERT_EQ(far.size(), 24u);
    for (int f = 1; f < 24; ++f) {
        EXPECT_EQ(near[f].period[0], pulsePeriod(f % 2 == 0 ? 20 : 22)) << f;
        EXPECT_EQ(near[f].reg3Writes, 0) << f;
        EXPECT_EQ(far[f].period[0], pulsePeriod(f % 2 == 0 ? 1 : 13)) << f;
        EXPECT_EQ(far[f].reg3Writes, 1) << f;
    }
}

// Register 0: the volume in bits 3..0, the duty in bits 7..6.
int volumeOf(const Frame& f, int channel) { return f.reg0[channel] & 15; }
int dutyOf(const Frame& f, int channel) { return f.reg0[channel] >> 6; }

TEST(VolumeSlide, FallsAndRisesByEighthsAFrameWithinZeroToFifteen) {
    const SongBytes song = oneChannel(0, {{0, {37, 1, 0xA, 0x02}},
                                          {12, {0, 0, 0xC, 0x03}},
                                          {13, {0, 0, 0xA, 0x40}},
                                          {20, {0, 0, 0xA, 0x00}}});
    const std::vector<Frame> frames = run(song, 160);
    ASSERT_EQ(frames.size(), 160u);
    // From 15 down 2/8 a frame: 15 - floor(2 (k + 1) / 8) until 0.
    for (int k : {0, 3, 4, 20, 30, 59, 65}) {
        EXPECT_EQ(volumeOf(frames[k], 0), std::max(0, (120 - 2 * (k + 1)) / 8)) << k;
    }
    // C03 on row 12, the A02 going on from there; then A40 up half a step a
    // frame to 15, and A00 leaves it there.
    EXPECT_EQ(volumeOf(frames[72], 0), 2);
    for (int k : {78, 79, 80, 90, 119, 150}) {
        EXPECT_EQ(volumeOf(frames[k], 0), std::min(15, (12 + 4 * (k - 77)) / 8)) << k;
    }
    EXPECT_EQ(frames[150].reg0[0] & 0x10, 0x10) << "constant volume";
}

// 7xy: the volume goes down and back by the wave, to depth y below the
// note's own at the wave's peak: 15 - y there, and 15 between the dips.
TEST(Tremolo, ItsDeepestFrameIsTheDepthBelowTheVolume) {
    for (const int depth : {1, 8, 15}) {
        SCOPED_TRACE(depth);
        const SongBytes song = oneChannel(0, {{0, {37, 1, 7, 0x40 | depth}}});
        const std::vector<Frame> frames = run(song, 48);
        ASSERT_EQ(frames.size(), 48u);
        int lowest = 15, highest = 0;
        for (const Frame& frame : frames) {
            lowest = std::min(lowest, volumeOf(frame, 0));
            highest = std::max(highest, volumeOf(frame, 0));
        }
        EXPECT_EQ(lowest, 15 - depth) << "the wave's peak lowers the volume by the depth";
        EXPECT_EQ(highest, 15);
    }
}

TEST(Duty, NineXXSetsTheDutyForThisNoteAndTheNext) {
    SongBytes song = oneChannel(1, {{0, {37, 1, 9, 0x01}}, {2, {40, 0}}, {4, {40, 0, 9, 0x03}}});
    const std::vector<Frame> frames = run(song, 40, 1);
    ASSERT_EQ(frames.size(), 40u);
    EXPECT_EQ(dutyOf(frames[0], 1), 1);
    EXPECT_EQ(dutyOf(frames[13], 1), 1) << "the next note keeps 901";
    EXPECT_EQ(dutyOf(frames[25], 1), 3);
}

TEST(Duty, NineXXOnTheNoiseChannelPicksTheMode) {
    SongBytes song = oneChannel(3, {{0, {5, 1, 9, 0x01}}, {2, {5, 0}}, {4, {0, 0, 9, 0x00}}});
    const std::vector<Frame> frames = run(song, 40, 3);
    ASSERT_EQ(frames.size(), 40u);
    EXPECT_EQ(frames[1].noiseMode, 1);
    EXPECT_EQ(frames[13].noiseMode, 1);
    EXPECT_EQ(frames[25].noiseMode, 0);
}

TEST(Extended, ECCutsYFramesIntoTheRow) {
    const SongBytes song = oneChannel(
        0, {{0, {37, 1, 0xE, 0xC3}}, {1, {37, 0}}, {2, {37, 0, 0xE, 0xC0}}, {3, {37, 0}}});
    const std::vector<Frame> frames = run(song, 24);
    ASSERT_EQ(frames.size(), 24u);
    for (int k = 0; k < 24; ++k) {
        const bool silent = (k >= 3 && k < 6) || (k >= 12 && k < 18);
        EXPECT_EQ(volumeOf(frames[k], 0), silent ? 0 : 15) << "frame " << k;
    }
}

TEST(Extended, EDStartsTheNoteAndItsInstrumentYFramesLate) {
    SongBytes song =
        oneChannel(0, {{0, {37, 1}}, {2, {40, 2, 0xE, 0xD2}}, {4, {44, 0, 0xE, 0xD6}}});
    InstrumentFields quiet = Held;
    quiet.volume = 9;
    song.instruments.push_back(packInstrument(quiet));
    const std::vector<Frame> frames = run(song, 36);
    ASSERT_EQ(frames.size(), 36u);
    EXPECT_EQ(frames[13].period[0], pulsePeriod(37));
    EXPECT_EQ(volumeOf(frames[13], 0), 15);
    EXPECT_EQ(frames[14].reg3Writes, 1);
    EXPECT_EQ(frames[14].period[0], pulsePeriod(40));
    EXPECT_EQ(volumeOf(frames[14], 0), 9) << "the instrument came with the note";
    for (int k = 24; k < 36; ++k) {
        EXPECT_EQ(frames[k].period[0], pulsePeriod(40)) << "ED6 at speed 6 plays nothing: " << k;
    }
}

// Where the song goes after a row with Bxx, alone and with a Dxy.
struct JumpCase {
    const char* name;
    std::vector<std::pair<int, TestCell>> pattern0;  // (channel, cell) on row 3
    int entry;
    int row;
};

void PrintTo(const JumpCase& c, std::ostream* os) { *os << c.name; }

class Jump : public ::testing::TestWithParam<JumpCase> {};

TEST_P(Jump, GoesOnWhereTheTableSays) {
    const JumpCase& c = GetParam();
    SongBytes song;
    song.speed = 1;
    song.instruments = {packInstrument(Held)};
    song.orders = {0, 1, 2};
    song.set(2, 0, 0, {37, 1});
    for (const auto& [channel, cell] : c.pattern0) {
        song.set(0, 3, channel, cell);
    }
    const std::vector<Frame> frames = run(song, 6);
    ASSERT_EQ(frames.size(), 6u);
    EXPECT_EQ(frames[3].entry, 0);
    EXPECT_EQ(frames[3].row, 3);
    EXPECT_EQ(frames[4].entry, c.entry) << c.name;
    EXPECT_EQ(frames[4].row, c.row) << c.name;
}

INSTANTIATE_TEST_SUITE_P(
    Digits, Jump,
    ::testing::Values(JumpCase{"jumpToEntry2", {{1, {0, 0, 0xB, 2}}}, 2, 0},
                      JumpCase{
                          "jumpWithABreakRow", {{0, {0, 0, 0xD, 5}}, {3, {0, 0, 0xB, 1}}}, 1, 5},
                      JumpCase{"jumpBackToTheStart", {{2, {0, 0, 0xB, 0}}}, 0, 0},
                      JumpCase{"jumpPastTheEndGoesToEntry0", {{2, {0, 0, 0xB, 0x90}}}, 0, 0},
                      JumpCase{"breakAloneIsTheNextEntry", {{2, {0, 0, 0xD, 7}}}, 1, 7}),
    [](const auto& info) { return std::string(info.param.name); });

// Starting in the middle (Shift + F9, F10) starts with every effect off: the
// lasting digits of the rows above the start are not running.
TEST(StartInTheMiddle, EveryLastingEffectAboveTheStartRowIsOff) {
    SongBytes song = oneChannel(0, {{0, {37, 1, 4, 0x4F}},
                                    {1, {0, 0, 8, 0x47}},
                                    {2, {0, 0, 0xE, 0x5F}},
                                    {3, {0, 0, 9, 0x00}},
                                    {4, {0, 0, 0xA, 0x04}},
                                    {5, {0, 0, 7, 0x4F}},
                                    {8, {40, 1}}});
    std::vector<uint8_t> program = readFile(playerFile());
    program[vorbix::player::fileOffset(uint16_t(StartRowByte))] = 8;
    const std::vector<uint8_t> bytes = song.bytes();
    program.insert(program.end(), bytes.begin(), bytes.end());
    cpu6502::NsfMachine m(program);
    ASSERT_TRUE(m.init()) << m.error();
    for (int f = 0; f < 30; ++f) {
        ASSERT_TRUE(m.play()) << m.error();
        EXPECT_EQ(m.timerPeriod(0), pulsePeriod(40)) << "frame " << f;
    }
    int reg0 = -1;
    for (const cpu6502::ApuWrite& w : m.apuWrites()) {
        if (w.address == 0x4000 && w.frame >= 0) {
            reg0 = w.value;
        }
    }
    EXPECT_EQ(reg0, 0xBF) << "the instrument's duty and volume, untouched";
}

TEST(NoteKinds, ACutSilencesAtOnceAndTheLastingEffectsGoOn) {
    const SongBytes song =
        oneChannel(0, {{0, {37, 1, 4, 0x4F}}, {2, {0, 0, 0, 0, NoteKind::Cut}}, {4, {37, 0}}});
    const std::vector<Frame> frames = run(song, 30);
    ASSERT_EQ(frames.size(), 30u);
    EXPECT_EQ(volumeOf(frames[11], 0), 15);
    for (int k = 12; k < 24; ++k) {
        EXPECT_EQ(volumeOf(frames[k], 0), 0) << k;
    }
    EXPECT_EQ(volumeOf(frames[24], 0), 15);
    int moves = 0;
    for (int k = 25; k < 30; ++k) {
        moves += frames[k].period[0] != frames[k - 1].period[0];
    }
    EXPECT_GT(moves, 2) << "the vibrato is still on for the next note";
}

TEST(NoteKinds, ACutOnTheTriangleHoldsItsCounterAtZero) {
    const SongBytes song = oneChannel(2, {{0, {37, 1}}, {2, {0, 0, 0, 0, NoteKind::Cut}}});
    const std::vector<Frame> frames = run(song, 20, 2);
    ASSERT_EQ(frames.size(), 20u);
    EXPECT_EQ(frames[11].reg0[2], 0xFF);
    EXPECT_EQ(frames[12].reg0[2], 0x80);
}

TEST(NoteKinds, AReleaseWithoutSequencesLeavesTheNoteSounding) {
    const SongBytes song =
        oneChannel(0, {{0, {37, 1}}, {2, {0, 2, 0, 0, NoteKind::Release}}, {4, {37, 0}}});
    const std::vector<Frame> frames = run(song, 30);
    ASSERT_EQ(frames.size(), 30u);
    for (int k = 12; k < 24; ++k) {
        EXPECT_EQ(volumeOf(frames[k], 0), 15) << k;
        EXPECT_EQ(frames[k].period[0], pulsePeriod(37)) << k;
        EXPECT_EQ(frames[k].reg3Writes, 0) << k;
    }
}

}  // namespace
}  // namespace playertest
