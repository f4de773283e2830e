// What a host running the player sees and sets: the position it plays, where
// it starts, the mute mask, and a start that assumes nothing of the RAM.
#include <gtest/gtest.h>

#include <random>
#include <tuple>
#include <vector>

#include "cpu6502.h"
#include "player_fixture.h"

namespace playertest {
namespace {

const InstrumentFields Held{};
constexpr int A4 = 33;
constexpr int A5 = 45;

using Position = std::tuple<int, int, int>;  // order entry, row, frame

// The positions the RAM shows frame after frame, each one once.
std::vector<Position> positionsPlayed(Console& console, int frameCount) {
    std::vector<Position> seen;
    for (int i = 0; i < frameCount; ++i) {
        console.runFrame();
        const auto ram = console.ram();
        const Position now{ram[PlayingOrderRam], ram[PlayingRowRam], ram[PlayingFrameRam]};
        if (seen.empty() || seen.back() != now) {
            seen.push_back(now);
        }
    }
    return seen;
}

TEST(HostPosition, NamesTheRowAndFrameSoundingThroughSpeedChangesBreaksAndTheLoop) {
    SongBytes song;
    song.speed = 3;
    song.instruments = {packInstrument(Held)};
    song.orders = {0, 1, 5};  // pattern 5 is not stored: 64 empty rows
    song.set(0, 0, 0, {A4, 1});
    song.set(0, 2, 1, {0, 0, 0xF, 2});      // rows 2 on: 2 frames
    song.set(0, 4, 2, {0, 0, 0xD, 0x3E});   // then entry 1 at row 62
    song.set(1, 63, 3, {0, 0, 0xF, 1});     // entry 2 at one frame a row
    song.set(1, 62, 0, {0, 0, 0xD, 0x3F});  // entry 1 row 62 breaks to entry 2, row 63
    // Expected course: entry 0 rows 0,1 at 3 frames, rows 2..4 at 2 frames,
    // entry 1 row 62 at 2 frames, entry 2 row 63 at 2 frames, then entry 0
    // again from row 0 at 2 frames.
    std::vector<Position> expected;
    auto add = [&](int order, int row, int frames) {
        for (int f = 0; f < frames; ++f) {
            expected.emplace_back(order, row, f);
        }
    };
    add(0, 0, 3);
    add(0, 1, 3);
    for (int row = 2; row <= 4; ++row) {
        add(0, row, 2);
    }
    add(1, 62, 2);
    add(2, 63, 2);
    add(0, 0, 2);
    add(0, 1, 2);
    Console console(buildImage(song));
    ASSERT_TRUE(console.ok());
    std::vector<Position> seen = positionsPlayed(console, 40);
    // Before the first frame of music the position reads as entry 0, row 0,
    // frame 0, the same as that frame.
    ASSERT_GE(seen.size(), expected.size());
    seen.resize(expected.size());
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(console.ram()[StoppedRam], 0);
}

TEST(HostPosition, F00SetsTheStoppedFlag) {
    SongBytes song;
    song.instruments = {packInstrument(Held)};
    song.set(0, 0, 0, {A4, 1});
    song.set(0, 2, 1, {0, 0, 0xF, 0});
    Console console(buildImage(song));
    ASSERT_TRUE(console.ok());
    console.runFrames(12);
    EXPECT_EQ(console.ram()[StoppedRam], 0);
    console.runFrames(10);
    EXPECT_NE(console.ram()[StoppedRam], 0);
    EXPECT_EQ(console.ram()[PlayingRowRam], 2) << "the row that stopped the song";
}

struct StartCase {
    const char* name;
    int order, row;                  // patched into the image
    int expectedOrder, expectedRow;  // where the song starts
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class HostStart : public ::testing::TestWithParam<StartCase> {};

// Each row of each entry plays a note of its own pitch on the first channel,
// so the first note heard tells where the song started.
TEST_P(HostStart, StartsAtThePatchedEntryAndRow) {
    const StartCase& c = GetParam();
    SongBytes song;
    song.instruments = {packInstrument(Held)};
    song.orders = {0, 1};
    for (int row = 0; row < 64; ++row) {
        song.set(0, row, 0, {30 + row % 30, 1});
        song.set(1, row, 0, {60 + row % 30, 1});
    }
    std::vector<uint8_t> image = buildImage(song);
    ASSERT_FALSE(image.empty());
    image[imageOffset(StartOrderByte)] = uint8_t(c.order);
    image[imageOffset(StartRowByte)] = uint8_t(c.row);
    Console console(std::move(image));
    ASSERT_TRUE(console.ok());
    const std::vector<Position> seen = positionsPlayed(console, 20);
    // The reset's wait shows 0, 0, 0 until the first frame of music.
    size_t first = 0;
    while (first < seen.size() && seen[first] == Position{0, 0, 0} &&
           !(c.expectedOrder == 0 && c.expectedRow == 0)) {
        ++first;
    }
    ASSERT_LT(first, seen.size());
    EXPECT_EQ(seen[first], (Position{c.expectedOrder, c.expectedRow, 0})) << c.name;
    const int pitch = 30 * (c.expectedOrder + 1) + c.expectedRow % 30;
    const Sound sound = console.sound();
    const double start = sound.onsets(0, 0.2).at(0);
    EXPECT_NEAR(sound.frequency(start + 0.005, start + 6 / FrameRate - 0.005) /
                    pulseFrequency(pulsePeriod(pitch)),
                1.0, 0.02)
        << c.name;
}

INSTANTIATE_TEST_SUITE_P(Host, HostStart,
                         ::testing::Values(StartCase{"top", 0, 0, 0, 0},
                                           StartCase{"entry1row5", 1, 5, 1, 5},
                                           StartCase{"entryPastTheEndPlaysEntry0", 7, 3, 0, 3},
                                           StartCase{"rowAbove63CountsAs63", 0, 90, 0, 63}),
                         [](const auto& info) { return std::string(info.param.name); });

struct MuteCase {
    const char* name;
    int channel;
    int pitch;
};

void PrintTo(const MuteCase& c, std::ostream* os) { *os << c.name; }

class HostMute : public ::testing::TestWithParam<MuteCase> {};

// A held note on one channel; the host mutes it after 30 frames and unmutes
// it after 60: silence between, the note on both sides, the song going on.
TEST_P(HostMute, MutedChannelFallsSilentAndComesBack) {
    const MuteCase& c = GetParam();
    SongBytes song;
    song.instruments = {packInstrument(Held)};
    song.set(0, 0, c.channel, {c.pitch, 1});
    Console console(buildImage(song));
    ASSERT_TRUE(console.ok());
    console.runFrames(30);
    console.ram()[MuteMaskRam] = uint8_t(1 << c.channel);
    console.runFrames(30);
    const int rowWhileMuted = console.ram()[PlayingRowRam];
    console.ram()[MuteMaskRam] = 0;
    console.runFrames(30);
    const Sound sound = console.sound();
    const double frame = 1 / FrameRate;
    EXPECT_GT(sound.level(10 * frame, 30 * frame), 0.01) << c.name << ": before the mute";
    EXPECT_LT(sound.activity(33 * frame, 60 * frame), 0.001) << c.name << ": muted";
    EXPECT_GT(sound.level(63 * frame, 90 * frame), 0.01) << c.name << ": unmuted";
    EXPECT_GE(rowWhileMuted, 8) << "the song goes on while muted";
}

INSTANTIATE_TEST_SUITE_P(Host, HostMute,
                         ::testing::Values(MuteCase{"pulse1", 0, A5}, MuteCase{"pulse2", 1, A5},
                                           MuteCase{"triangle", 2, A5}, MuteCase{"noise", 3, 20}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(HostMute, NotesStartingOnAMutedChannelStaySilentAndOthersPlay) {
    SongBytes song;
    song.speed = 3;
    song.instruments = {packInstrument(Held)};
    for (int row = 0; row < 16; row += 2) {
        song.set(0, row, 0, {A5, 1});
        song.set(0, row, 2, {A4, 1});
    }
    std::vector<uint8_t> image = buildImage(song);
    // Muted from the first frame on: only the triangle (an octave below A4).
    Console console(std::move(image));
    ASSERT_TRUE(console.ok());
    // The reset clears the RAM: the host writes the mask after every frame.
    for (int i = 0; i < 50; ++i) {
        console.runFrame();
        console.ram()[MuteMaskRam] = 1;
    }
    const Sound sound = console.sound();
    EXPECT_NEAR(sound.frequency(0.2, 0.8) / (pulseFrequency(pulsePeriod(A4)) / 2), 1.0, 0.01);
}

// RAM full of random bytes before the reset: the song sounds sample for
// sample as from a cleared RAM.
TEST(HostStart, RandomRamAtPowerOnSoundsTheSame) {
    SongBytes song;
    song.speed = 4;
    song.instruments = {packInstrument(Held)};
    song.set(0, 0, 0, {A5, 1, 7, 0x46});
    song.set(0, 0, 1, {A4, 1, 1, 0x01});
    song.set(0, 0, 2, {A4, 1});
    song.set(0, 0, 3, {20, 1});
    song.set(0, 4, 0, {A4, 0, 3, 0x08});
    song.set(0, 8, 1, {0, 0, 0xC, 0x08});
    const std::vector<uint8_t> image = buildImage(song);
    // One core at a time: each run in its own scope.
    auto play = [&](auto fill) {
        Console console(image);
        EXPECT_TRUE(console.ok());
        for (uint8_t& b : console.ram()) {
            b = fill();
        }
        console.runFrames(60);
        return console.sound().samples;
    };
    const std::vector<double> cleared = play([] { return uint8_t(0); });
    ASSERT_FALSE(cleared.empty());
    std::mt19937 random(12);
    for (int trial = 0; trial < 3; ++trial) {
        EXPECT_EQ(play([&] { return uint8_t(random()); }), cleared) << "trial " << trial;
    }
}

// The player's bytes and the song's, as an NSF player loads them.
std::vector<uint8_t> programWith(const SongBytes& song) {
    std::vector<uint8_t> program = readFile(playerFile());
    const std::vector<uint8_t> bytes = song.bytes();
    program.insert(program.end(), bytes.begin(), bytes.end());
    return program;
}

struct Write {
    int frame;
    int address;
    int value;
    bool operator==(const Write&) const = default;
};

// The value last written to `address`, -1 for none.
int lastWrite(const cpu6502::NsfMachine& m, int address) {
    int value = -1;
    for (const cpu6502::ApuWrite& w : m.apuWrites()) {
        value = w.address == address ? w.value : value;
    }
    return value;
}

// What a host does to change the song under the running player: `song`'s
// bytes where the song lies (behind the player), and the song changes count
// moved on.
void changeSong(cpu6502::NsfMachine& m, const SongBytes& song) {
    static const size_t playerSize = readFile(playerFile()).size();
    const std::vector<uint8_t> bytes = song.bytes();
    for (size_t i = 0; i < bytes.size(); ++i) {
        m.poke(uint16_t(0x8000 + playerSize + i), bytes[i]);
    }
    m.poke(SongChangesRam, uint8_t(m.peek(SongChangesRam) + 1));
}

// The volume register 0 at `address` holds after one more frame.
int volumeAfterFrame(cpu6502::NsfMachine& m, int address) {
    EXPECT_TRUE(m.play()) << m.error();
    return lastWrite(m, address) & 0x0F;
}

std::vector<Write> writesOf(const cpu6502::NsfMachine& m) {
    std::vector<Write> out;
    for (const cpu6502::ApuWrite& w : m.apuWrites()) {
        out.push_back({w.frame, w.address, w.value});
    }
    return out;
}

// NSF players call init without the reset's clearing of the RAM: init alone
// sets what the player reads, so any RAM gives the same register writes.
TEST(HostStart, InitAloneSetsEveryByteThePlayerReads) {
    SongBytes song;
    song.speed = 3;
    song.instruments = {packInstrument(Held)};
    song.orders = {0, 1};
    song.set(0, 0, 0, {A5, 1, 7, 0x46});
    song.set(0, 0, 1, {A4, 1, 2, 0x03});
    song.set(0, 0, 2, {A4, 1, 3, 0x02});
    song.set(0, 0, 3, {20, 1});
    song.set(0, 6, 2, {A5, 0});
    song.set(0, 9, 1, {0, 0, 0xC, 0x06});
    song.set(0, 12, 0, {0, 0, 0xD, 0x04});
    song.set(1, 8, 0, {A4, 0, 1, 0x02});
    auto run = [&](bool fill, uint32_t seed) {
        cpu6502::NsfMachine m(programWith(song));
        if (fill) {
            m.fillRam(seed);
        }
        EXPECT_TRUE(m.init()) << m.error();
        for (int f = 0; f < 400; ++f) {
            EXPECT_TRUE(m.play()) << m.error();
        }
        return writesOf(m);
    };
    const std::vector<Write> cleared = run(false, 0);
    ASSERT_GT(cleared.size(), 400u);
    for (uint32_t seed : {1u, 2u, 3u, 0xFFFFu}) {
        EXPECT_EQ(run(true, seed), cleared) << "RAM from seed " << seed;
    }
}

// A host may put an edited song under the running player between two frames:
// the next row is read from the new song, at the same entry and row, or at
// entry 0 when the new order list is shorter.
TEST(HostPosition, ASongSwappedBetweenFramesPlaysOnFromTheSamePlace) {
    SongBytes before;
    before.speed = 2;
    before.instruments = {packInstrument(Held)};
    before.orders = {0, 0, 0};
    for (int row = 0; row < 64; ++row) {
        before.set(0, row, 0, {30 + row % 16, 1});
    }
    SongBytes after;  // two instruments more: everything behind them moves
    after.speed = 2;
    after.instruments = {packInstrument(Held), packInstrument(Held), packInstrument(Held)};
    after.orders = {1, 0};
    for (int row = 0; row < 64; ++row) {
        after.set(0, row, 0, {50 + row % 16, 1});
        after.set(1, row, 0, {70 + row % 16, 3});
    }
    cpu6502::NsfMachine m(programWith(before));
    ASSERT_TRUE(m.init()) << m.error();
    auto position = [&] {
        return std::pair{int(m.peek(PlayingOrderRam)), int(m.peek(PlayingRowRam))};
    };
    auto periodAfterFrame = [&] {
        EXPECT_TRUE(m.play()) << m.error();
        return m.timerPeriod(0);
    };
    // Entry 1, row 5: the swap keeps the entry.
    while (position() != std::pair{1, 5}) {
        ASSERT_TRUE(m.play()) << m.error();
        ASSERT_LT(m.framesPlayed(), 400);
    }
    EXPECT_EQ(m.timerPeriod(0), pulsePeriod(30 + 5));
    changeSong(m, after);
    EXPECT_EQ(periodAfterFrame(), pulsePeriod(30 + 5)) << "the row's second frame plays on";
    EXPECT_EQ(periodAfterFrame(), pulsePeriod(50 + 6)) << "entry 1 of the new song is pattern 0";
    EXPECT_EQ(position(), (std::pair{1, 6}));
    // On to entry 2, past the new song's end: entry 0, pattern 1, row 0.
    while (position().first == 1) {
        ASSERT_TRUE(m.play()) << m.error();
        ASSERT_LT(m.framesPlayed(), 600);
    }
    EXPECT_EQ(position(), (std::pair{0, 0}));
    EXPECT_EQ(m.timerPeriod(0), pulsePeriod(70));
}

// A channel keeps its instrument's bytes from note to note: an instrument the
// host changes (and says so) is read at the next note, and a triangle note
// without an instrument plays as the all-zero instrument from the first note.
TEST(HostPosition, AnInstrumentChangedUnderThePlayerIsReadAtTheNextNote) {
    SongBytes song;
    song.speed = 1;
    song.instruments = {packInstrument(Held)};
    for (int row = 0; row < 64; ++row) {
        song.set(0, row, 0, {30, 1});
        song.set(0, row, 2, {30, 0});
    }
    cpu6502::NsfMachine m(programWith(song));
    ASSERT_TRUE(m.init()) << m.error();
    ASSERT_TRUE(m.play()) << m.error();
    EXPECT_EQ(lastWrite(m, 0x4008), 0x07) << "volume 0, no halt: the shortest linear counter";
    EXPECT_EQ(lastWrite(m, 0x4000), 0xBF);
    ASSERT_TRUE(m.play()) << m.error();
    EXPECT_EQ(lastWrite(m, 0x4000), 0xBF);
    InstrumentFields quieter;
    quieter.volume = 5;
    song.instruments = {packInstrument(quieter)};
    changeSong(m, song);
    ASSERT_TRUE(m.play()) << m.error();
    EXPECT_EQ(lastWrite(m, 0x4000), 0xB5);
}

// A host's edit that moves the sequences under a sounding note: the note
// plays on through the edited sequence from the step it had reached, held
// at the end of a shorter one.
TEST(HostPosition, ASoundingNoteHearsItsEditedSequenceFromItsStep) {
    struct Case {
        std::vector<int> edited;
        std::vector<int> heard;  // the pulse's volume on the frames after the edit
    };
    const Case cases[] = {
        {{15, 14, 13, 12, 11, 10, 9, 8}, {12, 11, 10, 9}},
        {{9, 7}, {7, 7, 7}},
    };
    for (const Case& c : cases) {
        SongBytes before;
        before.instruments = {packInstrument(Held)};
        before.set(0, 0, 0, {40, 1});
        before.sequences = {{1, 0, {1, 2, 3, 4, 5, 6, 7, 8}}};
        SongBytes after = before;
        after.instruments.push_back(packInstrument(Held));  // the records move on
        after.sequences = {{1, 0, c.edited}};
        cpu6502::NsfMachine m(programWith(before));
        ASSERT_TRUE(m.init()) << m.error();
        for (int step : {1, 2, 3}) {
            ASSERT_EQ(volumeAfterFrame(m, 0x4000), step);
        }
        changeSong(m, after);
        for (size_t i = 0; i < c.heard.size(); ++i) {
            EXPECT_EQ(volumeAfterFrame(m, 0x4000), c.heard[i])
                << "frame " << i << " after the edit";
        }
    }
}

// A host's edit that gives another instrument a sequence: the next note of
// that instrument, on a channel that has not played it, hears it.
TEST(HostPosition, ANoteAfterAnEditHearsTheSequenceTheEditGaveItsInstrument) {
    SongBytes before;
    before.speed = 1;
    before.instruments = {packInstrument(Held), packInstrument(Held)};
    before.set(0, 0, 0, {40, 1});
    before.set(0, 4, 1, {40, 2});
    before.sequences = {{1, 0, {1, 2, 3}}};
    SongBytes after = before;
    after.sequences = {{1, 0, {1, 2, 3}}, {2, 0, {9, 8, 7}}};
    cpu6502::NsfMachine m(programWith(before));
    ASSERT_TRUE(m.init()) << m.error();
    ASSERT_TRUE(m.play()) << m.error();
    changeSong(m, after);
    for (int row = 1; row < 4; ++row) {
        ASSERT_TRUE(m.play()) << m.error();
    }
    for (int heard : {9, 8, 7, 7}) {
        EXPECT_EQ(volumeAfterFrame(m, 0x4004), heard);
    }
}

}  // namespace
}  // namespace playertest
