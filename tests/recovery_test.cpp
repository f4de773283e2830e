// The recovery copy: written at once and then at most once a second while
// changes come in, replaced whole, removed when nothing is unsaved, kept
// after a crash and never overwritten by the next session.
#include "edit/recovery.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/process_state.h"
#include "core/program.h"
#include "edit/editor_state.h"
#include "edit/session.h"
#include "fixtures/song_test_support.h"
#include "platform/headless/headless.h"
#include "preview/preview.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "song/song.h"
#include "song/song_codec.h"
#include "song/song_io.h"

namespace vorbix {
namespace {

using testing::readBytes;
using testing::ScratchDir;

bool exists(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0;
}

// The song file of the Song as it is now.
testing::Bytes songBytes() {
    uint8_t bytes[SongFileLargestBytes];
    return testing::Bytes(bytes, bytes + encodeSong(bytes));
}

class RecoveryTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(resetProcessState()); }
    std::string state() const { return dir.path() + "/vorbix"; }
    ScratchDir dir;
};

TEST_F(RecoveryTest, TheCopyKeepsWhatOnlyTheSecondFormHolds) {
    RecoveryCopy copy;
    std::string error;
    ASSERT_TRUE(copy.open(state(), error)) << error;
    cellAt(0, 0, 0) = {NoteCut, 0, 0, 0, 0, 0, 0};
    cellAt(0, 1, 0) = {3, 2, 0, 1, 4, 3, 7};
    gSong.sequences[2][SequencePitch] = {4, 1, 2, 0, {-1, -2, 3, 4}};
    gSong.copyright = "2026 \xC2\xA9";
    copy.update(100, true, 2);
    const std::vector<uint8_t> before = songSnapshot();
    ASSERT_TRUE(resetProgramState());
    ASSERT_TRUE(loadSong(copy.path().c_str()));
    EXPECT_EQ(songSnapshot(), before) << "the recovered song lost a part";
}

TEST_F(RecoveryTest, WrittenAtOnceThenAtMostOnceASecondAndRemovedWhenSaved) {
    RecoveryCopy copy;
    std::string error;
    ASSERT_TRUE(copy.open(state(), error)) << error;
    EXPECT_EQ(copy.path(), state() + "/recovery.vbx");
    struct stat info;
    ASSERT_EQ(::stat(state().c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0700u);

    copy.update(100, false, 1);
    EXPECT_FALSE(exists(copy.path())) << "a copy without unsaved changes";
    cellAt(0, 0, 0).note = 5;
    copy.update(101, true, 2);
    EXPECT_EQ(readBytes(copy.path()), songBytes()) << "the first change is not copied at once";
    const testing::Bytes first = songBytes();
    cellAt(0, 1, 0).note = 6;
    copy.update(120, true, 3);
    copy.update(150, true, 3);
    EXPECT_EQ(readBytes(copy.path()), first) << "written again within the second";
    copy.update(151, true, 3);
    EXPECT_EQ(readBytes(copy.path()), songBytes()) << "not written a second later";
    copy.update(400, true, 3);
    EXPECT_EQ(copy.writes(), 2) << "the same state written twice";
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"vorbix"}));

    copy.update(401, false, 3);
    EXPECT_FALSE(exists(copy.path())) << "saving did not remove the copy";
    cellAt(0, 2, 0).note = 7;
    copy.update(402, true, 4);
    EXPECT_EQ(readBytes(copy.path()), songBytes()) << "the next change after a save waits";
    // A change within the second of the last write is not copied yet; leaving
    // copies it.
    cellAt(0, 3, 0).note = 8;
    copy.update(403, true, 5);
    ASSERT_NE(readBytes(copy.path()), songBytes()) << "written within the second";
    copy.finish(true, 5);
    EXPECT_TRUE(exists(copy.path())) << "leaving with unsaved changes lost the copy";
    EXPECT_EQ(readBytes(copy.path()), songBytes()) << "leaving did not copy the last change";
}

