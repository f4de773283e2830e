// vbxtool: turns a song file into something to keep or share.
//
//   vbxtool nes SONG.vbx OUT.nes                 the cartridge image Enter plays
//   vbxtool nsf SONG.vbx OUT.nsf [--title T] [--artist A] [--copyright C]
//   vbxtool nsfe SONG.vbx OUT.nsfe [the same texts]   with the play time
//   vbxtool nsf2 SONG.vbx OUT.nsf [the same texts]    NSF with the play time
//   vbxtool wav SONG.vbx OUT.wav --seconds S     rendered by runnes --wav
//   vbxtool cost SONG.vbx [--budget N]           the player's cycles and the bytes
//   vbxtool text SONG.vbx OUT.txt                the NES trackers' text export
//   vbxtool import IN.txt OUT.vbx [--track N]    such a text read into a song
//
// The player is found as the editor finds it (current folder, beside this
// program, the install's data folder). Errors are one line on standard
// error and a non-zero exit status.
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "edit/editor_state.h"
#include "files/file_io.h"
#include "song/nsf_export.h"
#include "song/rom_image.h"
#include "song/song.h"
#include "song/song_codec.h"
#include "song/song_formats.h"
#include "song/song_io.h"
#include "song/text_import.h"
#include "vbxtool_cost.h"

