#include "song/rom_image.h"

#include <gtest/gtest.h>

#include "commands/play_command.h"
#include "fixtures/song_test_support.h"

namespace vorbix {
namespace {

using testing::Bytes;
using testing::readBytes;
using testing::ScratchDir;
using testing::writeBytes;

// A player of `size` bytes that no two offsets share a pattern in.
Bytes knownPlayer(size_t size) {
    Bytes bytes(size);
    for (size_t i = 0; i < size; ++i) {
        bytes[i] = static_cast<uint8_t>(i * 37 + 11 + (i >> 8));
    }
    return bytes;
}

// The image as the layout table describes it, built apart from the builder.
Bytes expectedImage(const Bytes& player, const Bytes& song) {
    Bytes image = {0x4E, 0x45, 0x53, 0x1A, 0x02, 0x01, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    image.insert(image.end(), player.begin(), player.end());
    image.insert(image.end(), song.begin(), song.end());
    image.resize(32778, 0);
    for (uint8_t b : {0x15, 0x80, 0x00, 0x80, 0x00, 0x80}) {
        image.push_back(b);
    }
    image.resize(image.size() + 8192, 0);
    return image;
}

std::string fixture(const char* name) { return std::string(VORBIX_TEST_FIXTURES) + "/" + name; }

TEST(RomImage, LaysOutHeaderPlayerSongVectorsAndChr) {
    struct Case {
        const char* song;
        size_t playerSize;
    };
    // 7894 bytes of player beside the largest song file fill the PRG exactly.
    const Case cases[] = {
        {"startup.vbx", 300}, {"demo.vbx", 2900}, {"largest.vbx", 7894}, {"one_note.vbx", 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.song) + " with a player of " + std::to_string(c.playerSize));
        ScratchDir dir;
        const Bytes player = knownPlayer(c.playerSize);
        writeBytes(dir.file("player.prg"), player);
        const Bytes song = readBytes(fixture(c.song));
        RomImageReport report;
        ASSERT_TRUE(buildRomImage(fixture(c.song).c_str(), dir.file("out.nes").c_str(), report,
                                  dir.file("player.prg").c_str()))
            << report.message;
        EXPECT_EQ(report.songFileSize, static_cast<long>(song.size()));
        EXPECT_EQ(report.playerFileSize, static_cast<long>(c.playerSize));
        EXPECT_EQ(report.message, "");
        EXPECT_EQ(report.error, RomImageError::None);
        const Bytes image = readBytes(dir.file("out.nes"));
        ASSERT_EQ(image.size(), 40976u);
        EXPECT_TRUE(image == expectedImage(player, song)) << "image bytes differ from the layout";
        EXPECT_EQ(Bytes(image.begin() + 32778, image.begin() + 32784),
                  (Bytes{0x15, 0x80, 0x00, 0x80, 0x00, 0x80}));
        EXPECT_EQ(image[16 + c.playerSize], 'V') << "the song starts right behind the player";
    }
}

TEST(RomImage, RefusesWhatCannotBeBuiltAndWritesNoImage) {
    struct Case {
        const char* name;
        size_t playerSize;  // 0: no player file at all
        const char* song;   // fixture name, or null for a missing song file
        size_t extraSongBytes;
        const char* imageName;
        std::string message;  // expected message, or its start followed by '*'
        RomImageError error;
    };
    using E = RomImageError;
    const std::vector<Case> cases = {
        {"missing song file", 100, nullptr, 0, "out.nes", "Cannot read *", E::SongUnreadable},
        {"missing player", 0, "startup.vbx", 0, "out.nes", "apsvett!!!", E::PlayerMissing},
        {"player above 16384 bytes", 16385, "startup.vbx", 0, "out.nes", "*too large*",
         E::PlayerTooLarge},
        {"song file above any song's size", 100, "largest.vbx", 65907 - 24868 + 1, "out.nes",
         "*too large*", E::SongTooLarge},
        {"song file above 32768 bytes: by how much", 100, "largest.vbx", 32768 - 24868 + 1,
         "out.nes",
         "107 bytes too big for the cartridge: player 100 + song 32769 bytes, room 32762\n",
         E::DoesNotFit},
        {"player and song one byte over", 7895, "largest.vbx", 0, "out.nes",
         "1 byte too big for the cartridge*", E::DoesNotFit},
        {"image in a missing folder", 100, "startup.vbx", 0, "no/out.nes", "Cannot write *",
         E::ImageUnwritable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScratchDir dir;
        if (c.playerSize > 0) {
            writeBytes(dir.file("player.prg"), knownPlayer(c.playerSize));
        }
        std::string songPath = dir.file("missing.vbx");
        if (c.song != nullptr) {
            Bytes song = readBytes(fixture(c.song));
            song.resize(song.size() + c.extraSongBytes, 0);
            songPath = dir.file("song.vbx");
            writeBytes(songPath, song);
        }
        // An image from an earlier build must survive a build that fails early.
        writeBytes(dir.file("out.nes"), {1, 2, 3});
        RomImageReport report;
        EXPECT_FALSE(buildRomImage(songPath.c_str(), dir.file(c.imageName).c_str(), report,
                                   dir.file("player.prg").c_str()));
        const std::string& m = c.message;
        if (m.front() == '*') {
            EXPECT_NE(report.message.find(m.substr(1, m.size() - 2)), std::string::npos)
                << report.message;
        } else if (m.back() == '*') {
            EXPECT_EQ(report.message.rfind(m.substr(0, m.size() - 1), 0), 0u) << report.message;
        } else {
            EXPECT_EQ(report.message, m);
        }
        EXPECT_EQ(report.error, c.error);
        EXPECT_EQ(readBytes(dir.file("out.nes")), (Bytes{1, 2, 3}));
    }
}

TEST(RomImage, PlayerIsTakenFromTheCurrentFolderFirst) {
    ScratchDir dir;
    testing::InDirectory here(dir.path());
    const std::string elsewhere = findPlayerFile();
    EXPECT_NE(elsewhere, PlayerFileName) << "nothing in the current folder yet";
    if (!elsewhere.empty()) {
        EXPECT_EQ(elsewhere.front(), '/') << "a player found elsewhere is named by its full path";
    }

    std::filesystem::create_directory(PlayerFileName);
    EXPECT_EQ(findPlayerFile(), elsewhere) << "a folder of that name is no player";
    std::filesystem::remove(PlayerFileName);

    writeBytes(PlayerFileName, knownPlayer(40));
    EXPECT_EQ(findPlayerFile(), PlayerFileName);
    RomImageReport report;
    writeBytes("song.vbx", readBytes(fixture("startup.vbx")));
    ASSERT_TRUE(buildRomImage("song.vbx", "out.nes", report)) << report.message;
    EXPECT_EQ(report.playerFileSize, 40);
}

class PathTest : public ::testing::Test {
protected:
    void SetUp() override {
        if (const char* path = std::getenv("PATH")) {
            saved_ = path;
        }
        programDir_ = std::filesystem::canonical("/proc/self/exe").parent_path().string();
    }
    void TearDown() override {
        if (saved_) {
            ::setenv("PATH", saved_->c_str(), 1);
        } else {
            ::unsetenv("PATH");
        }
    }
    std::string path() const {
        const char* p = std::getenv("PATH");
        return p ? p : "(unset)";
    }

    std::optional<std::string> saved_;
    std::string programDir_;
};

TEST_F(PathTest, ProgramDirectoryGoesLastOnceOnly) {
    ::setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
    appendProgramDirectoryToPath();
    EXPECT_EQ(path(), "/usr/local/bin:/usr/bin:/bin:" + programDir_);
    appendProgramDirectoryToPath();
    EXPECT_EQ(path(), "/usr/local/bin:/usr/bin:/bin:" + programDir_) << "added twice";

    const std::string first = programDir_ + ":/usr/bin";
    ::setenv("PATH", first.c_str(), 1);
    appendProgramDirectoryToPath();
    EXPECT_EQ(path(), first) << "already on PATH: left where the user put it";

    ::unsetenv("PATH");
    appendProgramDirectoryToPath();
    const std::string now = path();
    EXPECT_NE(now.find("/bin:"), std::string::npos) << "the standard path comes first: " << now;
    EXPECT_EQ(now.substr(now.size() - programDir_.size()), programDir_);
}

}  // namespace
}  // namespace vorbix