TEST_F(RecoveryTest, TheSongsNameGoesBesideTheCopyAndWithIt) {
    testing::InDirectory here(dir.path());
    RecoveryCopy copy;
    std::string error;
    ASSERT_TRUE(copy.open(state(), error));
    copy.setSongName("tune.vbx");
    copy.update(0, true, 2);
    const std::string absolute = std::filesystem::current_path().string() + "/tune.vbx";
    EXPECT_EQ(RecoveryCopy::songNameOf(copy.path()), absolute);
    copy.setSongName("/songs/other.vbx");
    copy.update(60, true, 3);
    EXPECT_EQ(RecoveryCopy::songNameOf(copy.path()), "/songs/other.vbx");
    copy.setSongName("");
    copy.update(120, true, 4);
    EXPECT_EQ(RecoveryCopy::songNameOf(copy.path()), "") << "an unnamed song kept a name";
    copy.setSongName("tune.vbx");
    copy.update(180, true, 5);
    copy.update(181, false, 5);
    EXPECT_FALSE(exists(copy.path() + ".name")) << "the name outlived the copy";
}

TEST_F(RecoveryTest, ACleanExitAfterASaveRemovesTheCopy) {
    RecoveryCopy copy;
    std::string error;
    ASSERT_TRUE(copy.open(state(), error));
    copy.update(0, true, 2);
    ASSERT_TRUE(exists(copy.path()));
    copy.finish(false, 2);
    EXPECT_FALSE(exists(copy.path()));
}

TEST_F(RecoveryTest, ACopyLeftBehindIsListedAndNeverOverwrittenUntilTakenOver) {
    std::string error, leftPath;
    {
        RecoveryCopy crashed;  // a session that ends without finish, as under kill -9
        ASSERT_TRUE(crashed.open(state(), error));
        cellAt(0, 0, 0).note = 3;
        crashed.update(0, true, 2);
        leftPath = crashed.path();
    }
    const testing::Bytes left = readBytes(leftPath);
    ASSERT_FALSE(left.empty());

    RecoveryCopy next;
    ASSERT_TRUE(next.open(state(), error));
    EXPECT_EQ(next.leftBehind(), (std::vector<std::string>{leftPath}));
    EXPECT_EQ(next.path(), state() + "/recovery-1.vbx");
    RecoveryCopy running;  // a second window beside it
    ASSERT_TRUE(running.open(state(), error));
    EXPECT_EQ(running.path(), state() + "/recovery-2.vbx");
    EXPECT_EQ(running.leftBehind(), (std::vector<std::string>{leftPath}));

    cellAt(0, 0, 0).note = 9;
    next.update(0, true, 5);
    running.update(0, true, 5);
    EXPECT_EQ(readBytes(leftPath), left) << "another session overwrote the copy left behind";

    ASSERT_TRUE(running.takeOver(leftPath));
    EXPECT_FALSE(next.takeOver(leftPath)) << "two sessions took over one copy";
    EXPECT_EQ(running.path(), leftPath);
    running.update(60, true, 6);
    EXPECT_EQ(readBytes(leftPath), songBytes());
}

// However many sessions left work behind, the next one still keeps a copy,
// in a slot of its own past theirs, and lists every copy left, lost from no
// slot number on.
TEST_F(RecoveryTest, ASessionKeepsACopyHoweverManyWereLeftBehind) {
    std::string error;
    std::vector<std::string> crashedPaths;
    for (int i = 0; i < 20; ++i) {
        RecoveryCopy crashed;  // ends without finish, as under kill -9
        ASSERT_TRUE(crashed.open(state(), error)) << "session " << i << ": " << error;
        cellAt(0, 0, 0).note = static_cast<uint8_t>(1 + i % 12);
        crashed.update(0, true, 2);
        ASSERT_TRUE(exists(crashed.path()));
        crashedPaths.push_back(crashed.path());
    }
    EXPECT_EQ(crashedPaths.back(), state() + "/recovery-19.vbx");
    testing::writeBytes(state() + "/recovery-40.vbx", songBytes());  // out of the run of slots
    testing::writeBytes(state() + "/recovery-07.vbx", songBytes());  // no copy's name
    crashedPaths.push_back(state() + "/recovery-40.vbx");

    RecoveryCopy running;  // holds its slot while the next one starts
    ASSERT_TRUE(running.open(state(), error)) << error;
    EXPECT_EQ(running.path(), state() + "/recovery-20.vbx");
    RecoveryCopy next;
    ASSERT_TRUE(next.open(state(), error)) << error;
    EXPECT_EQ(next.path(), state() + "/recovery-21.vbx");
    std::vector<std::string> listed = next.leftBehind();
    std::sort(listed.begin(), listed.end());
    std::sort(crashedPaths.begin(), crashedPaths.end());
    EXPECT_EQ(listed, crashedPaths) << "the running session's slot is not left behind";

    const testing::Bytes left = readBytes(state() + "/recovery-40.vbx");
    cellAt(0, 0, 0).note = 12;
    next.update(0, true, 3);
    EXPECT_EQ(readBytes(next.path()), songBytes());
    EXPECT_EQ(readBytes(state() + "/recovery-40.vbx"), left);
    ASSERT_TRUE(next.takeOver(state() + "/recovery-40.vbx")) << "a slot past the run";
    EXPECT_FALSE(next.takeOver(state() + "/recovery-07.vbx"));
}

