// vbxtool: the cartridge image, the NSF file and the WAV rendering of a song.
#include <dirent.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <ostream>
#include <sstream>
#include <thread>

#include "../support/start_program.h"
#include "edit/editor_state.h"
#include "player_fixture.h"
#include "song/rom_image.h"
#include "song/song.h"
#include "song/song_codec.h"

namespace playertest {
namespace {

SongBytes twoNotes() {
    SongBytes song;
    song.instruments = {packInstrument(InstrumentFields{})};
    song.set(0, 0, 0, {33, 1});
    song.set(0, 8, 1, {45, 1});
    return song;
}

struct Files {
    std::string dir = scratchDirectory();
    std::string song = dir + "/tune.vbx";
    std::string out;
};

Files withSong(const char* outName) {
    Files f;
    f.out = f.dir + "/" + outName;
    writeFile(f.song, twoNotes().bytes());
    return f;
}

int vbxtool(std::vector<std::string> args) {
    args.insert(args.begin(), vbxtoolProgram());
    return runProgram(args);
}

uint16_t word(const std::vector<uint8_t>& b, size_t at) { return uint16_t(b[at] | b[at + 1] << 8); }

TEST(Vbxtool, NesWritesTheImageEnterPlays) {
    const Files f = withSong("tune.nes");
    ASSERT_EQ(vbxtool({"nes", f.song, f.out}), 0);
    const std::vector<uint8_t> image = readFile(f.out);
    const std::vector<uint8_t> player = readFile(playerFile());
    const std::vector<uint8_t> song = twoNotes().bytes();
    ASSERT_EQ(image.size(), 40976u);
    EXPECT_EQ(std::vector<uint8_t>(image.begin(), image.begin() + 6),
              (std::vector<uint8_t>{0x4E, 0x45, 0x53, 0x1A, 0x02, 0x01}));
    EXPECT_TRUE(std::equal(player.begin(), player.end(), image.begin() + 16)) << "player at $8000";
    EXPECT_TRUE(std::equal(song.begin(), song.end(), image.begin() + 16 + player.size()))
        << "song right behind the player";
    EXPECT_EQ(word(image, 32778), 0x8015);
    EXPECT_EQ(word(image, 32780), 0x8000);
    EXPECT_EQ(word(image, 32782), 0x8000);
}

TEST(Vbxtool, NsfHeaderNamesTheEntryPoints) {
    const Files f = withSong("tune.nsf");
    ASSERT_EQ(vbxtool({"nsf", f.song, f.out, "--artist", "A. Musician"}), 0);
    const std::vector<uint8_t> nsf = readFile(f.out);
    const std::vector<uint8_t> player = readFile(playerFile());
    const std::vector<uint8_t> song = twoNotes().bytes();
    ASSERT_EQ(nsf.size(), 128 + player.size() + song.size());
    EXPECT_EQ(std::memcmp(nsf.data(), "NESM\x1A", 5), 0);
    EXPECT_EQ(nsf[5], 1) << "version";
    EXPECT_EQ(nsf[6], 1) << "songs";
    EXPECT_EQ(nsf[7], 1) << "starting song";
    EXPECT_EQ(word(nsf, 0x08), 0x8000) << "load";
    EXPECT_EQ(word(nsf, 0x0A), 0x8003) << "init";
    EXPECT_EQ(word(nsf, 0x0C), 0x8006) << "play";
    EXPECT_STREQ(reinterpret_cast<const char*>(&nsf[0x0E]), "tune") << "title from the file name";
    EXPECT_STREQ(reinterpret_cast<const char*>(&nsf[0x2E]), "A. Musician");
    EXPECT_STREQ(reinterpret_cast<const char*>(&nsf[0x4E]), "<?>") << "no copyright given";
    EXPECT_EQ(word(nsf, 0x6E), 16639) << "NTSC play speed";
    EXPECT_EQ(word(nsf, 0x78), 19997) << "PAL play speed";
    for (size_t at :
         {0x70, 0x71, 0x72, 0x73, 0x74, 0x75, 0x76, 0x77, 0x7A, 0x7B, 0x7C, 0x7D, 0x7E, 0x7F}) {
        EXPECT_EQ(nsf[at], 0) << "header byte " << at;
    }
    EXPECT_TRUE(std::equal(player.begin(), player.end(), nsf.begin() + 128));
    EXPECT_TRUE(std::equal(song.begin(), song.end(), nsf.begin() + 128 + player.size()));
}

TEST(Vbxtool, WavRendersTheSong) {
    const Files f = withSong("tune.wav");
    ASSERT_EQ(vbxtool({"wav", f.song, f.out, "--seconds", "1.5"}), 0);
    const Sound sound = readWav(f.out);
    EXPECT_NEAR(sound.seconds(), 1.5, 0.05);
    // Pulse 1 plays A4 from row 0; pulse 2 joins with A5 at row 8.
    EXPECT_NEAR(sound.frequency(0.1, 0.7) / pulseFrequency(pulsePeriod(33)), 1.0, 0.005);
    EXPECT_GT(sound.level(0.9, 1.4), 1.5 * sound.level(0.1, 0.7)) << "the second note joins";
}

// The names in `dir`, "." and ".." left out.
std::vector<std::string> namesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) {
                names.emplace_back(e->d_name);
            }
        }
        ::closedir(d);
    }
    return names;
}

