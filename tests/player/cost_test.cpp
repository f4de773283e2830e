// What a song costs: the player's cycles per row measured on the real image,
// against the same player run frame by frame on the 6502, and vbxtool cost.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "cost/cost_watch.h"
#include "cost/song_cost.h"
#include "cpu6502.h"
#include "player_fixture.h"

namespace playertest {
namespace {

constexpr int Speed = 3;
constexpr int HeavyRow = 5;

// Four new notes with effects on row 5, one note on row 20, the rest empty;
// a break on row 40 skips the rest of the pattern.
SongBytes heavyRowSong() {
    SongBytes song;
    song.speed = Speed;
    song.instruments = {packInstrument(InstrumentFields{})};
    song.set(0, HeavyRow, 0, {13, 1, 3, 0x40});
    song.set(0, HeavyRow, 1, {80, 1, 7, 0x4F});
    song.set(0, HeavyRow, 2, {25, 1, 4, 0x48});
    song.set(0, HeavyRow, 3, {40, 1, 0xC, 0x08});
    song.set(0, 20, 0, {33, 1});
    song.set(0, 40, 0, {0, 0, 0xD, 0x00});
    return song;
}

std::vector<uint8_t> player() { return readFile(playerFile()); }

TEST(SongCost, WorstFramesAreThoseThePlayerTakesOnThe6502) {
    const std::vector<uint8_t> song = heavyRowSong().bytes();
    const vorbix::SongCost cost = vorbix::measureSong(player(), song);
    ASSERT_EQ(cost.error, "");
    // Rows 0..40 once and once more through the loop.
    EXPECT_EQ(cost.frames, uint64_t(2 * 41 * Speed));
    EXPECT_EQ(cost.worstEntry, 0);
    EXPECT_EQ(cost.worstRow, HeavyRow);

    // The same frames, counted as an NSF player calls play on player + song.
    std::vector<uint8_t> program = player();
    program.insert(program.end(), song.begin(), song.end());
    cpu6502::NsfMachine machine(program);
    ASSERT_TRUE(machine.init());
    std::array<uint32_t, 64> rows{};
    uint64_t total = 0;
    uint32_t worst = 0;
    for (uint64_t f = 0; f < cost.frames; ++f) {
        ASSERT_TRUE(machine.play());
        const auto cycles = uint32_t(machine.lastCallCycles());
        uint32_t& row = rows[machine.peek(PlayingRowRam)];
        row = std::max(row, cycles);
        worst = std::max(worst, cycles);
        total += cycles;
    }
    EXPECT_EQ(cost.worst, worst);
    EXPECT_DOUBLE_EQ(cost.average, double(total) / double(cost.frames));
    EXPECT_EQ(cost.rowWorst[0], rows);
    EXPECT_EQ(cost.rowWorst[0][41], 0u) << "the break skips rows 41..63";
    EXPECT_GT(cost.rowWorst[0][HeavyRow], cost.rowWorst[0][20]);
    EXPECT_GT(cost.rowWorst[0][20], cost.rowWorst[0][21]);
    EXPECT_EQ(cost.rowsOver(cost.worst), 0);
    EXPECT_EQ(cost.rowsOver(cost.worst - 1), 1);
    EXPECT_GT(cost.ram.zeroPage, 0);
    EXPECT_GT(cost.ram.stack, 0);
}

// How far a song plays before the measuring ends: F00, or the order list
// round once more (and a row started twice ends a jump back the same way).
TEST(SongCost, EndsWhereTheSongComesRoundOrStops) {
    struct Case {
        const char* what;
        SongBytes song;
        uint64_t frames;
        bool stopped;
    };
    SongBytes stop = heavyRowSong();
    stop.set(0, 3, 2, {0, 0, 0xF, 0x00});
    SongBytes threeEntries = heavyRowSong();
    threeEntries.orders = {0, 0, 0};
    const Case cases[] = {
        {"F00 on row 3", stop, 3 * Speed + 1, true},
        {"three entries", threeEntries, 2 * 3 * 41 * Speed, false},
    };
    for (const Case& c : cases) {
        const vorbix::SongCost cost = vorbix::measureSong(player(), c.song.bytes());
        EXPECT_EQ(cost.frames, c.frames) << c.what;
        EXPECT_EQ(cost.stopped, c.stopped) << c.what;
        EXPECT_FALSE(cost.cut) << c.what;
    }
    const vorbix::SongCost cut = vorbix::measureSong(player(), heavyRowSong().bytes(), 10);
    EXPECT_TRUE(cut.cut);
    EXPECT_EQ(cut.frames, 10u);
}

TEST(SongCost, APatternTheSongNeverPlaysIsMeasuredOnItsOwn) {
    SongBytes song = heavyRowSong();
    song.set(1, 7, 0, {13, 1, 8, 0x37});
    song.set(1, 7, 1, {20, 1, 8, 0x37});
    const std::vector<uint8_t> bytes = song.bytes();
    const vorbix::SongCost cost = vorbix::measureSong(player(), bytes);
    bool played = true;
    const auto own = vorbix::patternRowWorst(player(), bytes, cost, 1, &played);
    EXPECT_FALSE(played);
    EXPECT_EQ(std::max_element(own.begin(), own.end()) - own.begin(), 7);
    EXPECT_NE(own[63], 0u) << "all 64 rows of the pattern";
    const auto first = vorbix::patternRowWorst(player(), bytes, cost, 0, &played);
    EXPECT_TRUE(played);
    EXPECT_EQ(first, cost.rowWorst[0]);
}

// The pattern on screen moved, the song did not: its run is taken over, and
// the figures are those of measuring anew.
TEST(SongCost, APatternMovedToReusesTheSongsRun) {
    SongBytes song = heavyRowSong();
    song.set(1, 9, 0, {13, 1, 7, 0x37});
    const std::vector<uint8_t> bytes = song.bytes();
    const vorbix::CostFigures first = vorbix::measureFigures(player(), bytes, 0);
    const vorbix::CostFigures moved = vorbix::measureFigures(player(), bytes, 1, &first);
    const vorbix::CostFigures anew = vorbix::measureFigures(player(), bytes, 1);
    EXPECT_EQ(moved.patternRows, anew.patternRows);
    EXPECT_EQ(moved.patternPlayed, anew.patternPlayed);
    EXPECT_EQ(moved.cost.rowWorst, anew.cost.rowWorst);
    EXPECT_EQ(moved.cost.frames, anew.cost.frames);
    EXPECT_EQ(moved.pattern, 1);
    SongBytes edited = song;
    edited.set(0, 9, 1, {20, 1});
    const vorbix::CostFigures after = vorbix::measureFigures(player(), edited.bytes(), 0, &first);
    EXPECT_GT(after.patternRows[9], first.patternRows[9]) << "an edited song was not run again";
}

// Which row the message names: the edited one when the edit took it over,
// else the worst row taken over; never one that was over already.
TEST(SongCost, TheMessageNamesARowTheEditTookOverTheBudget) {
    vorbix::CostFigures before, now;
    before.patternRows.fill(1000);
    before.patternRows[3] = 3500;
    now.patternRows = before.patternRows;
    now.patternRows[3] = 3900;
    now.patternRows[5] = 3240;
    now.patternRows[9] = 3300;
    struct Case {
        int editedRow;
        const char* message;
    };
    const Case cases[] = {
        {5, "row 05: 3,240 cycles"},
        {-1, "row 09: 3,300 cycles"},
        {7, "row 09: 3,300 cycles"},
        {3, "row 09: 3,300 cycles"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(vorbix::overBudgetMessage(&before, now, 3000, c.editedRow), c.message)
            << "edited row " << c.editedRow;
    }
    EXPECT_EQ(vorbix::overBudgetMessage(&before, now, 4000, 5), "");
    EXPECT_EQ(vorbix::overBudgetMessage(nullptr, now, 3000, 5), "") << "the first figures";
    now.pattern = 1;  // another pattern: every row over it is news
    EXPECT_EQ(vorbix::overBudgetMessage(&before, now, 3000, -1), "row 03: 3,900 cycles");
}

TEST(SongCost, CartridgeBytesSplitTheSongAtItsAnnouncedEnd) {
    std::vector<uint8_t> song = heavyRowSong().bytes();
    // The announced end: header, instruments, order list, offsets, patterns.
    const long firstForm = 8 + 3 * song[5] + song[7] + 770 * song[6];
    const long extension = long(song.size()) - firstForm + 5;
    song.insert(song.end(), {'V', 'B', 'X', 'E', 1});
    const vorbix::CartridgeBytes b = vorbix::cartridgeBytes(player(), song);
    EXPECT_EQ(b.songFirstForm, firstForm);
    EXPECT_EQ(b.songExtension, extension);
    EXPECT_EQ(b.player + b.songFirstForm + b.songExtension + b.free, 32762);
    EXPECT_EQ(vorbix::groupedNumber(3240), "3,240");
    EXPECT_EQ(vorbix::groupedNumber(29780123), "29,780,123");
    EXPECT_EQ(vorbix::groupedNumber(999), "999");
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(VbxtoolCost, PrintsTheFiguresAndSaysWhenAFrameIsOverTheBudget) {
    const std::string dir = scratchDirectory();
    const std::string songPath = dir + "/heavy.vbx";
    const std::vector<uint8_t> song = heavyRowSong().bytes();
    writeFile(songPath, song);
    const vorbix::SongCost cost = vorbix::measureSong(player(), song);
    const std::string worstLine =
        "worst: " + std::to_string(cost.worst) + " cycles (entry 00, row 05)\n";
    struct Case {
        std::vector<std::string> args;
        int status;
    };
    // The default budget: the song's worst frame decides, whatever the player
    // costs today (bench/player_cycles follows that).
    const Case cases[] = {
        {{"cost", songPath}, cost.worst > uint32_t(vorbix::DefaultCycleBudget) ? 1 : 0},
        {{"cost", songPath, "--budget", std::to_string(cost.worst)}, 0},
        {{"cost", songPath, "--budget", std::to_string(cost.worst - 1)}, 1},
        {{"cost", songPath, "--budget", "lots"}, 2},
        {{"cost", songPath, "--budget", "0"}, 2},
        {{"cost", songPath, "--budget"}, 2},
        {{"cost", songPath, "--speed", "3"}, 2},
        {{"cost"}, 2},
        {{"cost", dir + "/missing.vbx"}, 1},
    };
    for (const Case& c : cases) {
        std::vector<std::string> argv = c.args;
        argv.insert(argv.begin(), vbxtoolProgram());
        const std::string out = dir + "/out.txt";
        EXPECT_EQ(runProgram(argv, out), c.status) << argv.back();
        if (c.status != 2 && c.args.size() > 1 && c.args[1] == songPath) {
            const std::string text = readText(out);
            EXPECT_NE(text.find(worstLine), std::string::npos) << text;
            EXPECT_NE(text.find("entry 00, pattern 00:\n  00 "), std::string::npos) << text;
            EXPECT_NE(text.find("bytes: player " + std::to_string(player().size())),
                      std::string::npos)
                << text;
        }
    }
}

}  // namespace
}  // namespace playertest
