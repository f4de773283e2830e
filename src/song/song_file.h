// The song file: the program's own compact binary format for a whole Song,
// and the load and save commands that reach it from the keyboard.
#pragma once

namespace vorbix {

constexpr int FileNameCapacity = 22;  // 21 characters and a zero byte

// Writes the Song to `fileName`. False when it could not be written whole.
bool saveSong(const char* fileName);
// Reads `fileName` into the Song. False (and the Song unchanged) when it cannot
// be read or breaks the Song's limits.
bool loadSong(const char* fileName);

using SongFileOperation = bool (*)(const char* fileName);
// Asks for a file name at (56, 33), runs `operation` on it, and on failure
// prints "Apa!\n" and waits for a key.
void runFileCommand(SongFileOperation operation);

}  // namespace vorbix
