// The one way files are written: whole or not at all, in place for devices
// and pipes, through links, and nothing left behind by a kill.
#include "files/file_io.h"

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <cstring>
#include <random>
#include <set>
#include <thread>

#include "edges_support.h"

// The files fsync was asked to flush in this process, by inode: the
// program's own fsync goes through here to the system's.
std::set<ino_t>& syncedFiles() {
    static std::set<ino_t> inodes;
    return inodes;
}

extern "C" int fsync(int fd) {
    static const auto system = reinterpret_cast<int (*)(int)>(::dlsym(RTLD_NEXT, "fsync"));
    struct stat info;
    if (::fstat(fd, &info) == 0) {
        syncedFiles().insert(info.st_ino);
    }
    return system(fd);
}

namespace edges {
namespace {

namespace fs = std::filesystem;

int leftovers(const std::string& folder) {
    int count = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
        count += vorbix::isSafeWriteTemporary(entry.path().filename().string());
    }
    return count;
}

bool write(const std::string& path, const Bytes& bytes, std::string* why = nullptr) {
    std::string error;
    const bool ok = vorbix::writeWholeFile(path, bytes.data(), bytes.size(), error);
    if (why != nullptr) {
        *why = error;
    }
    return ok;
}

TEST(SafeWrite, ReplacesWholeKeepsTheModeAndLeavesNothing) {
    ScratchDir dir;
    const std::string path = dir.file("song.vbx");
    writeBytes(path, Bytes(5000, 1));
    ::chmod(path.c_str(), 0640);
    ASSERT_TRUE(write(path, Bytes(10, 2)));
    EXPECT_EQ(readBytes(path), Bytes(10, 2));
    struct stat info;
    ASSERT_EQ(::stat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 0777, 0640u);
    EXPECT_EQ(leftovers(dir.path()), 0);
}

// A rename that reaches the disk before the bytes it names leaves, after a
// power cut, a file of the right name and no content: the new file and then
// its folder are flushed before the commit returns.
TEST(SafeWrite, TheNewFileIsOnTheDiskBeforeItReplacesTheOld) {
    ScratchDir dir;
    const std::string path = dir.file("song.vbx");
    ASSERT_TRUE(write(path, Bytes(100, 1)));
    syncedFiles().clear();
    ASSERT_TRUE(write(path, Bytes(200, 2)));
    struct stat file, folder;
    ASSERT_EQ(::stat(path.c_str(), &file), 0);
    ASSERT_EQ(::stat(dir.path().c_str(), &folder), 0);
    EXPECT_EQ(syncedFiles().count(file.st_ino), 1u) << "the new file was renamed unflushed";
    EXPECT_EQ(syncedFiles().count(folder.st_ino), 1u) << "the rename was left unflushed";
}

TEST(SafeWrite, AFailedWriteLeavesTheOldFileWhole) {
    ScratchDir dir;
    const std::string path = dir.file("song.vbx");
    writeBytes(path, Bytes(100, 7));
    // In a child: a file size limit of 4 KiB, its signal ignored, is a full disk.
    const pid_t child = ::fork();
    if (child == 0) {
        ::signal(SIGXFSZ, SIG_IGN);
        const rlimit limit = {4096, 4096};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string why;
        const bool ok = write(path, Bytes(100000, 9), &why);
        ::_exit(!ok && why == std::strerror(EFBIG) ? 0 : 1);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the write did not fail";
    EXPECT_EQ(readBytes(path), Bytes(100, 7));
    EXPECT_EQ(leftovers(dir.path()), 0);
}

TEST(SafeWrite, PipesAndDevicesInPlace) {
    ScratchDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::string why;
    EXPECT_FALSE(write(fifo, Bytes(10, 1), &why)) << "a pipe without a reader";
    EXPECT_EQ(why, "a pipe that nobody reads");

    // A reader that takes nothing and goes: SIGPIPE is not ignored here, and
    // still the write only fails.
    const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    vorbix::SafeFileWriter writer;
    ASSERT_TRUE(writer.open(fifo, why)) << why;
    EXPECT_TRUE(writer.inPlace());
    ::close(reader);
    EXPECT_FALSE(writer.write(Bytes(70000, 1).data(), 70000, why));
    EXPECT_EQ(why, "the pipe's reader has gone");
    writer.abandon();
    EXPECT_TRUE(fs::is_fifo(fifo));

    if (fs::is_character_file("/dev/full")) {
        EXPECT_FALSE(write("/dev/full", Bytes(10, 1), &why));
        EXPECT_TRUE(fs::is_character_file("/dev/full"));
    }
    EXPECT_FALSE(write(dir.path(), Bytes(1, 1), &why)) << "a folder";
}

TEST(SafeWrite, OnlyUnheldTemporariesOfItsOwnPatternAreRemoved) {
    ScratchDir dir;
    const std::string stale = dir.file(".a.vbx.vorbix-save-Ab3xZ9");
    const std::string held = dir.file(".b.vbx.vorbix-save-Qq1234");
    const std::vector<std::string> others = {dir.file(".a.vbx.vorbix-save-short"),
                                             dir.file(".a.vbx.Ab3xZ9"), dir.file("a.vbx")};
    for (const std::string& name : others) {
        writeBytes(name, {1});
    }
    writeBytes(stale, {1});
    writeBytes(held, {1});
    const int holder = ::open(held.c_str(), O_RDONLY);
    ASSERT_EQ(::flock(holder, LOCK_EX), 0);  // a writer still at work

    ASSERT_TRUE(write(dir.file("c.vbx"), {3}));
    EXPECT_FALSE(fs::exists(stale)) << "a killed writer's temporary stays";
    EXPECT_TRUE(fs::exists(held)) << "a live writer's temporary was taken";
    for (const std::string& name : others) {
        EXPECT_TRUE(fs::exists(name)) << name;
    }
    ::close(holder);
}

TEST(SafeWrite, KilledWritersLeaveTheFileWholeAndNoTemporary) {
    ScratchDir dir;
    const std::string path = dir.file("song.vbx");
    const Bytes a(20000, 'a'), b(30000, 'b');
    writeBytes(path, a);
    std::mt19937 random(15);
    int namedAtKill = 0;
    constexpr int Kills = 30;
    for (int i = 0; i < Kills; ++i) {
        const pid_t child = ::fork();
        if (child == 0) {
            for (;;) {
                write(path, (i & 1) ? a : b);
            }
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 3000));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        const Bytes now = readBytes(path);
        ASSERT_TRUE(now == a || now == b) << "kill " << i << " left " << now.size() << " bytes";
        namedAtKill += leftovers(dir.path());
        // The next save in the folder takes what a kill between naming and
        // renaming left.
        ASSERT_TRUE(write(dir.file("other.vbx"), {1}));
        ASSERT_EQ(leftovers(dir.path()), 0) << "kill " << i;
    }
    RecordProperty("TemporariesSeenRightAfterAKill", namedAtKill);
}

}  // namespace
}  // namespace edges
