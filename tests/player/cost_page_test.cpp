// The cost page and the cost while writing, in the editor driven by a key
// script: the figures shown, the budget typed at Alt + B, the keys the page
// refuses, and the message of an edit that takes a row over the budget.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

#include "cost/song_cost.h"
#include "player_fixture.h"

namespace playertest {
namespace {

constexpr int HeavyRow = 5;

// Three channels with notes and effects on row 5; channel 0 left free for
// the note the script types there.
SongBytes threeChannels() {
    SongBytes song;
    song.instruments = {packInstrument(InstrumentFields{})};
    song.set(0, HeavyRow, 1, {80, 1, 7, 0x4F});
    song.set(0, HeavyRow, 2, {25, 1, 3, 0x48});
    song.set(0, HeavyRow, 3, {40, 1, 0xC, 0x08});
    return song;
}

std::string readText(const std::string& path) {
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

std::vector<std::string> lines(const std::string& text) {
    std::vector<std::string> out;
    std::stringstream in(text);
    for (std::string line; std::getline(in, line);) {
        out.push_back(line);
    }
    return out;
}

struct EditorRun {
    std::string dir = scratchDirectory();
    std::vector<std::string> screen;
    bool played = false;  // the runnes on PATH was run
};

// The editor in `dir` with tune.vbx loaded first, then `keys`; a runnes on
// PATH that only leaves a mark says whether Enter played.
EditorRun runEditor(const SongBytes& song, const std::string& keys, bool watch,
                    const std::string& options = "") {
    EditorRun run;
    writeFile(run.dir + "/tune.vbx", song.bytes());
    const std::string bin = run.dir + "/bin";
    EXPECT_EQ(::mkdir(bin.c_str(), 0755), 0);
    const std::string fake = "#!/bin/sh\ntouch played\n";
    writeFile(bin + "/runnes", std::vector<uint8_t>(fake.begin(), fake.end()));
    EXPECT_EQ(::chmod((bin + "/runnes").c_str(), 0755), 0);
    const std::string script = "key L lctrl\ntype tune.vbx\n" + keys + "wait 2\n";
    writeFile(run.dir + "/keys.script", std::vector<uint8_t>(script.begin(), script.end()));
    const std::string command = "cd '" + run.dir + "' && PATH='" + bin + "':\"$PATH\" '" +
                                VORBIX_REPLAY + "' keys.script --screen screen.txt" +
                                (watch ? " --cost" : "") + " " + options + " > stdout.txt 2>&1";
    EXPECT_EQ(std::system(command.c_str()), 0) << "vorbix-replay failed; see " << run.dir;
    run.screen = lines(readText(run.dir + "/screen.txt"));
    struct stat info;
    run.played = ::stat((run.dir + "/played").c_str(), &info) == 0;
    return run;
}

bool onScreen(const EditorRun& run, const std::string& text) {
    for (const std::string& line : run.screen) {
        if (line.find(text) != std::string::npos) {
            return true;
        }
    }
    return false;
}

uint32_t heavyRowCycles(const SongBytes& song) {
    const vorbix::SongCost cost = vorbix::measureSong(readFile(playerFile()), song.bytes());
    return cost.rowWorst[0][HeavyRow];
}

TEST(CostPage, ShowsEachRowAgainstTheBudgetTypedAtAltB) {
    const SongBytes song = threeChannels();
    const uint32_t heavy = heavyRowCycles(song);
    const std::string budget = std::to_string(heavy - 1);
    // Enter (alone and with modifiers) and a note key do nothing on the page.
    const EditorRun run = runEditor(song,
                                    "key B lctrl\nkey B lalt\ntype " + budget +
                                        "\nkey Enter\nkey Enter lshift\nkey Enter rctrl\nkey Z\n",
                                    false);
    EXPECT_TRUE(onScreen(run, " pattern 00, the player's worst frame")) << "the page is not up";
    EXPECT_TRUE(onScreen(run, " 05  " + vorbix::groupedNumber(heavy) + " "));
    EXPECT_TRUE(onScreen(run, "1 row over the budget"));
    EXPECT_TRUE(onScreen(run, vorbix::groupedNumber(heavy - 1))) << "the budget line's figure";
    EXPECT_TRUE(
        onScreen(run, "Bytes: player " + vorbix::groupedNumber(readFile(playerFile()).size())));
    EXPECT_FALSE(run.played) << "Enter played the song on the cost page";

    // Esc leaves, and so does left Ctrl + B; the note typed on the page is
    // nowhere.
    for (const char* leave : {"key Esc\n", "key B lctrl\n"}) {
        const EditorRun left = runEditor(song, std::string("key B lctrl\nkey Z\n") + leave, false);
        EXPECT_FALSE(onScreen(left, " pattern 00, the player's worst frame")) << leave;
        EXPECT_FALSE(onScreen(left, "C-0 01")) << "a note was typed through the page";
    }
}

TEST(CostPage, ThePlayingKeysPlayThere) {
    const EditorRun run =
        runEditor(threeChannels(), "key B lctrl\nkey F9\nwait 40\n", false, "--wav heard.wav");
    EXPECT_TRUE(onScreen(run, " pattern 00, the player's worst frame")) << "F9 left the page";
    const Sound heard = readWav(run.dir + "/heard.wav");
    ASSERT_GT(heard.seconds(), 0.2);
    // Row 05 sounds from 0.43 s on.
    EXPECT_GT(heard.level(heard.seconds() - 0.2, heard.seconds()), 0.05)
        << "F9 on the cost page played nothing";
}

TEST(CostWhileWriting, AnEditThatTakesARowOverTheBudgetSaysSo) {
    const SongBytes song = threeChannels();
    const uint32_t before = heavyRowCycles(song);
    const std::string setBudget =
        "key B lctrl\nkey B lalt\ntype " + std::to_string(before) + "\nkey Esc\n";
    const std::string toHeavyRow = "key Down\nkey Down\nkey Down\nkey Down\nkey Down\n";
    const EditorRun over = runEditor(song, setBudget + toHeavyRow + "key Z\n", true);
    const std::regex message("row 05: ([0-9,]+) cycles");
    std::smatch found;
    bool named = false;
    for (const std::string& line : over.screen) {
        if (std::regex_search(line, found, message)) {
            named = true;
            std::string digits = found[1].str();
            digits.erase(std::remove(digits.begin(), digits.end(), ','), digits.end());
            EXPECT_GT(std::stoul(digits), before);
        }
    }
    EXPECT_TRUE(named) << "no message for row 05";

    // The same note under a budget it stays within, and the row already over
    // edited again, say nothing.
    const EditorRun under = runEditor(
        song, "key B lctrl\nkey B lalt\ntype 29780\nkey Esc\n" + toHeavyRow + "key Z\n", true);
    EXPECT_FALSE(onScreen(under, " cycles")) << "a message for a row under the budget";
    const EditorRun again =
        runEditor(song, setBudget + toHeavyRow + "key Z\nkey Up\nkey X\n", true);
    EXPECT_FALSE(onScreen(again, " cycles")) << "a row already over named again";
}

}  // namespace
}  // namespace playertest