TEST_F(RecoveryTest, TheDirectoryFollowsXdgStateHomeThenHome) {
    const char* oldState = std::getenv("XDG_STATE_HOME");
    const char* oldHome = std::getenv("HOME");
    const std::string savedState = oldState ? oldState : "", savedHome = oldHome ? oldHome : "";
    ::setenv("XDG_STATE_HOME", "/s", 1);
    ::setenv("HOME", "/h", 1);
    EXPECT_EQ(recoveryDirectory(), "/s/vorbix");
    ::setenv("XDG_STATE_HOME", "relative", 1);  // not absolute: ignored
    EXPECT_EQ(recoveryDirectory(), "/h/.local/state/vorbix");
    ::unsetenv("XDG_STATE_HOME");
    EXPECT_EQ(recoveryDirectory(), "/h/.local/state/vorbix");
    ::unsetenv("HOME");
    EXPECT_EQ(recoveryDirectory(), "");
    RecoveryCopy copy;
    std::string error;
    EXPECT_FALSE(copy.open("", error));
    EXPECT_FALSE(error.empty());
    oldState ? ::setenv("XDG_STATE_HOME", savedState.c_str(), 1) : ::unsetenv("XDG_STATE_HOME");
    oldHome ? ::setenv("HOME", savedHome.c_str(), 1) : ::unsetenv("HOME");
}

// The whole program: the copy follows the keys in virtual time, a save
// removes it, the exit keeps or removes it, and a session starts from it.
class RecoveryProgramTest : public RecoveryTest {
protected:
    void run(HeadlessPlatform& platform, const ProgramOptions& options) {
        gPlatform = &platform;
        resetPreviewState();
        try {
            runProgram(options);
        } catch (const ScriptEnded&) {
        }
        gPlatform = nullptr;
    }
};

TEST_F(RecoveryProgramTest, TheCopyFollowsTheSessionAndASessionStartsFromIt) {
    testing::InDirectory here(dir.path());
    std::string error;
    std::string copyPath;
    {
        RecoveryCopy copy;
        ASSERT_TRUE(copy.open(state(), error));
        copyPath = copy.path();
        HeadlessPlatform platform;
        platform.queue(parseScript("key Z\nwait 5\nkey X\nwait 100\nkey 1\nkey Y\n"));
        run(platform, {&copy, "", ""});
        ASSERT_TRUE(exists(copyPath)) << "leaving with unsaved changes removed the copy";
        EXPECT_EQ(copy.writes(), 2) << "Z at once, X a second later";
        EXPECT_EQ(readBytes(copyPath), songBytes());
    }
    {
        // A session that starts without recovering says so in the window too.
        RecoveryCopy copy;
        ASSERT_TRUE(copy.open(state(), error));
        ASSERT_TRUE(resetProgramState());
        HeadlessPlatform platform;
        platform.queue(parseScript("wait 1\n"));
        run(platform, {&copy, "", ""});
        EXPECT_EQ(gFilesPanel.message, RecoveryLeftMessage);
        EXPECT_LE(std::string(RecoveryLeftMessage).size(), 23u);
        EXPECT_NE(platform.screenText().find(RecoveryLeftMessage), std::string::npos);
    }
    {
        RecoveryCopy copy;
        ASSERT_TRUE(copy.open(state(), error));
        ASSERT_EQ(copy.leftBehind(), (std::vector<std::string>{copyPath}));
        ASSERT_TRUE(copy.takeOver(copyPath));
        ASSERT_TRUE(resetProgramState());
        HeadlessPlatform platform;
        platform.queue(parseScript("key Z lctrl\nkey Down\n"));
        run(platform, {&copy, copyPath, ""});
        EXPECT_EQ(cellAt(0, 1, 0).note, 2) << "the recovered song is not in the editor";
        EXPECT_EQ(gEdit.history.undoSteps(), 0u) << "the recovered song could be undone away";
        EXPECT_EQ(platform.title(), "Vorbix - (no file name) * - pattern");
        EXPECT_FALSE(exists(copyPath + ".name"));
        ASSERT_TRUE(exists(copyPath));
    }
    {
        RecoveryCopy copy;
        ASSERT_TRUE(copy.open(state(), error));
        ASSERT_TRUE(copy.takeOver(copyPath));
        HeadlessPlatform platform;
        platform.queue(parseScript("key S lctrl\ntype saved.vbx\nwait 3\nkey 1\nkey Y\n"));
        run(platform, {&copy, copyPath, ""});
        EXPECT_FALSE(exists(copyPath)) << "a save and a clean exit kept the copy";
        EXPECT_EQ(readBytes("saved.vbx"), songBytes());
    }
}

