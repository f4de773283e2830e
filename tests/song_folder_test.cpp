// The list of songs and folders the Files panel shows, the folder moves and
// the completion of a typed beginning.
#include "song/song_folder.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "fixtures/song_test_support.h"
#include "song/song_codec.h"

namespace vorbix {
namespace {

using testing::ScratchDir;

// Puts the entries into one line in their order, so that a single comparison covers names, kinds,
// sizes and sorting: a folder becomes "zeta/ ", a song "tune:779 ", each with a space after it.
std::string listing(const SongFolder& folder) {
    std::string text;
    for (const FolderEntry& entry : folder.entries) {
        text += entry.name + (entry.isFolder ? "/" : ":" + std::to_string(entry.size)) + " ";
    }
    return text;
}

// An entry counts as a song by its extension in any case, whatever its contents, or else by its
// first four bytes. Names starting with a dot are left out, except for the ".." that leads the
// list.
TEST(SongFolderTest, ListsFoldersFirstThenSongsByNameAnyCase) {
    ScratchDir dir;
    // All zeros, so only the extension can get this file listed.
    testing::writeBytes(dir.file("beta.vbx"), testing::Bytes(779));
    testing::writeBytes(dir.file("Alpha.VBX"), testing::Bytes(9));
    testing::writeBytes(dir.file("gamma.Vbx"), testing::Bytes(24868));
    testing::writeBytes(dir.file("notes.txt"), testing::Bytes(3));  // not a song
    testing::Bytes song(779);
    std::copy_n("VBX\x10", 4, song.begin());
    testing::writeBytes(dir.file("tune"), song);  // a song saved under a name of its own
    testing::writeBytes(dir.file("tune.bak"), testing::Bytes(779));  // no song's first bytes
    // resize keeps the magic at the front, so from here on only the length differs.
    song.resize(40000);
    testing::writeBytes(dir.file("second"), song);  // as long as only the second form can be
    song.resize(SongFileLargestBytes + 1);
    testing::writeBytes(dir.file("large"), song);                     // too large to be one
    testing::writeBytes(dir.file(".hidden.vbx"), testing::Bytes(3));  // hidden
    testing::writeBytes(dir.file(".vbx"), testing::Bytes(3));         // no name
    ASSERT_EQ(::mkdir(dir.file("zeta").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("Songs").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("folder.vbx").c_str(), 0755), 0);  // a folder all the same
    ASSERT_EQ(::mkdir(dir.file(".git").c_str(), 0755), 0);
    // A link is shown under its own name with the kind and size of its target: this one as a song
    // of 779 bytes, the next as a folder. The third has no target and is left out.
    ASSERT_EQ(::symlink("beta.vbx", dir.file("link.vbx").c_str()), 0);
    ASSERT_EQ(::symlink("zeta", dir.file("to-zeta").c_str()), 0);
    ASSERT_EQ(::symlink("missing.vbx", dir.file("dangling.vbx").c_str()), 0);

    SongFolder folder;
    folder.path = dir.path();
    readSongFolder(folder);
    EXPECT_EQ(folder.error, "");
    // Plain byte order would put "Songs" before "folder.vbx", as capitals come first there; the
    // expected order ignores case.
    EXPECT_EQ(listing(folder),
              "../ folder.vbx/ Songs/ to-zeta/ zeta/ Alpha.VBX:9 beta.vbx:779 gamma.Vbx:24868 "
              "link.vbx:779 second:40000 tune:779 ");
}

// When the path is missing, readSongFolder climbs to the nearest folder that exists, changes
// `path` to it and keeps the path asked for in `gone`.
TEST(SongFolderTest, AFolderThatIsGoneGivesTheNearestOneAbove) {
    testing::ScratchDir dir;
    std::filesystem::create_directories(dir.path() + "/a/b");
    testing::writeBytes(dir.path() + "/a/tune.vbx", testing::Bytes(779, 0));
    SongFolder folder;
    folder.path = dir.path() + "/a/b";
    readSongFolder(folder);
    EXPECT_EQ(folder.gone, "");
    std::filesystem::remove_all(dir.path() + "/a/b");
    // The folder itself, a ".." that cannot be followed because "b" is missing, and a path with
    // several missing levels. All three end at "/a".
    for (const std::string asked : {"/a/b", "/a/b/..", "/a/b/c/d"}) {
        SCOPED_TRACE(asked);
        // Has to be set on each pass, because the read before has replaced it with the folder it
        // found.
        folder.path = dir.path() + asked;
        readSongFolder(folder);
        EXPECT_EQ(folder.gone, dir.path() + asked);
        EXPECT_EQ(folder.path, dir.path() + "/a");
        EXPECT_EQ(listing(folder), "../ tune.vbx:779 ");
        EXPECT_EQ(folder.error, "");
    }
    folder.path = "/";
    readSongFolder(folder);
    // Stops the test before the first entry of an empty list is touched.
    ASSERT_FALSE(folder.entries.empty());
    EXPECT_NE(folder.entries[0].name, "..") << "nothing above the root";
}

TEST(SongFolderTest, AListingIsKeptUntilTheFolderChanges) {
    testing::ScratchDir dir;
    testing::writeBytes(dir.path() + "/one.vbx", testing::Bytes(779, 0));
    // A time that can be set again exactly. Creating a file moves the folder's modification time,
    // so it is set after the file is written.
    const auto minuteAgo = std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1);
    std::filesystem::last_write_time(dir.path(), minuteAgo);
    SongFolder folder;
    folder.path = dir.path();
    readSongFolder(folder);
    EXPECT_EQ(listing(folder), "../ one.vbx:779 ");
    // A name added behind the folder's back (its time set back as it was):
    // the listing read before is kept.
    testing::writeBytes(dir.path() + "/two.vbx", testing::Bytes(779, 0));
    // Undoes the change of time made by adding "two.vbx". The folder then looks untouched, and the
    // kept listing is what shows that it was not read again.
    std::filesystem::last_write_time(dir.path(), minuteAgo);
    readSongFolder(folder);
    EXPECT_EQ(listing(folder), "../ one.vbx:779 ");
    // The folder changed: read again.
    std::filesystem::last_write_time(dir.path(), minuteAgo + std::chrono::seconds(1));
    // No file was added since the last read; the new time alone makes "two.vbx" appear.
    readSongFolder(folder);
    EXPECT_EQ(listing(folder), "../ one.vbx:779 two.vbx:779 ");
}

TEST(SongFolderTest, AnUnreadableFolderSaysWhyInTwelveColumns) {
    if (::geteuid() == 0) {
        GTEST_SKIP() << "permissions do not hold for root";
    }
    testing::ScratchDir dir;
    const std::string sub = dir.path() + "/sub";
    std::filesystem::create_directory(sub);
    // Written while the folder still has its usual rights, as the modes below would prevent it.
    testing::writeBytes(sub + "/tune.vbx", testing::Bytes(779, 0));
    struct Case {
        mode_t mode;
        const char* error;
    };
    // Mode 0400 lets the names be read but not the entries behind them, while 0000 refuses even
    // the names. The rights are given back after the loop so that the folder can be emptied.
    for (const Case c : {Case{0400, "cannot open"}, Case{0000, "not readable"}}) {
        ::chmod(sub.c_str(), c.mode);
        // A new object for each mode, so neither an error nor a listing carries over.
        SongFolder folder;
        folder.path = sub;
        readSongFolder(folder);
        EXPECT_EQ(folder.error, c.error);
        // "not readable" is exactly 12 characters, so there is no room for a longer text.
        EXPECT_LE(folder.error.size(), 12u);
        // rfind with position 0 can match only at the very start, which makes this a test for the
        // beginning of the line.
        EXPECT_EQ(folder.errorLine.rfind("Apa! no permission", 0), 0u) << folder.errorLine;
    }
    ::chmod(sub.c_str(), 0700);
}

TEST(SongFolderTest, FolderMovesAndPaths) {
    struct Case {
        const char* path;
        const char* name;
        const char* result;
    };
    // ".." takes off the last name where there is one ("sub/deeper" gives "sub") and is added
    // where there is none (".." gives "../.."). It stays at "/", an absolute name replaces the
    // path, and a leading "./" or a slash at the end is not kept.
    const Case cases[] = {
        {".", "sub", "sub"},         {".", "sub/", "sub"},    {"sub", "deeper", "sub/deeper"},
        {"sub/deeper", "..", "sub"}, {"sub", "..", "."},      {".", "..", ".."},
        {"..", "..", "../.."},       {"/", "..", "/"},        {"/home", "..", "/"},
        {"/home", "me", "/home/me"}, {"sub", "/abs", "/abs"}, {"sub", ".", "sub"},
        {"/", "tmp", "/tmp"},        {"../x", "..", ".."},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(enterFolder(c.path, c.name), c.result) << c.path << " + " << c.name;
    }
    SongFolder folder;
    // A new SongFolder adds no prefix, so the name comes back bare.
    EXPECT_EQ(pathInFolder(folder, "a.vbx"), "a.vbx");
    folder.path = "sub";
    EXPECT_EQ(pathInFolder(folder, "a.vbx"), "sub/a.vbx");
    EXPECT_EQ(pathInFolder(folder, "/tmp/a.vbx"), "/tmp/a.vbx");
    folder.path = "/";
    // The root already ends in a slash, and a second one must not appear.
    EXPECT_EQ(pathInFolder(folder, "a.vbx"), "/a.vbx");
}

TEST(SongFolderTest, UpAndBackDownIntoTheSameFolderGivesItsOwnPath) {
    ScratchDir dir;
    ASSERT_EQ(::mkdir(dir.file("a").c_str(), 0755), 0);
    ASSERT_EQ(::mkdir(dir.file("b").c_str(), 0755), 0);
    ASSERT_EQ(::symlink("b", dir.file("a/to-b").c_str()), 0);
    struct Case {
        std::string path;
        const char* name;
        std::string result;
    };
    // Entering "a" from "a/.." is shortened to "a" because both are the same folder. With "b", or
    // with a missing folder in the path, there is no such match and the name is simply added.
    const Case cases[] = {
        {dir.file("a/.."), "a", dir.file("a")},
        {dir.file("a/../"), "a/", dir.file("a")},
        {dir.file("a/.."), "b", dir.file("a/../b")},            // another folder
        {dir.file("a/to-b/.."), "a", dir.file("a/to-b/../a")},  // the link's parent is dir
        {dir.file("a/missing/.."), "a", dir.file("a/missing/../a")},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(enterFolder(c.path, c.name), c.result) << c.path << " + " << c.name;
    }
    // From inside "a", "../a" is the working directory itself and becomes ".", while "../b" has no
    // shorter form.
    testing::InDirectory inA(dir.file("a"));
    EXPECT_EQ(enterFolder("..", "a"), ".");
    EXPECT_EQ(enterFolder("..", "b"), "../b");
    // Goes up to "..", then to "../..", then down by the scratch folder's own name, which is the
    // part of its path after the last slash. That is the parent of "a" again, so ".." is expected
    // and not "../../" with the name.
    EXPECT_EQ(enterFolder(enterFolder(enterFolder(".", ".."), ".."),
                          dir.path().substr(dir.path().rfind('/') + 1)),
              "..");
}

TEST(SongFolderTest, CompletionToTheLongestCommonBeginning) {
    SongFolder folder;
    // Filled in by hand: completeName works on the entries given and needs no folder on disk. The
    // fields are name, whether it is a folder, and size.
    folder.entries = {{"..", true, 0},
                      {"drums", true, 0},
                      {"melody-one.vbx", false, 1},
                      {"melody-two.vbx", false, 1},
                      {"menu.vbx", false, 1},
                      {"solo.vbx", false, 1}};
    struct Case {
        const char* typed;
        const char* completed;
    };
    // "m" fits three names that share only "me", while "mel" rules out "menu.vbx" and reaches
    // "melody-". Case matters here, although the listing is sorted without regard to it.
    const Case cases[] = {
        {"s", "solo.vbx"},   // one match: the whole name
        {"mel", "melody-"},  // several: what they share
        {"m", "me"},         //
        {"melody-t", "melody-two.vbx"},
        {"x", "x"},                // none: unchanged
        {"d", "drums/"},           // a folder ends in '/'
        {"", ""},                  // everything shares nothing
        {"solo.vbx", "solo.vbx"},  // already whole
        {"S", "S"},                // names are told apart by case
        {".", "../"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(completeName(folder, c.typed), c.completed) << "typed '" << c.typed << "'";
    }
}

}  // namespace
}  // namespace vorbix
