// Files as the program reads and writes them: read whole, written whole or
// not at all. Needs nothing but the standard library and POSIX, so that the
// editor, vbxtool and runnes can all share it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorbix {

// True when `path` names a regular file (symbolic links followed).
bool isRegularFile(const std::string& path);

// The folder of the running executable, without a trailing slash; empty when
// the system does not say.
std::string programDirectory();

// What readWholeFile gives in `errorCode` for a pipe, device or the like.
constexpr int NotARegularFile = -1;

// Reads the regular file `path` into `bytes`: all of it, or `limit` + 1 bytes
// when it is longer, so that a file above the limit shows as such without
// reading it all. Never waits: a pipe, device or folder is refused at once.
// False with `error` set to the reason ("No such file or directory", "not a
// regular file") when it cannot be read, and `errorCode`, when given, to the
// errno value or NotARegularFile.
bool readWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error, int* errorCode = nullptr);

// True when `a` and `b` both exist and are the same file (links followed):
// an output that is also an input must be refused before either is opened.
bool isSameFile(const std::string& a, const std::string& b);

// Writes a file so that it is whole or not changed at all.
//
// A regular file (or none yet) gets a new file beside it: unnamed
// (O_TMPFILE) where the filesystem allows, so that a killed writer leaves
// nothing, else named ".NAME.vorbix-save-XXXXXX". It is flushed, named and
// renamed over the old one only at commit; it keeps the old file's mode and,
// where allowed, its owner. Temporaries of that pattern that no live writer
// holds (each writer keeps its own locked) are removed when the next writer
// opens in that folder. A device or pipe is written in place, never
// replaced; a pipe without a reader is a failure, never a hang, and a reader
// that goes away is a failure, never a signal. A symbolic link is followed
// and its target written.
class SafeFileWriter {
public:
    SafeFileWriter() = default;
    ~SafeFileWriter();  // abandons what was not committed
    SafeFileWriter(const SafeFileWriter&) = delete;
    SafeFileWriter& operator=(const SafeFileWriter&) = delete;

    // Starts writing `path`. False with `error` set to the reason.
    bool open(const std::string& path, std::string& error);
    // Appends `size` bytes. False with `error` set; the old file stays whole.
    bool write(const void* data, size_t size, std::string& error);
    // Makes what was written the file's content. False with `error` set; the
    // old file then stays whole.
    bool commit(std::string& error);
    // Drops what was written: the old file stays, nothing is left behind.
    // A device or pipe keeps what it was already given.
    void abandon();

    // True while writing in place (a device or pipe).
    bool inPlace() const { return inPlace_; }

private:
    int fd_ = -1;
    bool inPlace_ = false;
    bool unnamed_ = false;       // an O_TMPFILE not yet linked into the folder
    std::string target_;         // the file to replace, links resolved
    std::string temporaryName_;  // the temporary's name once it has one
};

// Makes `size` bytes of `data` the whole content of the file `path`, with a
// SafeFileWriter. False with `error` set to the reason when the bytes are
// not all there.
bool writeWholeFile(const std::string& path, const uint8_t* data, size_t size, std::string& error);

// The name pattern of the writer's temporaries, for tests and tools that
// look for leftovers: true for ".NAME.vorbix-save-XXXXXX".
bool isSafeWriteTemporary(const std::string& fileName);

}  // namespace vorbix
