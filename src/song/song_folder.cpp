#include "song/song_folder.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>

#include "song/song_codec.h"
#include "song/text_import.h"

namespace vorbix {

namespace {

bool endsWith(const std::string& name, const char* extension) {
    if (name.size() < 5) {  // at least one character before the extension
        return false;
    }
    std::string tail = name.substr(name.size() - 4);
    for (char& c : tail) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return tail == extension;
}

bool endsWithVbx(const std::string& name) { return endsWith(name, ".vbx"); }

// A song saved under a name without ".vbx" is still a song: its first bytes
// say so. Only files of a song's size are opened to look.
bool startsLikeASong(const std::string& path, off_t size) {
    if (size < SongFileHeaderBytes || size > SongFileLargestBytes) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    unsigned char head[4] = {};
    const bool read = ::read(fd, head, sizeof head) == static_cast<ssize_t>(sizeof head);
    ::close(fd);
    return read && std::memcmp(head, SongFileMagic, sizeof SongFileMagic) == 0 &&
           head[SongHeaderVersionAt] == SongFileVersion;
}

bool byName(const FolderEntry& a, const FolderEntry& b) {
    if (a.isFolder != b.isFolder) {
        return a.isFolder;
    }
    if ((a.name == "..") != (b.name == "..")) {
        return a.name == "..";
    }
    const int folded = ::strcasecmp(a.name.c_str(), b.name.c_str());
    return folded != 0 ? folded < 0 : a.name < b.name;
}

// Why a folder cannot be read, in the list's 12 columns, and as a line.
void sayWhy(SongFolder& folder, int error) {
    switch (error) {
        case EACCES:
            folder.error = "not readable";
            folder.errorLine = "Apa! no permission to read the folder " + folder.path;
            break;
        case ENOTDIR:
            folder.error = "not a folder";
            folder.errorLine = "Apa! " + folder.path + " is not a folder";
            break;
        default:
            folder.error = std::strerror(error);
            folder.errorLine = "Apa! cannot read the folder " + folder.path + ": " + folder.error;
            break;
    }
}

// The folder above `path` by its name alone ("a/b" gives "a", "sub/.."
// gives "sub"): a folder that is gone cannot be asked where it was.
std::string nameAbove(const std::string& path) {
    std::string trimmed = path;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const size_t slash = trimmed.rfind('/');
    if (slash == std::string::npos) {
        return trimmed == "." || trimmed == ".." ? ".." : ".";
    }
    return slash == 0 ? "/" : trimmed.substr(0, slash);
}

int64_t changedNanoseconds(const struct stat& info) {
    return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

void readSongFolder(SongFolder& folder) {
    folder.gone.clear();
    struct stat here {};
    // A folder that is gone: the nearest one above it that exists.
    if (::stat(folder.path.c_str(), &here) != 0 && (errno == ENOENT || errno == ENOTDIR)) {
        const std::string asked = folder.path;
        std::string up = folder.path;
        for (int steps = 0; steps < 64 && ::stat(up.c_str(), &here) != 0; ++steps) {
            up = nameAbove(up);
        }
        folder.path = up;
        folder.gone = asked;
    }
    // Kept while the folder has not changed, and not changed in the last
    // two seconds either (a file system that counts whole seconds could
    // hide a change within the second of the read).
    const int64_t changed = changedNanoseconds(here);
    const int64_t now = int64_t{std::time(nullptr)} * 1000000000;
    if (S_ISDIR(here.st_mode) && folder.readPath == folder.path &&
        folder.readDevice == here.st_dev && folder.readInode == here.st_ino &&
        folder.readChanged == changed && now - changed > 2000000000) {
        return;
    }
    folder.readChanged = -1;
    folder.entries.clear();
    folder.error.clear();
    folder.errorLine.clear();
    if (folder.path != "/") {
        folder.entries.push_back({"..", true, 0});
    }
    DIR* dir = ::opendir(folder.path.c_str());
    if (dir == nullptr) {
        sayWhy(folder, errno);
        return;
    }
    int locked = 0;
    while (const dirent* item = ::readdir(dir)) {
        const std::string name = item->d_name;
        if (name.empty() || name[0] == '.') {
            continue;
        }
        // The entry's type from the folder itself where it says it: a
        // folder needs no look of its own. stat follows links: a link to a
        // folder is a folder; a dangling one is nothing to open.
        if (item->d_type == DT_DIR) {
            folder.entries.push_back({name, true, 0});
            continue;
        }
        if (item->d_type != DT_UNKNOWN && item->d_type != DT_LNK && item->d_type != DT_REG) {
            continue;
        }
        struct stat info;
        if (::fstatat(::dirfd(dir), item->d_name, &info, 0) != 0) {
            locked += errno == EACCES ? 1 : 0;
            continue;
        }
        if (S_ISDIR(info.st_mode)) {
            folder.entries.push_back({name, true, 0});
        } else if (S_ISREG(info.st_mode) &&
                   (endsWithVbx(name) ||
                    startsLikeASong(pathInFolder(folder, name), info.st_size) ||
                    (endsWith(name, ".txt") &&
                     isSongTextFile(pathInFolder(folder, name).c_str())))) {
            folder.entries.push_back({name, false, static_cast<uint64_t>(info.st_size)});
        }
    }
    ::closedir(dir);
    std::sort(folder.entries.begin(), folder.entries.end(), byName);
    if (locked > 0) {
        // Read but not searchable: the names are there, what they are is not.
        folder.error = "cannot open";
        folder.errorLine = "Apa! no permission to open what the folder " + folder.path +
                           " holds: " + std::to_string(locked) + " names not listed";
        return;
    }
    folder.readPath = folder.path;
    folder.readDevice = here.st_dev;
    folder.readInode = here.st_ino;
    folder.readChanged = changed;
}

std::string pathInFolder(const SongFolder& folder, const std::string& name) {
    if (folder.path == "." || (!name.empty() && name[0] == '/')) {
        return name;
    }
    if (!folder.path.empty() && folder.path.back() == '/') {
        return folder.path + name;
    }
    return folder.path + "/" + name;
}

namespace {

// Going up and then down into the folder one came from ("sub/.." + "sub",
// ".." + the current folder's own name) gives that folder's shorter path, so
// that the names of songs taken there read as before. Only where both paths
// are the very same folder on disk: through a link the parent is another one.
std::string backWhereItCameFrom(const std::string& path, const std::string& down) {
    std::string up = path;
    while (up.size() > 1 && up.back() == '/') {
        up.pop_back();
    }
    const size_t slash = up.rfind('/');
    if ((slash == std::string::npos ? up : up.substr(slash + 1)) != "..") {
        return down;
    }
    const std::string before = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : up.substr(0, slash);
    struct stat downStat {};
    struct stat beforeStat {};
    if (::stat(down.c_str(), &downStat) != 0 || ::stat(before.c_str(), &beforeStat) != 0) {
        return down;
    }
    const bool same = downStat.st_dev == beforeStat.st_dev && downStat.st_ino == beforeStat.st_ino;
    return same ? before : down;
}

}  // namespace

std::string enterFolder(const std::string& path, const std::string& name) {
    std::string trimmed = name;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    if (trimmed.empty() || trimmed == ".") {
        return path;
    }
    if (trimmed[0] == '/') {
        return trimmed;
    }
    if (trimmed != "..") {
        if (path == ".") {
            return trimmed;
        }
        const std::string down = path.back() == '/' ? path + trimmed : path + "/" + trimmed;
        return backWhereItCameFrom(path, down);
    }
    if (path == "/") {
        return path;
    }
    const size_t slash = path.rfind('/');
    const std::string last = slash == std::string::npos ? path : path.substr(slash + 1);
    if (path == "." || last == "..") {
        return path == "." ? ".." : path + "/..";
    }
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string completeName(const SongFolder& folder, const std::string& typed) {
    std::string common;
    bool found = false;
    for (const FolderEntry& entry : folder.entries) {
        const std::string name = entry.isFolder ? entry.name + "/" : entry.name;
        if (name.compare(0, typed.size(), typed) != 0) {
            continue;
        }
        if (!found) {
            common = name;
            found = true;
            continue;
        }
        size_t same = 0;
        while (same < common.size() && same < name.size() && common[same] == name[same]) {
            ++same;
        }
        common.resize(same);
    }
    return found ? common : typed;
}

}  // namespace vorbix
