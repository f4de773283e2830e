#include "commands/play_command.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "files/file_io.h"
#include "platform/platform.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "screen/views.h"
#include "song/rom_image.h"
#include "song/song_io.h"

namespace vorbix {

namespace {

constexpr const char* TempSongFile = "temp.vbx";
constexpr const char* TempImageFile = "temp.nes";
constexpr const char* PlayCommand = "runnes temp.nes";
// The shell's statuses for a command it could not find or not start.
constexpr int CommandNotFound = 127;
constexpr int CommandNotExecutable = 126;

// Removes `name` when it is a file of any kind; a folder of that name stays
// and is reported by the save that follows.
void removeFileOnly(const char* name) {
    struct stat info;
    if (::lstat(name, &info) == 0 && !S_ISDIR(info.st_mode)) {
        ::unlink(name);
    }
}

// The message line's words for an image that could not be built; the
// terminal has the report's whole message.
std::string imageProblemLine(const RomImageReport& report) {
    switch (report.error) {
        case RomImageError::PlayerMissing:
            return report.message;  // "apsvett!!!", as it always was
        case RomImageError::SongUnreadable:
            return "Apa! temp.vbx unread";
        case RomImageError::PlayerTooLarge:
            return "Apa! player too large";
        case RomImageError::SongTooLarge:
            return "Apa! song too large";
        case RomImageError::DoesNotFit:
            return problemLine("Apa!", report.message);
        case RomImageError::ImageUnwritable:
            return "Apa! temp.nes unwritten";
        case RomImageError::None:
            break;
    }
    return problemLine("Apa!", report.message);
}

bool isFolder(const char* name) {
    struct stat info;
    return ::stat(name, &info) == 0 && S_ISDIR(info.st_mode);
}

}  // namespace

void appendProgramDirectoryToPath() {
    const std::string directory = programDirectory();
    // A colon would split the entry in two.
    if (directory.empty() || directory.find(':') != std::string::npos) {
        return;
    }
    std::string path;
    if (const char* current = std::getenv("PATH"); current != nullptr) {
        path = current;
    } else {
        // The shell would search its default path; keep that ahead of ours.
        const size_t length = ::confstr(_CS_PATH, nullptr, 0);
        if (length > 0) {
            std::string standard(length, '\0');
            ::confstr(_CS_PATH, standard.data(), length);
            standard.resize(length - 1);
            path = standard;
        }
    }
    const std::string wrapped = ":" + path + ":";
    if (wrapped.find(":" + directory + ":") != std::string::npos) {
        return;
    }
    path = path.empty() ? directory : path + ":" + directory;
    ::setenv("PATH", path.c_str(), 1);
}

void playSong() {
    removeFileOnly(TempSongFile);
    removeFileOnly(TempImageFile);
    if (isFolder(TempSongFile)) {
        showMessageUntilKey("Apa! temp.vbx is folder",
                            "temp.vbx is a folder: rename or remove it to play the song");
        return;
    }
    std::string reason;
    if (!saveSong(TempSongFile, reason)) {
        showProblemUntilKey("Apa!", reason);
        return;
    }
    RomImageReport report;
    const bool built = buildRomImage(TempSongFile, TempImageFile, report);
    if (report.songFileSize >= 0 && report.playerFileSize >= 0) {
        // The size stays on the screen while the song plays, said as a save
        // says it: in decimal on the terminal, in hexadecimal on the screen.
        char line[32];
        std::snprintf(line, sizeof line, "\n%ld\n", report.songFileSize);
        gPlatform->writeText(line);
        setMessage(std::string(TempSongFile) + ", " +
                   filesPanelSize(static_cast<unsigned long long>(report.songFileSize)) + " bytes");
    }
    if (!built) {
        std::string message = report.message;
        while (!message.empty() && message.back() == '\n') {
            message.pop_back();
        }
        showMessageUntilKey(imageProblemLine(report), message);
        return;
    }
    showMainScreen();
    const int status = gPlatform->runCommand(PlayCommand);
    setFiftyRowMode();
    if (status == CommandNotFound || status == CommandNotExecutable || status < 0) {
        if (status == CommandNotExecutable) {
            showMessageUntilKey("Apa! runnes can't run",
                                "runnes cannot be run: make it executable to play the song");
        } else {
            showMessageUntilKey("Apa! runnes not found",
                                "runnes not found: install it or put it on PATH to play the song");
        }
    }
}

}  // namespace vorbix