TEST_F(RecoveryProgramTest, RecoveredWorkGoesOnUnderItsSongsName) {
    testing::InDirectory here(dir.path());
    const std::string song = std::filesystem::current_path().string() + "/named.vbx";
    std::string error, copyPath;
    {
        RecoveryCopy copy;
        ASSERT_TRUE(copy.open(state(), error));
        copyPath = copy.path();
        HeadlessPlatform platform;
        platform.queue(parseScript("key S lctrl\ntype named.vbx\nkey Z\nwait 3\n"));
        run(platform, {&copy, "", ""});  // the script ends: as good as a kill
    }
    RecoveryCopy copy;
    ASSERT_TRUE(copy.open(state(), error));
    ASSERT_EQ(copy.leftBehind(), (std::vector<std::string>{copyPath}));
    EXPECT_EQ(RecoveryCopy::songNameOf(copyPath), song);
    ASSERT_TRUE(copy.takeOver(copyPath));
    ASSERT_TRUE(resetProgramState());
    HeadlessPlatform platform;
    platform.queue(parseScript("wait 1\n"));
    run(platform, {&copy, copyPath, ""});
    EXPECT_EQ(platform.title(), "Vorbix - named.vbx * - pattern") << "named as a load names it";
    EXPECT_EQ(cellAt(0, 0, 0).note, 12);

    // The quick save offers that name: left Ctrl + S, Enter saves over it.
    ASSERT_TRUE(resetProgramState());
    HeadlessPlatform again;
    again.queue(parseScript("key S lctrl\nkey Enter\nwait 1\n"));
    run(again, {&copy, copyPath, ""});
    EXPECT_EQ(again.title(), "Vorbix - named.vbx - pattern");
    ASSERT_TRUE(loadSong(song.c_str()));
    EXPECT_EQ(cellAt(0, 0, 0).note, 12) << "the recovered work is in its song's file";
}

TEST_F(RecoveryProgramTest, ASongToStartFromIsTheSessionsStartAndSaved) {
    testing::InDirectory here(dir.path());
    cellAt(0, 4, 1) = {3, 2, 0, 1, 0, 0, 0};
    ASSERT_TRUE(saveSong("start.vbx"));
    const testing::Bytes file = readBytes("start.vbx");
    ASSERT_TRUE(resetProgramState());
    HeadlessPlatform platform;
    platform.queue(parseScript("key Z lctrl\nkey Down\n"));
    run(platform, {nullptr, "", "start.vbx"});
    EXPECT_EQ(songBytes(), file) << "undo went past the song the session started from";
    EXPECT_EQ(platform.title(), "Vorbix - start.vbx - pattern");
}

// Time passes while the program waits: a tick every poll and every key or
// character taken, as a second would go by while a page is read.
class WaitingPlatform : public HeadlessPlatform {
public:
    uint8_t pollKey() override {
        TickCounter.fetch_add(1);
        return HeadlessPlatform::pollKey();
    }
    TypedKey waitTypedKey() override {
        TickCounter.fetch_add(1);
        return HeadlessPlatform::waitTypedKey();
    }
    uint8_t waitKey() override {
        TickCounter.fetch_add(1);
        return HeadlessPlatform::waitKey();
    }
};

