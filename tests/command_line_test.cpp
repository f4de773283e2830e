// The editor's command line: a song to start with, --help, --version, and
// what is refused.
#include "core/command_line.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "core/key_help.h"
#include "core/process_state.h"
#include "core/program.h"
#include "edit/session.h"
#include "fixtures/song_test_support.h"
#include "platform/headless/headless.h"
#include "screen/files_panel.h"
#include "song/song.h"

namespace vorbix {
namespace {

TEST(CommandLineTest, Cases) {
    struct Case {
        std::vector<const char*> args;
        CommandLine::Action action;
        const char* song;
        const char* problem;
    };
    const Case cases[] = {
        {{}, CommandLine::Edit, "", ""},
        {{"song.vbx"}, CommandLine::Edit, "song.vbx", ""},
        {{"sub/My Song.VBX"}, CommandLine::Edit, "sub/My Song.VBX", ""},
        {{"--help"}, CommandLine::Help, "", ""},
        {{"-h"}, CommandLine::Help, "", ""},
        {{"song.vbx", "--help"}, CommandLine::Help, "song.vbx", ""},
        {{"--version"}, CommandLine::Version, "", ""},
        {{"--", "-odd.vbx"}, CommandLine::Edit, "-odd.vbx", ""},
        {{"--", "--help"}, CommandLine::Edit, "--help", ""},
        {{"-"}, CommandLine::Edit, "-", ""},
        {{"--frobnicate"},
         CommandLine::Refused,
         "",
         "unknown option --frobnicate (try vorbix --help)"},
        {{"a.vbx", "b.vbx"}, CommandLine::Refused, "a.vbx", "one song at a time: a.vbx and b.vbx"},
        {{""}, CommandLine::Refused, "", "an empty song name"},
        {{"--recover", "a.vbx"},
         CommandLine::Refused,
         "a.vbx",
         "--recover opens the recovery copy, not a.vbx"},
    };
    for (const Case& c : cases) {
        std::vector<const char*> argv = {"vorbix"};
        argv.insert(argv.end(), c.args.begin(), c.args.end());
        const CommandLine line = parseCommandLine(static_cast<int>(argv.size()), argv.data());
        std::string shown;
        for (const char* a : c.args) {
            shown += std::string("'") + a + "' ";
        }
        EXPECT_EQ(line.action, c.action) << shown;
        EXPECT_EQ(line.songPath, c.song) << shown;
        EXPECT_EQ(line.problem, c.problem) << shown;
    }
    const char* recover[] = {"vorbix", "--recover"};
    EXPECT_TRUE(parseCommandLine(2, recover).recover);
    EXPECT_EQ(parseCommandLine(2, recover).action, CommandLine::Edit);
    const char* song[] = {"vorbix", "--", "--recover"};
    EXPECT_FALSE(parseCommandLine(3, song).recover);
}

TEST(CommandLineTest, UsageListsEveryKey) {
    const std::string usage = usageText();
    EXPECT_EQ(usage.rfind("usage: vorbix [SONG.vbx]", 0), 0u);
    for (int i = 0; i < KeyHelpRowCount; ++i) {
        EXPECT_NE(usage.find(KeyHelpTable[i].keys), std::string::npos) << KeyHelpTable[i].keys;
        EXPECT_NE(usage.find(KeyHelpTable[i].action), std::string::npos) << KeyHelpTable[i].action;
    }
    EXPECT_EQ(versionText(), std::string("vorbix ") + VorbixVersion + "\n");
}

// The editor itself, for what it does before a window opens.
TEST(CommandLineTest, TheEditorRefusesASongItCannotLoadBeforeAnyWindow) {
    const std::string vorbix = std::string(VORBIX_BINARY_DIR) + "/vorbix";
    if (::access(vorbix.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "vorbix is not built";
    }
    testing::ScratchDir dir;
    testing::writeBytes(dir.file("notes.vbx"), testing::Bytes{'h', 'i', '\n'});
    struct Case {
        std::string args;
        int status;
        std::string out;  // the start of standard output
        std::string err;  // all of standard error
    };
    const Case cases[] = {
        {"--help", 0, "usage: vorbix [SONG.vbx]", ""},
        {"--version", 0, std::string("vorbix ") + VorbixVersion + "\n", ""},
        {"missing.vbx", 1, "", "vorbix: cannot load missing.vbx: no such file\n"},
        {"notes.vbx", 1, "", "vorbix: cannot load notes.vbx: not a song\n"},
        {"--loud", 2, "", "vorbix: unknown option --loud (try vorbix --help)\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        // No display: nothing here may need a window.
        const std::string command =
            "cd '" + dir.path() + "' && env -u DISPLAY SDL_VIDEODRIVER=x11 XDG_STATE_HOME='" +
            dir.path() + "' '" + vorbix + "' " + c.args + " >out 2>err </dev/null";
        const int status = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), c.status);
        const testing::Bytes out = testing::readBytes(dir.file("out"));
        const testing::Bytes err = testing::readBytes(dir.file("err"));
        EXPECT_EQ(std::string(out.begin(), out.end()).substr(0, c.out.size()), c.out);
        EXPECT_EQ(std::string(err.begin(), err.end()), c.err);
    }
}

TEST(CommandLineTest, ADamagedCopyIsSkippedForTheNewestGoodOne) {
    const std::string vorbix = std::string(VORBIX_BINARY_DIR) + "/vorbix";
    if (::access(vorbix.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "vorbix is not built";
    }
    testing::ScratchDir dir;
    const std::string folder = dir.path() + "/vorbix";
    std::filesystem::create_directory(folder);
    const testing::Bytes song =
        testing::readBytes(std::string(VORBIX_TEST_FIXTURES) + "/one_note.vbx");
    // Newest first: a damaged copy, a good one, an older good one.
    const auto now = std::filesystem::file_time_type::clock::now();
    const std::string damaged = folder + "/recovery-1.vbx", good = folder + "/recovery.vbx",
                      older = folder + "/recovery-2.vbx";
    testing::writeBytes(damaged, testing::Bytes{'h', 'i', '\n'});
    testing::writeBytes(good, song);
    testing::writeBytes(older, song);
    std::filesystem::last_write_time(good, now - std::chrono::minutes(1));
    std::filesystem::last_write_time(older, now - std::chrono::minutes(2));
    for (const std::string args : {"", "--recover"}) {
        SCOPED_TRACE(args);
        const std::string command =
            "cd '" + dir.path() + "' && env -u DISPLAY SDL_VIDEODRIVER=x11 XDG_STATE_HOME='" +
            dir.path() + "' '" + vorbix + "' " + args + " >out 2>err </dev/null";
        std::system(command.c_str());
        const testing::Bytes bytes = testing::readBytes(dir.file("err"));
        const std::string err(bytes.begin(), bytes.end());
        EXPECT_NE(err.find("the recovery copy " + damaged + " is damaged ("), std::string::npos)
            << err;
        EXPECT_NE(err.find("older recovery copies, each the newest in its turn once the one "
                           "before is recovered: " +
                           older + "\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(err.find("no song file"), std::string::npos) << err;
        if (args.empty()) {
            EXPECT_NE(err.find("of an earlier session is in " + good + ";"), std::string::npos)
                << err;
        }
    }
}

TEST(CommandLineTest, AGoodSongIsThereAtTheFirstFrame) {
    // A song file keeps its name for a save; a song of the NES trackers'
    // text form is loaded as the load prompt loads it, without a name.
    struct Case {
        const char* fixture;
        const char* title;  // the song's title once loaded
        const char* fileName;
    };
    const std::string fixtures = VORBIX_TEST_FIXTURES;
    const Case cases[] = {{"/one_note.vbx", "", "one_note.vbx"},
                          {"/text/constructs.txt", "Constructs", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.fixture);
        HeadlessPlatform platform;
        gPlatform = &platform;
        ASSERT_TRUE(resetProcessState());
        const std::string song = fixtures + c.fixture;
        ProgramOptions options;
        options.songPath = song;
        EXPECT_THROW(runProgram(options), ScriptEnded);  // no keys: the first frame is shown
        EXPECT_EQ(gSong.title, c.title);
        EXPECT_EQ(gEdit.fileName, *c.fileName == 0 ? "" : song);
        if (*c.title == 0) {
            EXPECT_EQ(cellAt(0, 0, 0).effect, 0xF);
        }
        EXPECT_EQ(gFilesPanel.message, "loaded " + song);
        EXPECT_EQ(platform.consoleOutput(), "loaded " + song + "\n");
        resetFilesPanel();
        gPlatform = nullptr;
    }
}

}  // namespace
}  // namespace vorbix
