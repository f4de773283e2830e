#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "commands/play_command.h"
#include "core/process_state.h"
#include "edit/editor_state.h"
#include "fixtures/song_test_support.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "song/rom_image.h"
#include "song/song_io.h"

namespace vorbix {
namespace {

using testing::Bytes;
using testing::readBytes;
using testing::RecordingPlatform;
using testing::ScratchDir;
using testing::writeBytes;

class PlaySongTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(resetProcessState());
        ASSERT_TRUE(allocateScreenBuffer());
        cellAt(0, 0, 0) = Cell{1, 2, 0, 1, 0xF, 0, 6};  // the 779-byte one-note song
        gEditor.currentPattern = 3;
        gEditor.currentRow = 17;
        gEditor.editMode = EditMode::Instrument;
    }

    Bytes player = Bytes(200, 0xEA);
    ScratchDir dir;
    RecordingPlatform platform;
    testing::PlatformScope scope{&platform};
};

TEST_F(PlaySongTest, SavesBuildsAndRunsTheCommandInTheCurrentFolder) {
    testing::InDirectory here(dir.path());
    writeBytes(PlayerFileName, player);
    writeBytes("temp.vbx", Bytes(5000, 0xAA));  // from an earlier, longer song
    writeBytes("temp.nes", Bytes(10, 0xBB));
    const Bytes songBefore = songSnapshot();
    const EditorState editorBefore = gEditor;

    playSong();

    ASSERT_EQ(platform.commands, std::vector<std::string>{"runnes temp.nes"});
    EXPECT_EQ(platform.commandDirectories[0], std::filesystem::current_path().string());
    EXPECT_EQ(platform.output, "\n779\n");
    EXPECT_EQ(platform.outputAtCommand[0], platform.output.size()) << "size line printed first";
    EXPECT_EQ(gFilesPanel.message, "temp.vbx, 30B bytes")
        << "the size on the screen says what, in hexadecimal as the Files panel";
    EXPECT_EQ(platform.fiftyRowModeCalls, 1) << "the 50-row display is restored after playing";
    EXPECT_EQ(platform.waitKeyCalls, 0);

    const Bytes song = readBytes("temp.vbx");
    ASSERT_EQ(song.size(), 779u);
    EXPECT_EQ(Bytes(song.begin() + 9, song.begin() + 14), (Bytes{0x0B, 0x00, 0x19, 0x41, 0x06}));
    const Bytes image = readBytes("temp.nes");
    ASSERT_EQ(image.size(), 40976u);
    EXPECT_EQ(Bytes(image.begin() + 16, image.begin() + 216), player);
    EXPECT_EQ(Bytes(image.begin() + 216, image.begin() + 216 + 779), song);
    EXPECT_TRUE(songSnapshot() == songBefore) << "playing changed the Song";
    EXPECT_TRUE(gEditor == editorBefore) << "playing moved the editor";
}

TEST_F(PlaySongTest, FailuresAreReportedWaitForAKeyAndRunNothing) {
    struct Case {
        const char* name;
        std::function<void()> arrange;
        std::string output;
        bool songFileLeft;  // temp.vbx holds the song afterwards
        const char* line;   // the message line, whole in its 23 cells
    };
    const std::vector<Case> cases = {
        {"player missing", [] {}, "apsvett!!!\n", true, "apsvett!!!"},
        {"player too large", [] { writeBytes(PlayerFileName, Bytes(PlayerFileMaxBytes + 1, 0)); },
         "\n779\nplayvbx.prg is too large: more than 16384 bytes\n", true, "Apa! player too large"},
        {"temp.vbx is a folder",
         [this] {
             writeBytes(PlayerFileName, player);
             std::filesystem::create_directory("temp.vbx");
             writeBytes("temp.vbx/keep", {1});
         },
         "temp.vbx is a folder: rename or remove it to play the song\n", false,
         "Apa! temp.vbx is folder"},
        {"temp.vbx is an empty folder, which is kept",
         [this] {
             writeBytes(PlayerFileName, player);
             std::filesystem::create_directory("temp.vbx");
         },
         "temp.vbx is a folder: rename or remove it to play the song\n", false,
         "Apa! temp.vbx is folder"},

    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir folder;
        testing::InDirectory inFolder(folder.path());
        c.arrange();
        if (findPlayerFile().empty() != !std::filesystem::exists(PlayerFileName)) {
            // An installed player stands in for the missing one here.
            continue;
        }
        writeBytes("temp.nes", Bytes(10, 0xBB));
        platform = RecordingPlatform{};
        platform.keys.push_back(44);
        const Bytes songBefore = songSnapshot();

        playSong();

        EXPECT_EQ(platform.output, c.output);
        EXPECT_EQ(platform.messageAtWait, c.line);
        EXPECT_EQ(platform.waitKeyCalls, 1) << "the message stays until a key is pressed";
        EXPECT_TRUE(platform.keys.empty()) << "that key is taken, not left for the editor";
        EXPECT_TRUE(platform.commands.empty()) << "nothing is played";
        EXPECT_FALSE(std::filesystem::exists("temp.nes"))
            << "no image is left from this or an earlier run";
        EXPECT_EQ(std::filesystem::is_regular_file("temp.vbx"), c.songFileLeft);
        if (c.songFileLeft) {
            EXPECT_EQ(readBytes("temp.vbx").size(), 779u);
        }
        EXPECT_TRUE(songSnapshot() == songBefore) << "a failed play changed the Song";
        if (std::string(c.name).find("folder") != std::string::npos) {
            EXPECT_TRUE(std::filesystem::is_directory("temp.vbx")) << "the folder was removed";
        }
    }
}