namespace {

constexpr const char* Usage =
    "usage: vbxtool nes SONG.vbx OUT.nes\n"
    "       vbxtool nsf SONG.vbx OUT.nsf [--title T] [--artist A] [--copyright C]\n"
    "       vbxtool nsfe SONG.vbx OUT.nsfe [--title T] [--artist A] [--copyright C]\n"
    "       vbxtool nsf2 SONG.vbx OUT.nsf [--title T] [--artist A] [--copyright C]\n"
    "       vbxtool wav SONG.vbx OUT.wav --seconds S\n"
    "       vbxtool cost SONG.vbx [--budget N]\n"
    "       vbxtool text SONG.vbx OUT.txt\n"
    "       vbxtool import IN.txt OUT.vbx [--track N]\n";

constexpr double MaxSeconds = 3600;

int fail(const std::string& message) {
    std::fprintf(stderr, "vbxtool: %s\n", message.c_str());
    return 1;
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes, std::string& error) {
    std::string why;
    if (!vorbix::writeWholeFile(path, bytes.data(), bytes.size(), why)) {
        error = "cannot write " + path + ": " + why;
        return false;
    }
    return true;
}

// The song file's own magic and version; anything else would play as noise.
bool looksLikeSongFile(const std::vector<uint8_t>& song) {
    return song.size() >= size_t(vorbix::SongFileHeaderBytes) &&
           std::memcmp(song.data(), vorbix::SongFileMagic, sizeof vorbix::SongFileMagic) == 0 &&
           song[vorbix::SongHeaderVersionAt] == vorbix::SongFileVersion;
}

bool loadSong(const std::string& path, std::vector<uint8_t>& song, std::string& error) {
    std::string why;
    std::vector<uint8_t> file;
    if (!vorbix::readWholeFile(path, vorbix::SongFileLargestBytes, file, why)) {
        error = "cannot read " + path + ": " + why;
        return false;
    }
    if (file.size() > size_t(vorbix::SongFileLargestBytes) || !looksLikeSongFile(file)) {
        error = path + " is not a song file";
        return false;
    }
    // What the editor would refuse to load is not exported either.
    const std::string refused = vorbix::checkSongFile(file.data(), file.size());
    if (!refused.empty()) {
        error = path + " is a damaged song file (" + refused + "); the editor refuses it too";
        return false;
    }
    // The song as the editor takes it: a part of the extension it leaves out
    // is left out of the export too, and said.
    std::vector<std::string> skipped;
    if (!vorbix::resetProgramState()) {
        error = "no memory for the song";
        return false;
    }
    song = vorbix::songFileAsLoaded(file.data(), file.size(), skipped);
    for (const std::string& phrase : skipped) {
        std::fprintf(stderr, "vbxtool: %s: %s\n", path.c_str(), phrase.c_str());
    }
    return true;
}

// The player file's bytes; false with `error` set when there is none.
bool loadPlayer(std::vector<uint8_t>& player, std::string& error) {
    const std::string playerPath = vorbix::findPlayerFile();
    std::string why;
    if (playerPath.empty() ||
        !vorbix::readWholeFile(playerPath, vorbix::PlayerFileMaxBytes, player, why) ||
        player.size() > size_t(vorbix::PlayerFileMaxBytes)) {
        error = "the player " + std::string(vorbix::PlayerFileName) + " is missing";
        return false;
    }
    return true;
}

// The cartridge image of `song` beside the player; false with `error` set
// when there is no player or the song does not fit beside it.
bool imageOf(const std::vector<uint8_t>& song, std::vector<uint8_t>& image, std::string& error) {
    std::vector<uint8_t> player;
    if (!loadPlayer(player, error)) {
        return false;
    }
    error = vorbix::cartridgeRoomProblem(player.size(), song.size());
    if (!error.empty()) {
        return false;
    }
    image = vorbix::layOutRomImage(player.data(), player.size(), song.data(), song.size());
    return true;
}

int exportNes(const std::string& songPath, const std::string& outPath) {
    std::vector<uint8_t> song, image;
    std::string error;
    if (!loadSong(songPath, song, error) || !imageOf(song, image, error) ||
        !writeFile(outPath, image, error)) {
        return fail(error);
    }
    return 0;
}

// The NSF forms: "nsf", "nsfe" or "nsf2".
// The texts of the NSF forms: each given option, else the song's own text,
// else for the title the song file's name.
struct GivenTexts {
    vorbix::NsfTexts texts;
    bool title = false, artist = false, copyright = false;
};

int exportNsf(const std::string& form, const std::string& songPath, const std::string& outPath,
              const GivenTexts& given) {
    std::vector<uint8_t> song;
    std::string error;
    if (!loadSong(songPath, song, error)) {
        return fail(error);
    }
    vorbix::NsfTexts texts = given.texts;
    texts.title = given.title ? texts.title : vorbix::gSong.title;
    texts.artist = given.artist ? texts.artist : vorbix::gSong.author;
    texts.copyright = given.copyright ? texts.copyright : vorbix::gSong.copyright;
    const size_t limit = form == "nsf" ? vorbix::NsfTextMaxBytes : vorbix::NsfeTextMaxBytes;
    if (!given.title && texts.title.empty()) {
        texts.title = vorbix::titleFromFileName(songPath);
        if (!vorbix::nsfTextProblem("title", texts.title, limit).empty()) {
            return fail("the song file's name is too long for a title (at most " +
                        std::to_string(limit) + " bytes): give one with --title");
        }
    }
    std::vector<uint8_t> player;
    if (!loadPlayer(player, error)) {
        return fail(error);
    }
    const vorbix::SongPlayTime time = vorbix::songPlayTime(song.data(), song.size());
    std::vector<uint8_t> out;
    const bool built = form == "nsf"    ? vorbix::buildNsf(player, song, texts, out, error)
                       : form == "nsfe" ? vorbix::buildNsfe(player, song, texts, time, out, error)
                                        : vorbix::buildNsf2(player, song, texts, time, out, error);
    if (!built || !writeFile(outPath, out, error)) {
        return fail(error);
    }
    // The song's own texts may be longer than the NSF header's fields.
    const std::string cut =
        form == "nsfe"
            ? ""
            : vorbix::nsfHeaderCutLine(
                  texts, form == "nsf2" ? "the NSF2 metadata keeps them whole" : nullptr);
    if (!cut.empty()) {
        std::fprintf(stderr, "vbxtool: %s\n", cut.c_str());
    }
    return 0;
}

// The runnes beside this program, which is known to render WAV files; else
// whichever the PATH names.
std::string runnesProgram() {
    const std::string directory = vorbix::programDirectory();
    if (!directory.empty()) {
        const std::string beside = directory + "/runnes";
        if (::access(beside.c_str(), X_OK) == 0) {
            return beside;
        }
    }
    return "runnes";
}

// Runs the program without a shell, so that no file name is ever read as a
// command; its exit status, or -1 when it could not be started.
int run(const std::vector<std::string>& argv) {
    std::vector<char*> args;
    for (const std::string& arg : argv) {
        args.push_back(const_cast<char*>(arg.c_str()));
    }
    args.push_back(nullptr);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        return -1;
    }
    if (pid == 0) {
        ::execvp(args[0], args.data());
        std::fprintf(stderr, "vbxtool: cannot run %s: %s\n", args[0], std::strerror(errno));
        ::_exit(127);
    }
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0) {
        if (errno != EINTR) {
            return -1;
        }
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file with `image` in it and no name anywhere, open for runnes to read as
// /dev/fd/N (the descriptor goes to the programs this one starts): the
// memory file of memfd_create, else an O_TMPFILE in $TMPDIR (or /tmp), else
// a file there unlinked as soon as it is made. Either goes when the last descriptor closes, so a
// kill of vbxtool or of runnes leaves nothing behind. -1 with `error` set when neither can be had.
int unnamedImage(const std::vector<uint8_t>& image, std::string& error) {
    int fd = ::memfd_create("vbxtool-image", 0);
    const char* tmp = std::getenv("TMPDIR");
    const std::string folder = tmp != nullptr && tmp[0] == '/' ? tmp : "/tmp";
    if (fd < 0) {
        fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR, 0600);
    }
    if (fd < 0) {
        std::string path = folder + "/vbxtool-XXXXXX";
        fd = ::mkstemp(path.data());
        if (fd < 0) {
            error = std::strerror(errno);
            return -1;
        }
        ::unlink(path.c_str());
    }
    size_t done = 0;
    while (done < image.size()) {
        const ssize_t wrote = ::write(fd, image.data() + done, image.size() - done);
        if (wrote < 0 && errno == EINTR) {
            continue;
        }
        if (wrote <= 0) {
            error = std::strerror(wrote < 0 ? errno : ENOSPC);
            ::close(fd);
            return -1;
        }
        done += static_cast<size_t>(wrote);
    }
    if (::lseek(fd, 0, SEEK_SET) != 0) {
        error = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    return fd;
}

int exportWav(const std::string& songPath, const std::string& outPath, double seconds) {
    std::vector<uint8_t> song;
    std::string error;
    if (!loadSong(songPath, song, error)) {
        return fail(error);
    }
    std::vector<uint8_t> image;
    if (!imageOf(song, image, error)) {
        return fail(error);
    }
    const int imageFd = unnamedImage(image, error);
    if (imageFd < 0) {
        return fail("cannot hold the image for runnes: " + error);
    }
    const std::string imagePath = "/dev/fd/" + std::to_string(imageFd);
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%g", seconds);
    const int status =
        run({runnesProgram(), "--wav", outPath, "--seconds", secondsText, imagePath});
    ::close(imageFd);
    if (status != 0) {
        // runnes has said what went wrong on standard error.
        return fail("runnes could not render " + outPath);
    }
    return 0;
}

// The song file in the Song, as the editor would load it.
bool songIntoModel(const std::string& songPath, std::string& error) {
    std::vector<uint8_t> song;
    if (!loadSong(songPath, song, error)) {
        return false;
    }
    std::string reason;
    if (!vorbix::resetProgramState() || !vorbix::loadSong(songPath.c_str(), reason)) {
        error = "cannot load " + songPath + ": " + reason;
        return false;
    }
    return true;
}

void printReport(const std::vector<std::string>& lines) {
    for (const std::string& line : lines) {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

int exportText(const std::string& songPath, const std::string& outPath) {
    std::string error;
    if (!songIntoModel(songPath, error)) {
        return fail(error);
    }
    vorbix::FormatReport report;
    if (!vorbix::songFormatNamed("text")->save(outPath.c_str(), report, error)) {
        return fail("cannot write " + outPath + ": " + error);
    }
    // What the form cannot say, by kind; all of it is carried in the COMMENT.
    printReport(report.lines);
    return 0;
}

int importText(const std::string& textPath, const std::string& outPath, int track) {
    if (!vorbix::resetProgramState()) {
        return fail("no memory for the song");
    }
    if (!vorbix::isSongTextFile(textPath.c_str())) {
        return fail(textPath +
                    " is not a text export (its first line is not \"# FamiTracker "
                    "text export ...\")");
    }
    vorbix::TextReport report;
    std::string error;
    if (!vorbix::loadSongText(textPath.c_str(), track, report, error)) {
        return fail(textPath + ": " + error);
    }
    printReport(report.lines());
    std::string reason;
    if (!vorbix::saveSong(outPath.c_str(), reason)) {
        return fail("cannot write " + outPath + ": " + reason);
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    // A closed output is a failed write that is reported, never a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    if (argc >= 2 && std::string(argv[1]) == "cost") {
        return runCostCommand(argc, argv, loadSong);
    }
    if (argc < 4) {
        std::fputs(Usage, stderr);
        return 2;
    }
    const std::string command = argv[1];
    const std::string songPath = argv[2];
    const std::string outPath = argv[3];
    const bool nsfForm = command == "nsf" || command == "nsfe" || command == "nsf2";
    GivenTexts given;
    double seconds = -1;
    int track = 1;
    for (int i = 4; i < argc; ++i) {
        const std::string option = argv[i];
        if (option.rfind("--", 0) != 0) {
            std::fprintf(stderr, "vbxtool: %s: one argument too many; options start with --\n",
                         option.c_str());
            std::fputs(Usage, stderr);
            return 2;
        }
        if (i + 1 >= argc) {
            return fail(option + " needs a value");
        }
        const std::string value = argv[++i];
        if (nsfForm && option == "--title") {
            given.texts.title = value;
            given.title = true;
        } else if (nsfForm && option == "--artist") {
            given.texts.artist = value;
            given.artist = true;
        } else if (nsfForm && option == "--copyright") {
            given.texts.copyright = value;
            given.copyright = true;
        } else if (command == "import" && option == "--track") {
            char* end = nullptr;
            const long number = std::strtol(value.c_str(), &end, 10);
            if (end == value.c_str() || *end != '\0' || number < 1 || number > 256) {
                return fail("--track needs a track number from 1");
            }
            track = static_cast<int>(number);
        } else if (command == "wav" && option == "--seconds") {
            char* end = nullptr;
            seconds = std::strtod(value.c_str(), &end);
            if (end == value.c_str() || *end != '\0' || !std::isfinite(seconds) || seconds <= 0 ||
                seconds > MaxSeconds) {
                return fail("--seconds needs a number of seconds above 0, at most 3600");
            }
        } else {
            std::fputs(Usage, stderr);
            return 2;
        }
    }
    // A slip of the keyboard must not turn an input into the export.
    if (vorbix::isSameFile(songPath, outPath)) {
        return fail("OUT is the song file itself: " + outPath + "; name another output file");
    }
    if (const std::string player = vorbix::findPlayerFile();
        !player.empty() && vorbix::isSameFile(player, outPath)) {
        return fail("OUT is the player file " + player + "; name another output file");
    }
    if (command == "nes") {
        return exportNes(songPath, outPath);
    }
    if (command == "text") {
        return exportText(songPath, outPath);
    }
    if (command == "import") {
        return importText(songPath, outPath, track);
    }
    if (nsfForm) {
        // A text given on the command line is taken whole or refused: the
        // NSF's header holds 31 bytes of it, NSFe and NSF2 metadata 255.
        const size_t limit = command == "nsf" ? vorbix::NsfTextMaxBytes : vorbix::NsfeTextMaxBytes;
        for (const auto& [field, text] :
             {std::pair<const char*, const std::string&>{"title", given.texts.title},
              {"artist", given.texts.artist},
              {"copyright", given.texts.copyright}}) {
            if (const std::string problem = vorbix::nsfTextProblem(field, text, limit);
                !problem.empty()) {
                return fail(problem);
            }
        }
        return exportNsf(command, songPath, outPath, given);
    }
    if (command == "wav") {
        if (seconds < 0) {
            return fail("wav needs --seconds S");
        }
        return exportWav(songPath, outPath, seconds);
    }
    std::fputs(Usage, stderr);
    return 2;
}
