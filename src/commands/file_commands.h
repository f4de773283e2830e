// The load and save commands: left Ctrl + L and left Ctrl + S ask for a file
// name in the Files panel, where Up and Down choose from the list, Tab
// completes, Enter on a folder opens it, and run the song file operation on
// the name. What came of it stays on the panel's message line.
#pragma once

#include <string>
#include <vector>

#include "song/song_formats.h"

namespace vorbix {

// The longest name the prompt takes, in bytes of UTF-8: a whole file name
// of the system. A longer one is refused, never cut.
constexpr size_t FileNameCapacity = 255;

enum class FileCommand { Load, Save };

// Runs `path` through the command's song file operation; false with a reason
// for the musician when it failed. A load that worked may leave in `reason`
// the parts of the file it did not read, one phrase a line (see
// loadSongNoting); "" otherwise.
using SongFileOperation = bool (*)(const char* path, std::string& reason);

// loadSong as a SongFileOperation: on success `reason` holds what of the
// file's extension was left out, one phrase a line, or "".
bool loadSongNoting(const char* path, std::string& reason);
// The song at `path` in whichever of the editor's forms it is (the format
// table's first row that knows the file). A song file gives in `reason` what
// loadSongNoting gives; a file of another form sets `otherForm` and gives in
// `report` what it dropped or changed. False with the reason when nothing
// was loaded.
bool loadSongOfAnyForm(const char* path, std::string& reason, FormatReport& report,
                       bool& otherForm);
// The message of a load that worked: "loaded NAME" or, when parts were left
// out, "loaded; N parts unread" on the line and every part's phrase on the
// terminal. `leftOut` as loadSongNoting gives it.
void showLoaded(const std::string& name, const std::string& leftOut);

// Opens the prompt (the list read anew) and runs `command` on the name taken:
// "loaded NAME" (see showLoaded) or "saved NAME, N bytes" on success; "Apa! REASON" and a
// wait for a key (not acted on) on failure. Esc abandons the prompt.
void runFileCommand(FileCommand command);
// The same with another operation in place of loadSong or saveSong.
void runFileCommand(FileCommand command, SongFileOperation operation);

}  // namespace vorbix
