// runnes: plays an iNES image on the Nestopia libretro core, in a window with
// real-time sound, or as fast as it runs into a WAV file.
//
//   runnes FILE.nes
//   runnes --wav OUT.wav --seconds S FILE.nes
//
// Environment: RUNNES_CORE names the core library to load instead of the
// Debian package's; RUNNES_STATS=1 prints what the run measured on standard
// error; RUNNES_TEST_EXIT (see window_mode.cpp) ends the window for tests.

#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "ines_image.h"
#include "modes.h"
#include "nescore/core.h"

namespace runnes {

namespace {

constexpr double MaxSeconds = 3600;

const char* const Usage =
    "usage: runnes FILE.nes\n"
    "       runnes --wav OUT.wav --seconds S FILE.nes\n";

struct Options {
    std::string image;
    std::string wavPath;
    double seconds = -1;
    bool wav = false;
};

int usageError(const std::string& message) {
    reportError(message);
    std::fputs(Usage, stderr);
    return 2;
}

// Parses the command line into `options`; a non-negative result is the exit
// status to end with at once.
int parseArguments(int argc, char** argv, Options& options) {
    bool optionsEnded = false;
    bool haveSeconds = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
        } else if (!optionsEnded && arg == "--wav") {
            if (i + 1 >= argc) {
                return usageError("--wav needs the name of the WAV file to write");
            }
            options.wav = true;
            options.wavPath = argv[++i];
            if (options.wavPath.empty()) {
                return usageError("--wav needs a file name");
            }
        } else if (!optionsEnded && arg == "--seconds") {
            if (i + 1 >= argc) {
                return usageError("--seconds needs a number of seconds");
            }
            const std::string text = argv[++i];
            char* end = nullptr;
            const double value = std::strtod(text.c_str(), &end);
            if (text.empty() || *end != '\0' || !std::isfinite(value) || value <= 0 ||
                value > MaxSeconds) {
                return usageError("--seconds wants a number above 0 and at most 3600, not \"" +
                                  text + "\"");
            }
            options.seconds = value;
            haveSeconds = true;
        } else if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            return usageError("unknown option " + arg);
        } else if (options.image.empty()) {
            options.image = arg;
        } else {
            return usageError("one image at a time, not also " + arg);
        }
    }
    if (options.image.empty()) {
        return usageError("no image to play");
    }
    if (options.wav != haveSeconds) {
        return usageError(options.wav ? "--wav needs --seconds as well"
                                      : "--seconds goes with --wav");
    }
    return -1;
}

int run(int argc, char** argv) {
    RunStats stats;
    stats.started = Clock::now();
    Options options;
    if (int status = parseArguments(argc, argv, options); status >= 0) {
        return status;
    }

    // The sound must never be written over the image it comes from.
    if (options.wav && vorbix::isSameFile(options.image, options.wavPath)) {
        reportError(options.wavPath + " is the image itself; name another WAV file");
        return 2;
    }
    std::string error;
    std::vector<uint8_t> image;
    if (!readInesImage(options.image, image, error)) {
        reportError(error);
        return 1;
    }
    Core core;
    if (!core.open(Core::defaultPath(), error)) {
        reportError(error);
        return 1;
    }
    const std::string diagnosis = headerDiagnosis(image);
    if (!core.loadImage(options.image, std::move(image), error)) {
        if (!diagnosis.empty()) {
            error = "the emulator core refused " + options.image + ": " + diagnosis;
        }
        reportError(error);
        return 1;
    }
    if (options.wav) {
        return renderWav(core, options.wavPath, options.seconds, stats);
    }
    return playInWindow(core, options.image, stats);
}

}  // namespace
}  // namespace runnes

int main(int argc, char** argv) {
    // A closed output is a failed write that is reported, never a silent end.
    std::signal(SIGPIPE, SIG_IGN);
    return runnes::run(argc, argv);
}
