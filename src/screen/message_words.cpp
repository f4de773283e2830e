#include "screen/message_words.h"

#include <cstring>

#include "platform/cp437.h"
#include "song/rom_image.h"

namespace vorbix {

namespace {

// A reason holding `part` is shown as `shown`. The first row that matches
// counts, so a longer part goes before a shorter one it contains.
struct Wording {
    const char* part;
    const char* shown;
};

constexpr Wording Wordings[] = {
    // Saving and loading a song file.
    {"a damaged song", "damaged song"},
    {"the file is read-only", "read-only file"},
    {"the folder is read-only", "read-only folder"},
    {"the disk is read-only", "read-only disk"},
    {"Read-only file system", "read-only disk"},
    {"the disk is full", "disk full"},
    {"No space left on device", "disk full"},
    {"Disk quota exceeded", "over disk quota"},
    {"a pipe that nobody reads", "no reader on pipe"},
    {"the pipe's reader has gone", "pipe reader gone"},
    {"not a regular file", "not a plain file"},
    {"No such file or directory", "no such file"},
    {"Not a directory", "no such folder"},
    {"Is a directory", "it is a folder"},
    {"Permission denied", "no permission"},
    {"Operation not permitted", "no permission"},
    {"File name too long", "name too long"},
    {"Too many levels of symbolic links", "link loop"},
    {"Input/output error", "disk error"},
    {"Bad file descriptor", "bad file handle"},
    // Playing in the editor: the player file and the emulator core.
    {"the player playvbx.prg is missing", "no playvbx.prg"},
    {"do not fit the cartridge", "cartridge full"},
    {"was not found (it comes with", "no NES core"},
    {"the emulator core is not loaded", "no NES core"},
    {"another emulator core is already open", "core already open"},
    {"cannot load the emulator core", "bad NES core"},
    {"is not a libretro core", "bad NES core"},
    {"speaks libretro API version", "wrong core version"},
    {"the emulator core is not ready", "core not ready"},
    {"the emulator core refused the machine's state", "core refused state"},
    {"the emulator core cannot save the machine's state", "core lost state"},
    {"the emulator core refused", "core refused song"},
    {"unusable timing", "bad core timing"},
    {"the emulator core plays at", "bad core rate"},
};

constexpr const char* SeeTerminal = "see terminal";

}  // namespace

std::string screenReason(const std::string& reason, size_t room) {
    // A song too big for the cartridge: by how much, in as many words as fit.
    if (const size_t at = reason.find(CartridgeRoomWords); at != std::string::npos) {
        const std::string excess = reason.substr(0, reason.find(' '));
        for (const char* words : {" bytes too big", " B too big", " B over"}) {
            if (excess.size() + std::strlen(words) <= room) {
                return excess + words;
            }
        }
    }
    for (const Wording& w : Wordings) {
        if (reason.find(w.part) != std::string::npos) {
            return w.shown;
        }
    }
    if (utf8ToCp437(reason).size() <= room) {
        return reason;
    }
    return SeeTerminal;
}

size_t shortWordingCount() { return sizeof Wordings / sizeof Wordings[0] + 1; }

const char* shortWording(size_t index) {
    return index < sizeof Wordings / sizeof Wordings[0] ? Wordings[index].shown : SeeTerminal;
}

}  // namespace vorbix
