// The play time the NSFe and NSF2 exports carry: the song's length up to its
// loop point or its F00, computed from the song file, and checked against
// the player itself where the song stops.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <ostream>
#include <random>

#include "cpu6502.h"
#include "player_fixture.h"
#include "song/nsf_export.h"

namespace playertest {
namespace {

struct PlayTimeCase {
    const char* name;
    std::function<void(SongBytes&)> write;
    int64_t frames;
    bool stops;
    bool rowsRepeatBeforeTheLoop = false;  // at another speed: played again, not repeated
};

void PrintTo(const PlayTimeCase& c, std::ostream* os) { *os << c.name; }

class PlayTime : public ::testing::TestWithParam<PlayTimeCase> {};

SongBytes songOf(const PlayTimeCase& c) {
    SongBytes song;
    song.instruments = {packInstrument(InstrumentFields{})};
    song.set(0, 0, 0, {33, 1});
    c.write(song);
    return song;
}

TEST_P(PlayTime, FollowsTheRowsAsThePlayerDoes) {
    const PlayTimeCase& c = GetParam();
    const std::vector<uint8_t> bytes = songOf(c).bytes();
    const vorbix::SongPlayTime time = vorbix::songPlayTime(bytes.data(), bytes.size());
    EXPECT_EQ(time.frames, c.frames) << c.name;
    EXPECT_EQ(time.stops, c.stops) << c.name;
    EXPECT_EQ(time.milliseconds(), int32_t(std::lround(c.frames * 1000 / 60.0988))) << c.name;
    EXPECT_EQ(time.fadeMilliseconds(), c.stops ? 0 : 5000) << c.name;
}

// The song's position as the player shows it to a host: order entry, row,
// frame within the row, and whether F00 has stopped it.
struct Position {
    int order, row, frame, stopped;
    bool operator==(const Position&) const = default;
};

// Where the player is after each of `frames` play calls.
std::vector<Position> playerPositions(const std::vector<uint8_t>& song, int frames) {
    std::vector<uint8_t> program = readFile(playerFile());
    program.insert(program.end(), song.begin(), song.end());
    cpu6502::NsfMachine machine(program);
    std::vector<Position> out;
    if (!machine.init()) {
        ADD_FAILURE() << machine.error();
        return out;
    }
    for (int f = 0; f < frames; ++f) {
        if (!machine.play()) {
            ADD_FAILURE() << machine.error();
            return out;
        }
        out.push_back({machine.peek(PlayingOrderRam), machine.peek(PlayingRowRam),
                       machine.peek(PlayingFrameRam), machine.peek(StoppedRam) != 0});
    }
    return out;
}

// The player itself: it stops on the frame the time ends, or from that frame
// on it plays again what it played from an earlier frame, and (with no speed
// change in between) had not come back to a row before.
TEST_P(PlayTime, EndsWhereThePlayerStopsOrStartsOver) {
    const PlayTimeCase& c = GetParam();
    const std::vector<uint8_t> bytes = songOf(c).bytes();
    const int end = int(c.frames);
    const std::vector<Position> at = playerPositions(bytes, 2 * end + 2);
    ASSERT_EQ(at.size(), size_t(2 * end + 2));
    if (c.stops) {
        for (int f = 0; f < end; ++f) {
            ASSERT_FALSE(at[f].stopped) << c.name << ": stopped early, on frame " << f;
        }
        EXPECT_TRUE(at[end].stopped) << c.name << ": still playing on frame " << end;
        return;
    }
    ASSERT_EQ(at[end].frame, 0) << c.name << ": the loop point is a row's first frame";
    int earlier = -1;
    for (int f = 0; f < end && earlier < 0; ++f) {
        if (at[f].frame == 0 && at[f].order == at[end].order && at[f].row == at[end].row) {
            earlier = f;
        }
    }
    ASSERT_GE(earlier, 0) << c.name << ": frame " << end << " plays a row not played before";
    for (int k = 0; k < end; ++k) {
        ASSERT_EQ(at[earlier + k], at[end + k])
            << c.name << ": the song does not repeat itself from frame " << end << " (frame "
            << end + k << " differs from frame " << earlier + k << ")";
    }
    if (!c.rowsRepeatBeforeTheLoop) {
        for (int f = 1; f < end; ++f) {
            for (int g = 0; g < f && at[f].frame == 0; ++g) {
                ASSERT_FALSE(at[g] == at[f])
                    << c.name << ": frame " << f << " already comes back to a row of frame " << g;
            }
        }
    }
}

constexpr TestCell effect(int digit, int param) { return {0, 0, digit, param}; }

INSTANTIATE_TEST_SUITE_P(
    Cases, PlayTime,
    ::testing::Values(
        PlayTimeCase{"onePatternLoops", [](SongBytes&) {}, 64 * 6, false},
        PlayTimeCase{"headerSpeed", [](SongBytes& s) { s.speed = 3; }, 64 * 3, false},
        PlayTimeCase{"headerSpeedZeroCountsAsSix", [](SongBytes& s) { s.speed = 0; }, 64 * 6,
                     false},
        PlayTimeCase{"threeEntries",
                     [](SongBytes& s) {
                         s.orders = {0, 0, 0};
                     },
                     3 * 64 * 6, false},
        PlayTimeCase{"entryBeyondTheStoredPatternsPlaysEmptyRows",
                     [](SongBytes& s) {
                         s.orders = {0, 9};
                     },
                     2 * 64 * 6, false},
        PlayTimeCase{"speedChangeOnTheFirstRow",
                     [](SongBytes& s) { s.set(0, 0, 1, effect(0xF, 3)); }, 64 * 3, false},
        // The speed carries over the loop: the second pass is faster, and
        // the song repeats itself from row 32 of the second pass on.
        PlayTimeCase{"speedChangeHalfway", [](SongBytes& s) { s.set(0, 32, 1, effect(0xF, 3)); },
                     32 * 6 + 32 * 3 + 32 * 3, false, true},
        PlayTimeCase{"laterChannelWinsInARow",
                     [](SongBytes& s) {
                         s.set(0, 0, 1, effect(0xF, 2));
                         s.set(0, 0, 3, effect(0xF, 4));
                     },
                     64 * 4, false},
        PlayTimeCase{"breakToARowOfTheNextEntry",
                     [](SongBytes& s) {
                         s.orders = {0, 1};
                         s.set(0, 3, 2, effect(0xD, 0x10));
                         s.set(1, 0, 0, {});
                     },
                     4 * 6 + 48 * 6, false},
        PlayTimeCase{"breakAboveTheLastRowCountsAsTheLast",
                     [](SongBytes& s) {
                         s.orders = {0, 0};
                         s.set(0, 0, 2, effect(0xD, 0x50));
                     },
                     6 + 6, false},
        // From the last entry a break goes on at entry 0, at a row already played.
        PlayTimeCase{"breakOnTheLastEntryLoopsIntoTheFirst",
                     [](SongBytes& s) {
                         s.orders = {0, 1};
                         s.set(1, 20, 0, effect(0xD, 8));
                     },
                     64 * 6 + 21 * 6, false},
        // Bxx: on at entry xx, row 0, or at the row of a Dxy on the same row.
        PlayTimeCase{"jumpBackToTheFirstEntryLoopsThere",
                     [](SongBytes& s) {
                         s.orders = {0, 1, 2};
                         s.set(1, 9, 1, effect(0xB, 0));
                     },
                     64 * 6 + 10 * 6, false},
        PlayTimeCase{"jumpForwardSkipsAnEntry",
                     [](SongBytes& s) {
                         s.orders = {0, 1, 2};
                         s.set(0, 3, 0, effect(0xB, 2));
                     },
                     4 * 6 + 64 * 6, false},
        PlayTimeCase{"jumpWithABreakRowLoopsIntoTheMiddle",
                     [](SongBytes& s) {
                         s.orders = {0, 1};
                         s.set(1, 9, 1, effect(0xB, 1));
                         s.set(1, 9, 2, effect(0xD, 4));
                     },
                     64 * 6 + 10 * 6, false},
        PlayTimeCase{"jumpPastTheEndGoesToEntry0",
                     [](SongBytes& s) {
                         s.orders = {0, 1};
                         s.set(0, 0, 1, effect(0xF, 2));
                         s.set(1, 1, 3, effect(0xB, 0x40));
                     },
                     64 * 2 + 2 * 2, false},
        PlayTimeCase{"stopAtRowTen", [](SongBytes& s) { s.set(0, 10, 3, effect(0xF, 0)); }, 10 * 6,
                     true},
        PlayTimeCase{"stopInTheSecondEntry",
                     [](SongBytes& s) {
                         s.orders = {0, 1};
                         s.set(0, 0, 1, effect(0xF, 2));
                         s.set(1, 5, 0, effect(0xF, 0));
                     },
                     64 * 2 + 5 * 2, true},
        PlayTimeCase{"stopWinsOverABreakOnItsRow",
                     [](SongBytes& s) {
                         s.set(0, 4, 0, effect(0xD, 0));
                         s.set(0, 4, 1, effect(0xF, 0));
                     },
                     4 * 6, true},
        PlayTimeCase{"stopOnTheFirstRow", [](SongBytes& s) { s.set(0, 0, 2, effect(0xF, 0)); }, 0,
                     true},
        PlayTimeCase{"emptyOrderList", [](SongBytes& s) { s.orders.clear(); }, 0, true}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(PlayTime, CutOffFilesAndEmptyInputAreSafe) {
    SongBytes song;
    song.set(0, 10, 0, effect(0xF, 0));
    const std::vector<uint8_t> bytes = song.bytes();
    for (size_t size = 0; size < bytes.size(); size += 97) {
        const vorbix::SongPlayTime time = vorbix::songPlayTime(bytes.data(), size);
        EXPECT_GE(time.frames, 0) << size << " bytes";
    }
    EXPECT_TRUE(vorbix::songPlayTime(nullptr, 0).stops);

    // Bytes that are no song at all: any header counts, offsets point
    // anywhere; the time still comes out (the sanitizer build checks that
    // nothing is read beyond them).
    std::mt19937 random(7);
    for (int i = 0; i < 300; ++i) {
        std::vector<uint8_t> noise(8 + random() % 4000);
        for (uint8_t& b : noise) {
            b = uint8_t(random());
        }
        const vorbix::SongPlayTime time = vorbix::songPlayTime(noise.data(), noise.size());
        EXPECT_GE(time.frames, 0);
        EXPECT_LE(time.frames, int64_t(noise[7]) * 64 * 256 * 255);
    }
}

// The player goes silent ($4015 = 0) on the frame the computed time ends.
TEST(PlayTime, EndsOnTheFrameThePlayerStops) {
    SongBytes song;
    song.instruments = {packInstrument(InstrumentFields{})};
    song.orders = {0, 1};
    song.set(0, 0, 0, {33, 1, 0xF, 5});
    song.set(0, 7, 1, {40, 1, 0xD, 0x3C});
    song.set(1, 61, 2, {20, 1, 0xF, 2});
    song.set(1, 63, 0, {0, 0, 0xF, 0});
    const std::vector<uint8_t> bytes = song.bytes();
    const vorbix::SongPlayTime time = vorbix::songPlayTime(bytes.data(), bytes.size());
    ASSERT_TRUE(time.stops);
    EXPECT_EQ(time.frames, 8 * 5 + 5 + 2 * 2);

    std::vector<uint8_t> program = readFile(playerFile());
    program.insert(program.end(), bytes.begin(), bytes.end());
    cpu6502::NsfMachine machine(program);
    ASSERT_TRUE(machine.init()) << machine.error();
    int silencedAt = -1;
    for (int f = 0; f < 200 && silencedAt < 0; ++f) {
        ASSERT_TRUE(machine.play()) << machine.error();
        for (const cpu6502::ApuWrite& w : machine.apuWrites()) {
            if (w.frame == f && w.address == 0x4015 && w.value == 0) {
                silencedAt = f;
            }
        }
    }
    EXPECT_EQ(silencedAt, time.frames) << "the frame on which F00 silences the song";
}

}  // namespace
}  // namespace playertest
