#include "song/song_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "files/file_io.h"
#include "song/song_codec.h"

namespace vorbix {

namespace {

// Reads up to `size` bytes; fewer only at the end of the file or on an error.
size_t readUpTo(int fd, uint8_t* data, size_t size) {
    size_t total = 0;
    while (total < size) {
        const ssize_t got = ::read(fd, data + total, size - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            break;
        }
        total += static_cast<size_t>(got);
    }
    return total;
}

std::string loadFailure(int error) {
    switch (error) {
        case ENOENT:
        case ENOTDIR:
            return "no such file";
        case EACCES:
        case EPERM:
            return "no permission";
        default:
            return std::strerror(error);
    }
}

// file_io gives the system's text for what went wrong; a musician is told
// which of the file or its folder is in the way.
std::string saveFailure(const char* fileName, const std::string& error) {
    const auto is = [&error](int code) { return error == std::strerror(code); };
    if (is(EACCES) || is(EPERM)) {
        struct stat info;
        const bool exists = ::stat(fileName, &info) == 0;
        return exists && ::access(fileName, W_OK) != 0 ? "the file is read-only"
                                                       : "the folder is read-only";
    }
    if (is(EROFS)) {
        return "the disk is read-only";
    }
    if (is(ENOENT) || is(ENOTDIR)) {
        return "no such folder";
    }
    if (is(EISDIR)) {
        return "it is a folder";
    }
    if (is(ENOSPC) || is(EDQUOT)) {
        return "the disk is full";
    }
    return error;
}

}  // namespace

bool saveSong(const char* fileName) {
    std::string reason;
    return saveSong(fileName, reason);
}

bool loadSong(const char* fileName) {
    std::string reason;
    return loadSong(fileName, reason);
}

bool saveSong(const char* fileName, std::string& reason) {
    if (fileName == nullptr || fileName[0] == '\0') {
        reason = "no name";
        return false;
    }
    const std::vector<uint8_t> bytes = encodeSong();
    std::string error;
    if (writeWholeFile(fileName, bytes.data(), bytes.size(), error)) {
        reason.clear();
        return true;
    }
    reason = saveFailure(fileName, error);
    return false;
}

bool loadSong(const char* fileName, std::string& reason) {
    std::vector<std::string> skipped;
    return loadSong(fileName, reason, skipped);
}

bool loadSong(const char* fileName, std::string& reason, std::vector<std::string>& skipped) {
    if (fileName == nullptr || fileName[0] == '\0') {
        reason = "no name";
        return false;
    }
    // A pipe or terminal of that name must not hold the editor until someone
    // writes to it: what is not there at once is a file that ends early.
    const int fd = ::open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        reason = loadFailure(errno);
        return false;
    }
    struct stat info;
    if (::fstat(fd, &info) == 0 && S_ISDIR(info.st_mode)) {
        ::close(fd);
        reason = "it is a folder";
        return false;
    }
    // The first form's bytes as the header announces them, then whatever
    // follows up to the largest song file: an extension, or bytes that are no
    // part of the song.
    std::vector<uint8_t> bytes(SongFileLargestBytes + 1);
    size_t size = readUpTo(fd, bytes.data(), SongFileHeaderBytes);
    if (size == SongFileHeaderBytes && announcedSongFileBytes(bytes.data()) <= bytes.size()) {
        size += readUpTo(fd, bytes.data() + size, bytes.size() - size);
    }
    ::close(fd);
    const bool larger = size > static_cast<size_t>(SongFileLargestBytes);
    if (larger) {
        size = SongFileLargestBytes;
    }
    std::vector<std::string> notes;
    if (decodeSong(bytes.data(), size, notes)) {
        const size_t end = announcedSongFileBytes(bytes.data());
        if (larger && size - end >= sizeof SongExtensionMagic &&
            std::memcmp(bytes.data() + end, SongExtensionMagic, sizeof SongExtensionMagic) == 0) {
            notes.push_back("the file is larger than any song: bytes after " +
                            std::to_string(SongFileLargestBytes) + " not read");
        }
        skipped = std::move(notes);
        reason.clear();
        return true;
    }
    // Only a file that starts as a song can be a damaged one.
    const bool songMagic = size >= 3 && std::memcmp(bytes.data(), "VBX", 3) == 0;
    reason = songMagic ? "a damaged song" : "not a song";
    return false;
}

}  // namespace vorbix
