// vorbix-replay SCRIPT [--screen FILE] [--attrs FILE] [--cursor FILE] [--tones FILE] [--png FILE]
//                      [--wav FILE] [--cost]
//
// Runs the editor from start-up to shutdown on the headless platform, fed
// from a key script, and writes what the display shows when the script has
// run out or the program has ended. Script lines (blank and # lines skipped):
//   key CODE [lshift rshift lctrl rctrl lalt ralt]   one key press (code or name)
//   wait N                                           N polls find no key
//   type TEXT                                        characters typed at a file-name prompt, then
//   Enter text TEXT                                        characters typed at a file-name prompt
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "core/program.h"
#include "platform/headless/headless.h"
#include "platform/sdl/screen_png.h"
#include "playback/playback.h"
#include "screen/console.h"

namespace {

int usage() {
    std::fprintf(stderr,
                 "usage: vorbix-replay SCRIPT [--screen FILE] [--attrs FILE] [--cursor FILE] "
                 "[--tones FILE] [--png FILE] [--wav FILE] [--cost]\n");
    return 2;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    out.close();
    if (!out) {
        std::fprintf(stderr, "vorbix-replay: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

void putLittleEndian(std::string& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) {
        out += static_cast<char>((value >> (8 * i)) & 0xFF);
    }
}

// The stream as a 16-bit PCM stereo WAV file at the stream's rate.
std::string wavFile(const std::vector<int16_t>& samples) {
    const uint32_t dataBytes = static_cast<uint32_t>(samples.size() * 2);
    std::string out = "RIFF";
    putLittleEndian(out, 36 + dataBytes, 4);
    out += "WAVEfmt ";
    putLittleEndian(out, 16, 4);
    putLittleEndian(out, 1, 2);  // PCM
    putLittleEndian(out, 2, 2);  // stereo
    putLittleEndian(out, vorbix::SoundStreamRate, 4);
    putLittleEndian(out, vorbix::SoundStreamRate * 4, 4);
    putLittleEndian(out, 4, 2);
    putLittleEndian(out, 16, 2);
    out += "data";
    putLittleEndian(out, dataBytes, 4);
    for (int16_t sample : samples) {
        putLittleEndian(out, static_cast<uint16_t>(sample), 2);
    }
    return out;
}

int countLines(const std::string& text) {
    int lines = 0;
    for (char c : text) {
        lines += c == '\n';
    }
    return lines + (!text.empty() && text.back() != '\n');
}

}  // namespace

int main(int argc, char** argv) {
    // A closed standard output is a failed write, never the end of the run.
    std::signal(SIGPIPE, SIG_IGN);
    std::string scriptPath, screenPath, attrsPath, cursorPath, tonesPath, pngPath, wavPath;
    vorbix::ProgramOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        std::string* target = nullptr;
        if (arg == "--cost") {
            // The cost measured after every change, at once, as the window
            // does on its own thread: the message of a row over the budget.
            options.costWatch = vorbix::CostWatchMode::Inline;
            continue;
        }
        if (arg == "--screen") {
            target = &screenPath;
        } else if (arg == "--attrs") {
            target = &attrsPath;
        } else if (arg == "--cursor") {
            target = &cursorPath;
        } else if (arg == "--wav") {
            target = &wavPath;
        } else if (arg == "--tones") {
            target = &tonesPath;
        } else if (arg == "--png") {
            target = &pngPath;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            std::fprintf(stderr, "vorbix-replay: unknown option %s\n", arg.c_str());
            return usage();
        } else if (scriptPath.empty()) {
            scriptPath = arg;
            continue;
        } else {
            return usage();
        }
        if (i + 1 >= argc) {
            return usage();
        }
        *target = argv[++i];
    }
    if (scriptPath.empty()) {
        return usage();
    }

    std::string script;
    if (scriptPath == "-") {
        std::ostringstream all;
        all << std::cin.rdbuf();
        script = all.str();
    } else {
        std::ifstream in(scriptPath, std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "vorbix-replay: cannot read %s\n", scriptPath.c_str());
            return 2;
        }
        std::ostringstream all;
        all << in.rdbuf();
        script = all.str();
    }

    vorbix::HeadlessPlatform platform;
    try {
        platform.queue(vorbix::parseScript(script));
    } catch (const vorbix::ScriptError& error) {
        std::fprintf(stderr, "script line %d: %s\n", error.line, error.what());
        return 2;
    }
    vorbix::gPlatform = &platform;
    int status = 0;
    try {
        platform.keepSound(!wavPath.empty());
        status = vorbix::runProgram(options);
    } catch (const vorbix::ScriptEnded&) {
        status = 0;
    } catch (const vorbix::ScriptError& error) {
        int line = error.line != 0 ? error.line : countLines(script) + 1;
        std::fprintf(stderr, "script line %d: %s\n", line, error.what());
        status = 2;
    }
    std::fflush(stdout);

    bool written = true;
    if (!screenPath.empty()) {
        written &= writeFile(screenPath, platform.screenText());
    }
    if (!attrsPath.empty()) {
        written &= writeFile(attrsPath, platform.attributeText());
    }
    if (!cursorPath.empty()) {
        written &= writeFile(cursorPath, platform.cursorText());
    }
    if (!tonesPath.empty()) {
        written &= writeFile(tonesPath, platform.toneText());
    }
    if (!wavPath.empty()) {
        written &= writeFile(wavPath, wavFile(platform.sound()));
    }
    if (!pngPath.empty() &&
        !vorbix::writeScreenPng(platform.display(), platform.cursorX(), platform.cursorY(),
                                platform.cursorHidden(), pngPath.c_str())) {
        std::fprintf(stderr, "vorbix-replay: cannot write %s\n", pngPath.c_str());
        written = false;
    }
    // A script that ran out left the program in its loop: the sound ends here.
    vorbix::closePlayback();
    vorbix::gPlatform = nullptr;
    if (status == 0 && !written) {
        status = 1;
    }
    return status;
}
