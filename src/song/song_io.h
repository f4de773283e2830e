// Song files on disk: the Song saved to and loaded from a named file, in the
// format of song/song_codec.h.
#pragma once

#include <string>
#include <vector>

namespace vorbix {

// Writes the Song to `fileName`. False when it could not be written whole; a
// regular file already there is then left as it was (the new bytes go to a
// temporary file in the same directory that replaces it only when complete).
// A device or pipe of that name is written in place; a symbolic link is
// followed and its target replaced.
bool saveSong(const char* fileName);
// Reads `fileName` into the Song. False (and the Song unchanged) when it cannot
// be read or breaks the Song's limits.
bool loadSong(const char* fileName);

// The same, with `reason` set to why it failed, in a few words for the
// musician ("no such file", "not a song", "the folder is read-only" ...);
// "" on success.
bool saveSong(const char* fileName, std::string& reason);
bool loadSong(const char* fileName, std::string& reason);
// As loadSong, with `skipped` set to one phrase for each part of a second-form
// file's extension that was left out (see decodeSong); empty when none was.
bool loadSong(const char* fileName, std::string& reason, std::vector<std::string>& skipped);

}  // namespace vorbix