TEST_F(PlaySongTest, ASongTooBigForTheCartridgeIsRefusedByHowManyBytes) {
    testing::InDirectory here(dir.path());
    writeBytes(PlayerFileName, player);
    for (auto& kinds : gSong.sequences) {  // 31 KiB of sequences
        for (Sequence& sequence : kinds) {
            sequence.length = SequenceMaxSteps;
        }
    }
    platform.keys.push_back(44);
    playSong();
    const size_t song = readBytes("temp.vbx").size();
    const size_t over = player.size() + song - PlayerAndSongMaxBytes;
    EXPECT_EQ(platform.messageAtWait, "Apa! " + std::to_string(over) + " bytes too big");
    EXPECT_NE(platform.output.find(std::to_string(over) +
                                   " bytes too big for the cartridge: player 200 + song " +
                                   std::to_string(song) + " bytes, room 32762\n"),
              std::string::npos)
        << platform.output;
    EXPECT_TRUE(platform.commands.empty()) << "nothing is played";
    EXPECT_FALSE(std::filesystem::exists("temp.nes"));
}

TEST_F(PlaySongTest, ARunnesThatCannotBeStartedIsReportedInTheWindow) {
    struct Case {
        int status;
        std::string output;
        std::string line;  // the message line while it waits for a key
    };
    const std::vector<Case> cases = {
        {127, "\n779\nrunnes not found: install it or put it on PATH to play the song\n",
         "Apa! runnes not found"},
        {126, "\n779\nrunnes cannot be run: make it executable to play the song\n",
         "Apa! runnes can't run"},
        {-1, "\n779\nrunnes not found: install it or put it on PATH to play the song\n",
         "Apa! runnes not found"},
        {0, "\n779\n", ""},
        {1, "\n779\n", ""},  // runnes ran and said on its own what went wrong
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        ScratchDir folder;
        testing::InDirectory inFolder(folder.path());
        writeBytes(PlayerFileName, player);
        platform = RecordingPlatform{};
        platform.commandStatus = c.status;
        platform.keys.push_back(44);
        playSong();
        EXPECT_EQ(platform.output, c.output);
        EXPECT_EQ(platform.messageAtWait, c.line);
        EXPECT_EQ(platform.waitKeyCalls, c.output.size() > 5 ? 1 : 0);
    }
}

// --- Enter in the whole program, with a stand-in for runnes -------------------

TEST(PlayFromTheEditor, EnterRunsTheRunnesFoundFirstOnPathInTheCurrentFolder) {
    const std::string replay = std::string(VORBIX_BINARY_DIR) + "/vorbix-replay";
    if (::access(replay.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "vorbix-replay is not built";
    }
    ScratchDir dir;
    std::filesystem::create_directory(dir.file("bin"));
    // Records how it was called and what the image looked like at that moment.
    writeBytes(dir.file("bin/runnes"), [] {
        const std::string script =
            "#!/bin/sh\n"
            "printf '%s\\n' \"runnes $*\" > runnes.log\n"
            "pwd >> runnes.log\n"
            "wc -c < \"$1\" >> runnes.log\n"
            "od -An -tx1 -j16 -N4 \"$1\" >> runnes.log\n";
        return Bytes(script.begin(), script.end());
    }());
    ::chmod(dir.file("bin/runnes").c_str(), 0755);
    writeBytes(dir.file(PlayerFileName), {0xDE, 0xAD, 0xBE, 0xEF});
    const std::string script = "key Z\nkey Enter lctrl\nwait 2\n";
    writeBytes(dir.file("play.script"), Bytes(script.begin(), script.end()));

    const std::string command = "cd '" + dir.path() + "' && PATH='" + dir.path() +
                                "/bin':\"$PATH\" '" + replay +
                                "' play.script --screen screen.txt > stdout.txt 2>&1";
    const int status = std::system(command.c_str());
    const Bytes out = readBytes(dir.file("stdout.txt"));
    ASSERT_EQ(status, 0) << std::string(out.begin(), out.end());

    const Bytes log = readBytes(dir.file("runnes.log"));
    const std::string canonical = std::filesystem::canonical(dir.path()).string();
    EXPECT_EQ(std::string(log.begin(), log.end()),
              "runnes temp.nes\n" + canonical + "\n40976\n de ad be ef\n")
        << "command line, folder, image size and the player taken from the current folder";
    EXPECT_EQ(readBytes(dir.file("temp.vbx")).size(), 779u)
        << "the typed note was saved for playing";
    EXPECT_NE(std::string(out.begin(), out.end()).find("\n779\n"), std::string::npos);
    const Bytes screen = readBytes(dir.file("screen.txt"));
    EXPECT_NE(std::string(screen.begin(), screen.end()).find("C-0 01"), std::string::npos)
        << "the editor goes on with the song it had";
}

}  // namespace
}  // namespace vorbix