TEST_F(RecoveryProgramTest, EveryWaitKeepsTheCopyUpToDate) {
    testing::InDirectory here(dir.path());
    const std::string name(80, 'a');
    struct Case {
        const char* wait;
        std::string script;  // after two notes typed within a second
    };
    const Case cases[] = {
        {"a full page", "key H lctrl\nwait 200\n"},
        {"the exit prompt", "key Esc\nwait 200\n"},
        {"the load prompt", "key L lctrl\ntext " + name + "\n"},
        {"the save prompt", "key S lctrl\ntext " + name + "\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.wait);
        ASSERT_TRUE(resetProcessState());
        RecoveryCopy copy;
        std::string error;
        ASSERT_TRUE(copy.open(state(), error));
        WaitingPlatform platform;
        platform.queue(parseScript("key Z\nkey X\n" + c.script));
        run(platform, {&copy, "", ""});  // the script ends in the wait: as good as a kill
        EXPECT_NE(cellAt(0, 1, 0).note, 0) << "both notes typed";
        EXPECT_EQ(readBytes(copy.path()), songBytes()) << "the copy lacks the second note";
        std::filesystem::remove_all(state());
    }
}

// The signal comes at the third poll: after two notes typed within a second.
class SignallingPlatform : public HeadlessPlatform {
public:
    explicit SignallingPlatform(int signal) : signal_(signal) {}
    uint8_t pollKey() override {
        if (++polls_ == 3) {
            std::raise(signal_);
        }
        return HeadlessPlatform::pollKey();
    }

private:
    int signal_;
    int polls_ = 0;
};

TEST_F(RecoveryProgramTest, AnEndingSignalWritesTheCopyThenEnds) {
    testing::InDirectory here(dir.path());
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        SCOPED_TRACE(signal);
        std::string error, copyPath;
        {
            RecoveryCopy copy;
            ASSERT_TRUE(copy.open(state(), error));
            copyPath = copy.path();
        }
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            resetProcessState();
            catchEndingSignals();
            RecoveryCopy copy;
            copy.open(state(), error);
            SignallingPlatform platform(signal);
            platform.queue(parseScript("key Z\nkey X\nwait 3\n"));
            gPlatform = &platform;
            resetPreviewState();
            try {
                runProgram({&copy, "", ""});
            } catch (...) {
            }
            std::_Exit(0);  // the signal did not end the run
        }
        int status = 0;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFSIGNALED(status)) << "ended with status " << WEXITSTATUS(status);
        EXPECT_EQ(WTERMSIG(status), signal);
        ASSERT_TRUE(resetProgramState());
        ASSERT_TRUE(loadSong(copyPath.c_str()));
        EXPECT_NE(cellAt(0, 0, 0).note, 0);
        EXPECT_NE(cellAt(0, 1, 0).note, 0) << "the last note is not in the copy";
        std::filesystem::remove_all(state());
    }
}

TEST_F(RecoveryProgramTest, AFailedWriteIsSaidOnTheLineAndAgainWhenItChanges) {
    testing::InDirectory here(dir.path());
    std::string error;
    RecoveryCopy copy;
    ASSERT_TRUE(copy.open(state(), error));
    // A folder where the copy goes: no write can replace it, as on a full disk.
    std::filesystem::create_directory(copy.path());
    WaitingPlatform platform;
    platform.queue(parseScript("key Z\nwait 3\n"));
    run(platform, {&copy, "", ""});
    EXPECT_EQ(gFilesPanel.message.rfind("Apa! ", 0), 0u) << gFilesPanel.message;
    EXPECT_NE(platform.consoleOutput().find("cannot write the recovery copy " + copy.path()),
              std::string::npos);
    EXPECT_EQ(copy.problemChanges(), 1);
    std::filesystem::remove(copy.path());
    clearMessage();
    WaitingPlatform again;
    again.queue(parseScript("key X\nwait 100\n"));
    run(again, {&copy, "", ""});
    EXPECT_EQ(gFilesPanel.message, "recovery copy written");
    EXPECT_EQ(copy.problemChanges(), 2);
    EXPECT_EQ(readBytes(copy.path()), songBytes());
}

}  // namespace
}  // namespace vorbix
