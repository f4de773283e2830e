#include "core/command_line.h"

#include <algorithm>

#include "core/key_help.h"

namespace vorbix {

CommandLine parseCommandLine(int argc, const char* const* argv) {
    CommandLine line;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (!optionsEnded && (arg == "--help" || arg == "-h")) {
            line.action = CommandLine::Help;
            return line;
        }
        if (!optionsEnded && arg == "--version") {
            line.action = CommandLine::Version;
            return line;
        }
        if (!optionsEnded && arg == "--recover") {
            line.recover = true;
            continue;
        }
        if (!optionsEnded && arg.size() > 1 && arg[0] == '-') {
            line.action = CommandLine::Refused;
            line.problem = "unknown option " + arg + " (try vorbix --help)";
            return line;
        }
        if (arg.empty()) {
            line.action = CommandLine::Refused;
            line.problem = "an empty song name";
            return line;
        }
        if (!line.songPath.empty()) {
            line.action = CommandLine::Refused;
            line.problem = "one song at a time: " + line.songPath + " and " + arg;
            return line;
        }
        line.songPath = arg;
    }
    if (line.recover && !line.songPath.empty()) {
        line.action = CommandLine::Refused;
        line.problem = "--recover opens the recovery copy, not " + line.songPath;
    }
    return line;
}

std::string usageText() {
    std::string text =
        "usage: vorbix [SONG.vbx]   edit a song (SONG.vbx loaded first)\n"
        "       vorbix --recover    go on with the unsaved work a session left behind\n"
        "       vorbix --help       this text\n"
        "       vorbix --version    the version\n";
    for (int a = 0; a <= static_cast<int>(KeyArea::Sequence); ++a) {
        const KeyArea area = static_cast<KeyArea>(a);
        bool headed = false;
        for (int r = 0; r < KeyHelpRowCount; ++r) {
            const KeyHelpRow& row = KeyHelpTable[r];
            if (row.area != area) {
                continue;
            }
            if (!headed) {
                text += std::string("\n") + keyAreaTitle(area) + ":\n";
                headed = true;
            }
            std::string keys = std::string("  ") + row.keys;
            keys.resize(std::max<size_t>(keys.size() + 2, 34), ' ');
            text += keys + row.action + "\n";
        }
    }
    return text;
}

std::string versionText() { return std::string("vorbix ") + VorbixVersion + "\n"; }

}  // namespace vorbix