// The arguments of process `pid`, empty when it is gone.
std::vector<std::string> argumentsOf(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/cmdline", std::ios::binary);
    std::vector<std::string> args;
    for (std::string arg; std::getline(in, arg, '\0');) {
        args.push_back(arg);
    }
    return args;
}

// The runnes that `parent` started once it runs as runnes with its
// arguments, -1 when none comes within five seconds.
pid_t runnesChildOf(pid_t parent) {
    for (int tries = 0; tries < 500; ++tries) {
        for (const std::string& name : namesIn("/proc")) {
            if (name.find_first_not_of("0123456789") != std::string::npos) {
                continue;
            }
            std::ifstream stat("/proc/" + name + "/stat");
            std::string line;
            std::getline(stat, line);
            const size_t close = line.rfind(')');
            if (close == std::string::npos) {
                continue;
            }
            std::istringstream rest(line.substr(close + 2));
            char state;
            long ppid = 0;
            rest >> state >> ppid;
            const pid_t pid = static_cast<pid_t>(std::stol(name));
            const std::vector<std::string> args = argumentsOf(pid);
            if (ppid == parent && args.size() == 6 && args[1] == "--wav") {
                return pid;
            }
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return -1;
}

// vbxtool with TMPDIR set to `tmp`, not waited for.
pid_t startVbxtool(const std::vector<std::string>& args, const std::string& tmp) {
    std::vector<std::string> all = args;
    all.insert(all.begin(), vbxtoolProgram());
    testsupport::ProgramSetup setup;
    setup.environment = {"TMPDIR=" + tmp};
    return testsupport::startProgram(all, setup);
}

// The image vbxtool gives runnes has no name anywhere: nothing is left in
// $TMPDIR (or /tmp) after a run, nor when vbxtool is killed with kill -9
// while runnes renders.
TEST(Vbxtool, WavLeavesNoImageBehindEvenWhenKilled) {
    const Files f = withSong("tune.wav");
    const std::string tmp = f.dir + "/tmp";
    ASSERT_EQ(::mkdir(tmp.c_str(), 0700), 0);

    const pid_t done = startVbxtool({"wav", f.song, f.out, "--seconds", "0.5"}, tmp);
    ASSERT_GT(done, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(done, &status, 0), done);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(namesIn(tmp), std::vector<std::string>{}) << "after a run";

    const pid_t killed =
        startVbxtool({"wav", f.song, f.dir + "/long.wav", "--seconds", "3600"}, tmp);
    ASSERT_GT(killed, 0);
    const pid_t runnes = runnesChildOf(killed);
    std::string image, target;
    if (runnes > 0) {
        image = argumentsOf(runnes).back();
        if (image.compare(0, 8, "/dev/fd/") == 0) {
            char link[4096];
            const ssize_t n =
                ::readlink(("/proc/" + std::to_string(runnes) + "/fd/" + image.substr(8)).c_str(),
                           link, sizeof link - 1);
            target = n > 0 ? std::string(link, static_cast<size_t>(n)) : "";
        } else {
            target = image;
        }
    }
    ::kill(killed, SIGKILL);
    ASSERT_EQ(::waitpid(killed, &status, 0), killed);
    if (runnes > 0) {
        ::kill(runnes, SIGKILL);  // orphaned by the kill; it would render for an hour
    }
    ASSERT_GT(runnes, 0) << "vbxtool started no runnes";
    const bool unnamed =
        target.compare(0, 7, "/memfd:") == 0 ||
        (target.size() > 10 && target.compare(target.size() - 10, 10, " (deleted)") == 0);
    EXPECT_TRUE(unnamed) << "runnes read the image " << image << " from the named file " << target;
    struct stat info;
    EXPECT_FALSE(!unnamed && ::stat(target.c_str(), &info) == 0)
        << target << " is left behind after the kill";
    EXPECT_EQ(namesIn(tmp), std::vector<std::string>{}) << "after a kill -9";
}

struct ErrorCase {
    const char* name;
    std::vector<std::string> args;  // SONG and OUT stand for the paths
    bool writeSong;
    std::vector<uint8_t> songBytes;
};

// Test names and failure messages show the case by its name.
void PrintTo(const ErrorCase& c, std::ostream* os) { *os << c.name; }

class VbxtoolErrors : public ::testing::TestWithParam<ErrorCase> {};

TEST_P(VbxtoolErrors, FailWithoutWritingTheOutput) {
    const ErrorCase& c = GetParam();
    Files f;
    f.out = f.dir + "/out.file";
    if (c.writeSong) {
        writeFile(f.song, c.songBytes.empty() ? twoNotes().bytes() : c.songBytes);
    }
    std::vector<std::string> args;
    for (const std::string& a : c.args) {
        args.push_back(a == "SONG" ? f.song : a == "OUT" ? f.out : a);
    }
    EXPECT_NE(vbxtool(args), 0) << c.name;
    EXPECT_TRUE(readFile(f.out).empty()) << c.name << ": nothing written";
}

TEST(Vbxtool, ALongFileNameNeedsATitleOfItsOwn) {
    Files f;
    f.song = f.dir + "/" + std::string(28, 'n') + ".vbx";  // 28 bytes of title: fits
    writeFile(f.song, twoNotes().bytes());
    ASSERT_EQ(vbxtool({"nsf", f.song, f.dir + "/fits.nsf"}), 0);
    EXPECT_STREQ(reinterpret_cast<const char*>(&readFile(f.dir + "/fits.nsf")[0x0E]),
                 std::string(28, 'n').c_str());

    // The NSF's header holds 31 bytes of it; NSFe and NSF2 keep 255.
    f.song = f.dir + "/" + std::string(32, 'n') + ".vbx";
    writeFile(f.song, twoNotes().bytes());
    const std::string nsf = f.dir + "/long.nsf";
    EXPECT_NE(vbxtool({"nsf", f.song, nsf}), 0);
    EXPECT_TRUE(readFile(nsf).empty()) << "nothing written";
    EXPECT_EQ(vbxtool({"nsf", f.song, nsf, "--title", "Short"}), 0);
    for (const char* form : {"nsfe", "nsf2"}) {
        EXPECT_EQ(vbxtool({form, f.song, f.dir + "/long." + form}), 0) << form;
    }
}

// vbxtool with its standard error in `err`; its exit status.
int vbxtoolSaying(const std::vector<std::string>& args, std::string& err, const std::string& dir) {
    std::string command = "'" + vbxtoolProgram() + "'";
    for (const std::string& a : args) {
        command += " '" + a + "'";
    }
    const std::string errFile = dir + "/err.txt";
    const int status = runProgram({"/bin/sh", "-c", command + " 2>'" + errFile + "'"});
    const std::vector<uint8_t> bytes = readFile(errFile);
    err.assign(bytes.begin(), bytes.end());
    return status;
}

std::string cString(const std::vector<uint8_t>& b, size_t at) {
    return reinterpret_cast<const char*>(&b[at]);
}

TEST(Vbxtool, NsfFormsTakeTheSongsTextsAndTheHeaderCutsThemBetweenCharacters) {
    ASSERT_TRUE(vorbix::resetProgramState());
    vorbix::cellAt(0, 0, 0) = {1, 3, 0, 1, 0, 0, 0};
    std::string title;
    for (int i = 0; i < 20; ++i) {
        title += "\xC3\xA9";  // 40 bytes: the header's 31 fall inside a character
    }
    vorbix::gSong.title = title;
    vorbix::gSong.author = "Ann";
    const Files f = withSong("unused");
    writeFile(f.song, vorbix::encodeSong());
    const std::string cutTitle = title.substr(0, 30);

    std::string err;
    ASSERT_EQ(vbxtoolSaying({"nsf", f.song, f.dir + "/t.nsf"}, err, f.dir), 0) << err;
    std::vector<uint8_t> nsf = readFile(f.dir + "/t.nsf");
    EXPECT_EQ(cString(nsf, 0x0E), cutTitle);
    EXPECT_EQ(cString(nsf, 0x2E), "Ann") << "the author is the NSF's artist";
    EXPECT_EQ(cString(nsf, 0x4E), "<?>");
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_NE(err.find("cuts the title (40 bytes)"), std::string::npos) << err;

    ASSERT_EQ(vbxtoolSaying({"nsf2", f.song, f.dir + "/t.nsf2"}, err, f.dir), 0) << err;
    nsf = readFile(f.dir + "/t.nsf2");
    EXPECT_EQ(cString(nsf, 0x0E), cutTitle);
    const std::string whole(nsf.begin(), nsf.end());
    EXPECT_NE(whole.find("auth" + title + '\0' + "Ann"), std::string::npos)
        << "the NSF2 metadata keeps the title whole";
    EXPECT_NE(err.find("metadata keeps them whole"), std::string::npos) << err;

    ASSERT_EQ(vbxtoolSaying({"nsfe", f.song, f.dir + "/t.nsfe"}, err, f.dir), 0) << err;
    const std::vector<uint8_t> nsfe = readFile(f.dir + "/t.nsfe");
    EXPECT_NE(std::string(nsfe.begin(), nsfe.end()).find("auth" + title + '\0'), std::string::npos);
    EXPECT_EQ(err, "") << "NSFe cuts nothing";

    // An option stands in for the song's text.
    ASSERT_EQ(vbxtoolSaying({"nsf", f.song, f.dir + "/o.nsf", "--title", "Given", "--artist", ""},
                            err, f.dir),
              0);
    nsf = readFile(f.dir + "/o.nsf");
    EXPECT_EQ(cString(nsf, 0x0E), "Given");
    EXPECT_EQ(cString(nsf, 0x2E), "<?>");
    EXPECT_EQ(err, "");
}

TEST(Vbxtool, ASongTooBigForTheCartridgeIsRefusedByHowManyBytes) {
    ASSERT_TRUE(vorbix::resetProgramState());
    for (int p = 0; p < vorbix::PatternCount; ++p) {
        vorbix::cellAt(p, 0, 0) = {vorbix::NoteCut, 0, 0, 0, 4, 3, 7};
    }
    for (int n = 0; n < 20; ++n) {
        vorbix::gSong.sequences[n][vorbix::SequencePitch].length = vorbix::SequenceMaxSteps;
    }
    const std::vector<uint8_t> song = vorbix::encodeSong();
    const Files f = withSong("out");
    writeFile(f.song, song);
    const size_t over = readFile(playerFile()).size() + song.size() - vorbix::PlayerAndSongMaxBytes;
    ASSERT_GT(song.size(), size_t(vorbix::SongFileMaxBytes)) << "a song above the first limit";
    for (std::vector<std::string> args : std::vector<std::vector<std::string>>{
             {"nes"}, {"nsf"}, {"nsfe"}, {"nsf2"}, {"wav", "--seconds", "1"}}) {
        args.insert(args.begin() + 1, {f.song, f.out});
        std::string err;
        EXPECT_EQ(vbxtoolSaying(args, err, f.dir), 1) << args[0];
        EXPECT_EQ(err.rfind("vbxtool: " + std::to_string(over) +
                                " bytes too big for the cartridge: player ",
                            0),
                  0u)
            << args[0] << ": " << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << args[0] << ": " << err;
        EXPECT_TRUE(readFile(f.out).empty()) << args[0] << ": something written";
    }
}

TEST(Vbxtool, RefusesToWriteOverTheSongItself) {
    const Files f = withSong("unused");
    const std::vector<uint8_t> song = readFile(f.song);
    for (const char* command : {"nes", "nsf", "nsfe", "nsf2"}) {
        EXPECT_NE(vbxtool({command, f.song, f.dir + "/./tune.vbx"}), 0) << command;
        EXPECT_EQ(readFile(f.song), song) << command << ": the song file was overwritten";
    }
    EXPECT_NE(vbxtool({"wav", f.song, f.song, "--seconds", "1"}), 0);
    EXPECT_EQ(readFile(f.song), song) << "wav: the song file was overwritten";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VbxtoolErrors,
    ::testing::Values(
        ErrorCase{"missingSong", {"nes", "SONG", "OUT"}, false, {}},
        ErrorCase{
            "notASongFile", {"nsf", "SONG", "OUT"}, true, {'R', 'I', 'F', 'F', 0, 0, 0, 0, 0}},
        ErrorCase{"wavWithoutSeconds", {"wav", "SONG", "OUT"}, true, {}},
        ErrorCase{"negativeSeconds", {"wav", "SONG", "OUT", "--seconds", "-2"}, true, {}},
        ErrorCase{"secondsNotANumber", {"wav", "SONG", "OUT", "--seconds", "3x"}, true, {}},
        ErrorCase{"unknownCommand", {"mp3", "SONG", "OUT"}, true, {}},
        ErrorCase{"optionOfAnotherCommand", {"nes", "SONG", "OUT", "--seconds", "2"}, true, {}},
        ErrorCase{
            "nsfTitleOf32Bytes", {"nsf", "SONG", "OUT", "--title", std::string(32, 't')}, true, {}},
        ErrorCase{"nsfeArtistOf256Bytes",
                  {"nsfe", "SONG", "OUT", "--artist", std::string(256, 'a')},
                  true,
                  {}},
        ErrorCase{"nsf2CopyrightOf256Bytes",
                  {"nsf2", "SONG", "OUT", "--copyright", std::string(256, 'c')},
                  true,
                  {}},
        ErrorCase{
            "nsfeOptionOfAnotherCommand", {"nsfe", "SONG", "OUT", "--seconds", "2"}, true, {}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace playertest
