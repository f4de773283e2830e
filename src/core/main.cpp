// The editor in its window.
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>

#include "commands/file_commands.h"
#include "core/command_line.h"
#include "core/program.h"
#include "edit/editor_state.h"
#include "edit/recovery.h"
#include "files/file_io.h"
#include "platform/platform.h"
#include "platform/window.h"
#include "song/song.h"
#include "song/song_codec.h"
#include "song/song_io.h"

namespace {

// The closing page stays this long in the window unless a key is pressed.
constexpr double ClosingPageSeconds = 3.0;

// The copies left behind that hold a song file, newest first; each damaged
// one is named on the terminal with what is wrong and left out (it stays in
// the folder, never overwritten).
std::vector<std::string> usableCopies(const std::vector<std::string>& copies) {
    std::vector<std::string> usable;
    for (const std::string& copy : copies) {
        std::vector<uint8_t> bytes;
        std::string why;
        if (vorbix::readWholeFile(copy, vorbix::SongFileLargestBytes, bytes, why)) {
            why = vorbix::checkSongFile(bytes.data(), bytes.size());
        }
        if (why.empty()) {
            usable.push_back(copy);
        } else {
            std::fprintf(stderr, "vorbix: the recovery copy %s is damaged (%s); skipped\n",
                         copy.c_str(), why.c_str());
        }
    }
    return usable;
}

}  // namespace

#if defined(__SANITIZE_ADDRESS__)
// The desktop bus library SDL loads keeps a buffer to the end; not ours to
// free, so sanitizer builds leave it out of the leak report. (The emulator
// core's leak from its first image load is left out where it is made.)
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
#endif

int main(int argc, char** argv) {
    // A standard output nobody reads must not end the editor and the song
    // in it: a write there fails and the editor goes on.
    std::signal(SIGPIPE, SIG_IGN);
    const vorbix::CommandLine line = vorbix::parseCommandLine(argc, argv);
    switch (line.action) {
        case vorbix::CommandLine::Help:
            std::fputs(vorbix::usageText().c_str(), stdout);
            return 0;
        case vorbix::CommandLine::Version:
            std::fputs(vorbix::versionText().c_str(), stdout);
            return 0;
        case vorbix::CommandLine::Refused:
            std::fprintf(stderr, "vorbix: %s\n", line.problem.c_str());
            return 2;
        case vorbix::CommandLine::Edit:
            break;
    }
    const bool recover = line.recover;

    vorbix::RecoveryCopy recovery;
    vorbix::ProgramOptions options;
    std::string error;
    if (recovery.open(vorbix::recoveryDirectory(), error)) {
        options.recovery = &recovery;
    } else {
        std::fprintf(stderr, "vorbix: no recovery copy will be kept: %s\n", error.c_str());
        options.recoveryProblem = "no recovery copy: " + error;
    }
    // A damaged copy is named and skipped: the newest good one is offered,
    // the others listed.
    const std::vector<std::string> left = usableCopies(recovery.leftBehind());
    if (recover) {
        if (left.empty()) {
            std::fprintf(stderr, "vorbix: there is no recovery copy to open\n");
            return 1;
        }
        const std::string copy = left.front();
        // The copy is checked before the window opens; a damaged one stays.
        if (!vorbix::resetProgramState() || !vorbix::loadSong(copy.c_str())) {
            std::fprintf(stderr, "vorbix: the recovery copy %s is no song file\n", copy.c_str());
            return 1;
        }
        if (!recovery.takeOver(copy)) {
            std::fprintf(stderr, "vorbix: another vorbix has just opened %s\n", copy.c_str());
            return 1;
        }
        options.recoverFrom = copy;
    } else if (!line.songPath.empty()) {
        // A song that cannot be loaded is refused before a window opens.
        std::string reason = "out of memory";
        vorbix::FormatReport report;
        bool otherForm = false;
        if (!vorbix::resetProgramState() ||
            !vorbix::loadSongOfAnyForm(line.songPath.c_str(), reason, report, otherForm)) {
            std::fprintf(stderr, "vorbix: cannot load %s: %s\n", line.songPath.c_str(),
                         reason.c_str());
            return 1;
        }
        options.songPath = line.songPath;
    }
    if (!recover && !left.empty()) {
        const std::string song = vorbix::RecoveryCopy::songNameOf(left.front());
        const std::string of = song.empty() ? "" : " on " + song;
        std::fprintf(stderr,
                     "vorbix: unsaved work%s of an earlier session is in %s; "
                     "`vorbix --recover` opens it\n",
                     of.c_str(), left.front().c_str());
    }
    if (left.size() > 1) {
        std::string others;
        for (size_t i = 1; i < left.size(); ++i) {
            others += (i > 1 ? ", " : "") + left[i];
        }
        std::fprintf(stderr,
                     "vorbix: older recovery copies, each the newest in its turn once the one "
                     "before is recovered: %s\n",
                     others.c_str());
    }

    vorbix::catchEndingSignals();
    const std::unique_ptr<vorbix::Platform> window = vorbix::openWindowPlatform(error);
    if (window == nullptr) {
        std::fprintf(stderr, "vorbix: cannot open a window: %s\n", error.c_str());
        return 1;
    }
    vorbix::gPlatform = window.get();
    options.costWatch = vorbix::CostWatchMode::Background;
    const int status = vorbix::runProgram(options);
    if (status == 0) {
        vorbix::holdClosingPage(*window, ClosingPageSeconds);
    }
    // For the measurements in bench/: what the sound stream went through.
    if (const char* stats = std::getenv("VORBIX_SOUND_STATS"); stats != nullptr && *stats == '1') {
        std::fprintf(stderr, "vorbix: %s\n", vorbix::soundStreamReport(*window).c_str());
    }
    vorbix::gPlatform = nullptr;
    return status;
}
