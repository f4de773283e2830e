// The song's course: row length, order list order and looping, patterns the
// file leaves out, pattern breaks and the speed command.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>

#include "player_fixture.h"

namespace playertest {
namespace {

const InstrumentFields Held{};
constexpr int A4 = 33;  // 440 Hz
constexpr int A5 = 45;
constexpr int A6 = 57;
constexpr int E7 = 64;

double frames(double n) { return n / FrameRate; }

// Gaps between successive onsets, averaged.
double meanSpacing(const std::vector<double>& onsets) {
    return (onsets.back() - onsets.front()) / double(onsets.size() - 1);
}

struct RowLengthCase {
    const char* name;
    int headerSpeed;
    int speedEffect;  // F parameter on row 0, or -1 for none
    int framesPerRow;
};

// Test names and failure messages show the case by its name.
void PrintTo(const RowLengthCase& c, std::ostream* os) { *os << c.name; }

class RowLength : public ::testing::TestWithParam<RowLengthCase> {};

// A note on every even row and C00 on every odd one: a sound starts every
// two rows.
TEST_P(RowLength, RowsLastSpeedFrames) {
    const RowLengthCase& c = GetParam();
    SongBytes song;
    song.speed = c.headerSpeed;
    song.instruments = {packInstrument(Held)};
    for (int row = 0; row < 24; row += 2) {
        song.set(0, row, 0, {A6, 1});
        song.set(0, row + 1, 0, {0, 0, 0xC, 0});
    }
    if (c.speedEffect >= 0) {
        song.set(0, 0, 1, {0, 0, 0xF, c.speedEffect});
    }
    const double rowSeconds = frames(c.framesPerRow);
    const Sound sound = renderSong(song, 0.1 + 24 * rowSeconds);
    const std::vector<double> onsets = sound.onsets(0, 0.05 + 23 * rowSeconds);
    ASSERT_EQ(onsets.size(), 12u) << c.name << ": one sound every two rows";
    EXPECT_NEAR(meanSpacing(onsets), 2 * rowSeconds, 0.0005) << c.name;
    for (size_t i = 1; i < onsets.size(); ++i) {
        EXPECT_NEAR(onsets[i] - onsets[i - 1], 2 * rowSeconds, 0.002) << c.name << " row " << 2 * i;
    }
    // Reset waits for two vertical blanks before init; the first row then
    // sounds at the first NMI.
    EXPECT_LT(onsets.front(), frames(4)) << c.name << ": the first row starts late";
}

INSTANTIATE_TEST_SUITE_P(Speeds, RowLength,
                         ::testing::Values(RowLengthCase{"speed6", 6, -1, 6},
                                           RowLengthCase{"speed3", 3, -1, 3},
                                           RowLengthCase{"speed0CountsAs6", 0, -1, 6},
                                           RowLengthCase{"F04OverridesHeader", 6, 0x04, 4},
                                           RowLengthCase{"F01OneFramePerRow", 6, 0x01, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(RowLength, SpeedChangeHoldsFromItsRowOn) {
    SongBytes song;
    song.instruments = {packInstrument(Held)};
    for (int row = 0; row < 16; row += 2) {
        song.set(0, row, 0, {A6, 1});
        song.set(0, row + 1, 0, {0, 0, 0xC, 0});
    }
    song.set(0, 8, 1, {0, 0, 0xF, 0x0A});  // rows 8 on last 10 frames
    const Sound sound = renderSong(song, 0.1 + frames(8 * 6 + 8 * 10));
    const std::vector<double> onsets = sound.onsets(0, frames(8 * 6 + 7 * 10));
    ASSERT_EQ(onsets.size(), 8u);
    EXPECT_NEAR(onsets[4] - onsets[0], frames(8 * 6), 0.002) << "rows 0..7 at the header's speed";
    EXPECT_NEAR(onsets[7] - onsets[4], frames(6 * 10), 0.002) << "rows 8 on at F0A";
}

// Each pattern holds one note on row 0; at speed 1 an entry lasts 64 frames.
SongBytes patternsByPitch(const std::vector<int>& pitches, std::vector<uint8_t> orders) {
    SongBytes song;
    song.speed = 1;
    song.instruments = {packInstrument(Held)};
    for (size_t k = 0; k < pitches.size(); ++k) {
        song.set(int(k), 0, 0, {pitches[k], 1});
    }
    song.orders = std::move(orders);
    return song;
}

TEST(OrderList, EntriesPlayInOrderThenTheSongLoops) {
    const std::vector<int> pitches = {A4, A5, A6};
    const SongBytes song = patternsByPitch(pitches, {2, 0, 1, 0});
    const double entry = frames(64);
    const Sound sound = renderSong(song, 0.2 + 6 * entry);
    const std::vector<double> onsets = sound.onsets(0, 0.2);
    ASSERT_FALSE(onsets.empty());
    const std::vector<int> heard = {2, 0, 1, 0, 2, 0};  // the fifth entry is entry 0 again
    for (size_t i = 0; i < heard.size(); ++i) {
        const double t0 = onsets.front() + i * entry + 0.05;
        const double wanted = pulseFrequency(pulsePeriod(pitches[heard[i]]));
        EXPECT_NEAR(sound.frequency(t0, t0 + entry - 0.1) / wanted, 1.0, 0.005)
            << "order entry " << i % 4 << " (time " << t0 << " s) should play pattern " << heard[i];
    }
}

TEST(OrderList, PatternTheFileLeavesOutPlaysSilence) {
    // Only pattern 0 is stored (P = 1); entry 0 names pattern 5.
    const SongBytes song = patternsByPitch({A5}, {5, 0});
    const double entry = frames(64);
    const Sound sound = renderSong(song, 0.2 + 2 * entry);
    EXPECT_LT(sound.activity(0, entry), 0.001) << "pattern 5 is not in the file: 64 empty rows";
    const std::vector<double> onsets = sound.onsets(0, 2 * entry);
    ASSERT_EQ(onsets.size(), 1u);
    EXPECT_NEAR(onsets.front(), entry, frames(4)) << "entry 1 starts after 64 rows";
    EXPECT_NEAR(sound.frequency(entry + 0.05, 2 * entry) / pulseFrequency(pulsePeriod(A5)), 1.0,
                0.005);
}

struct BreakCase {
    const char* name;
    int param;
    int landingRow;
};

// Test names and failure messages show the case by its name.
void PrintTo(const BreakCase& c, std::ostream* os) { *os << c.name; }

class PatternBreak : public ::testing::TestWithParam<BreakCase> {};

// Pattern 0: a note on row 0 and the break on row 1. Pattern 1: a different
// note on row 0, 16 and 63, so the row the break lands on is heard.
TEST_P(PatternBreak, GoesOnAtTheNextEntrysRow) {
    const BreakCase& c = GetParam();
    SongBytes song;
    song.instruments = {packInstrument(Held)};
    song.set(0, 0, 0, {A4, 1});
    song.set(0, 1, 1, {0, 0, 0xD, c.param});
    song.set(1, 0, 0, {A5, 1});
    song.set(1, 0x10, 0, {A6, 1});
    song.set(1, 63, 0, {E7, 1});
    song.orders = {0, 1};
    const Sound sound = renderSong(song, 0.2 + frames(6 * 6));
    const double start = sound.onsets(0, 0.1).at(0);
    const double t0 = start + frames(2 * 6) + 0.01;  // the row after the break
    const double wanted = pulseFrequency(pulsePeriod(c.landingRow == 63 ? E7 : A6));
    EXPECT_NEAR(sound.frequency(t0, t0 + frames(6) - 0.02) / wanted, 1.0, 0.005)
        << c.name << ": entry 1 should go on at row " << c.landingRow;
}

INSTANTIATE_TEST_SUITE_P(Rows, PatternBreak,
                         ::testing::Values(BreakCase{"D10", 0x10, 0x10},
                                           BreakCase{"D7FCountsAs3F", 0x7F, 63}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(PatternBreak, OnTheLastEntryGoesBackToTheFirst) {
    // Entry 0 breaks at once to entry 1, which breaks after its row 1 to
    // row 4 of entry 0: A4, A6, A6, then A5.
    SongBytes song;
    song.instruments = {packInstrument(Held)};
    song.set(0, 0, 0, {A4, 1});
    song.set(0, 0, 1, {0, 0, 0xD, 0});
    song.set(0, 4, 0, {A5, 1});
    song.set(1, 0, 0, {A6, 1});
    song.set(1, 1, 1, {0, 0, 0xD, 4});
    song.orders = {0, 1};
    const Sound sound = renderSong(song, 0.2 + frames(6 * 6));
    const double start = sound.onsets(0, 0.1).at(0);
    const struct {
        int row;
        int pitch;
    } heard[] = {{0, A4}, {1, A6}, {2, A6}, {3, A5}};
    for (const auto& h : heard) {
        const double t0 = start + frames(h.row * 6) + 0.01;
        EXPECT_NEAR(
            sound.frequency(t0, t0 + frames(6) - 0.02) / pulseFrequency(pulsePeriod(h.pitch)), 1.0,
            0.005)
            << "row " << h.row << " of the song";
    }
}

TEST(SpeedCommand, F00EndsTheSongOnEveryChannel) {
    SongBytes song;
    song.instruments = {packInstrument(Held)};
    song.set(0, 0, 0, {A4, 1});
    song.set(0, 0, 1, {A5, 1});
    song.set(0, 0, 2, {A5, 1});
    song.set(0, 0, 3, {5, 1});
    song.set(0, 4, 2, {0, 0, 0xF, 0});
    song.set(0, 8, 0, {A6, 1});  // never reached
    const double stop = frames(4 * 6);
    const Sound sound = renderSong(song, 3.0);  // past where the song would loop
    const double start = sound.onsets(0, 0.1).at(0);
    EXPECT_GT(sound.level(start + 0.05, start + stop - 0.02), 0.02) << "rows 0..3 sound";
    const double last = sound.lastSound(0, 3.0);
    EXPECT_NEAR(last, start + stop, 0.02) << "F00 on row 4 should end all sound";
    EXPECT_LT(sound.activity(start + stop + 0.03, 3.0), 0.001) << "nothing plays after F00";
}

}  // namespace
}  // namespace playertest
