// The songs and folders of one folder, as the Files panel lists them, and the
// completion of a typed beginning of a name against that list. The list is
// read on request (start-up, a prompt opening, after a load or a save), never
// on a frame.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorbix {

struct FolderEntry {
    std::string name;  // as on disk, without a trailing '/'
    bool isFolder;     // ".." and folders; everything else is a song file
    uint64_t size;     // bytes; 0 for a folder
};

struct SongFolder {
    std::string path = ".";  // relative to the current directory, or absolute
    std::vector<FolderEntry> entries;
    std::string error;  // why the folder could not be read, in 12 columns; "" when it was
    // The long form of `error`, a line for the message line and the terminal.
    std::string errorLine;
    // Set when `path` was gone and the nearest folder above it that exists
    // is listed instead: the path that was asked for; "" otherwise.
    std::string gone;
    // The folder the entries were read from, to keep them while it does not
    // change: its path, device, inode and change time (ns); -1 for none.
    std::string readPath;
    uint64_t readDevice = 0;
    uint64_t readInode = 0;
    int64_t readChanged = -1;
};

// Replaces `folder.entries` with what `folder.path` holds now: ".." first
// (except at "/"), then the folders, then the song files: those whose names
// end in ".vbx" in any case, those of a song's size that begin with the
// song file's magic and version (a song saved under a name of its own), and
// the ".txt" files that begin with the NES trackers' text export line; each
// group sorted by name without regard to case.
// Hidden entries (a leading '.') are left out. A folder that cannot be read
// gives just ".." and the reason in `folder.error`; one that is gone gives
// the nearest folder above it that exists (its path in `folder.path`, the
// old one in `folder.gone`). The entries of a folder read before are kept
// while the folder has not changed since (a name added, removed or renamed
// changes it), so that a prompt in a big folder opens at once.
void readSongFolder(SongFolder& folder);

// The path of `name` in `folder`: `name` itself when it is absolute or the
// folder is ".".
std::string pathInFolder(const SongFolder& folder, const std::string& name);

// The folder one level up from `path`, or the folder `name` in it
// ("." + "sub" is "sub", "sub" + ".." is ".", "." + ".." is ".."). Down
// from a ".." into the very folder it went up from gives that folder's own
// path (".." + the current folder's name is ".").
std::string enterFolder(const std::string& path, const std::string& name);

// The longest beginning that every entry starting with `typed` shares
// (a folder's name ending in '/'); `typed` unchanged when no entry starts
// with it.
std::string completeName(const SongFolder& folder, const std::string& typed);

}  // namespace vorbix
