#include "files/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace vorbix {

namespace {

constexpr int SymlinkDepthLimit = 40;

std::string reason(int error) { return std::strerror(error); }

// Writes all of `data`, going on after short writes and signals.
bool writeAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        const ssize_t written = ::write(fd, data, size);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        data += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

// Reads up to `size` bytes; fewer only at the end of the file or on an error
// (errno then set).
size_t readUpTo(int fd, uint8_t* data, size_t size, bool& failed) {
    size_t total = 0;
    failed = false;
    while (total < size) {
        const ssize_t got = ::read(fd, data + total, size - total);
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got < 0) {
            failed = true;
        }
        if (got <= 0) {
            break;
        }
        total += static_cast<size_t>(got);
    }
    return total;
}

// The file a write must change: `name` itself, or the end of its chain of
// symbolic links, so that writing through a link keeps the link.
bool resolveWriteTarget(const std::string& name, std::string& target, std::string& error) {
    target = name;
    for (int depth = 0; depth < SymlinkDepthLimit; ++depth) {
        struct stat info;
        if (::lstat(target.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
            return true;
        }
        char link[4096];
        const ssize_t length = ::readlink(target.c_str(), link, sizeof link - 1);
        if (length < 0) {
            error = reason(errno);
            return false;
        }
        link[length] = '\0';
        if (link[0] == '/') {
            target = link;
        } else {
            const size_t slash = target.rfind('/');
            target =
                (slash == std::string::npos ? std::string() : target.substr(0, slash + 1)) + link;
        }
    }
    error = reason(ELOOP);
    return false;
}

constexpr const char* TemporaryMark = ".vorbix-save-";
constexpr size_t TemporarySuffixLength = 6;
constexpr size_t TemporaryBaseLimit = 200;  // keeps the name below NAME_MAX

std::string directoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Writes all of `data` to a pipe or device. A reader that has gone away
// gives EPIPE here even where SIGPIPE is not ignored: the signal is held
// back for the write and taken off again, unless it was already waiting.
bool writeAllInPlace(int fd, const uint8_t* data, size_t size) {
    sigset_t pipeOnly;
    sigset_t before;
    sigemptyset(&pipeOnly);
    sigaddset(&pipeOnly, SIGPIPE);
    sigset_t pending;
    sigemptyset(&pending);
    ::sigpending(&pending);
    const bool wasPending = sigismember(&pending, SIGPIPE) == 1;
    ::pthread_sigmask(SIG_BLOCK, &pipeOnly, &before);
    const bool ok = writeAll(fd, data, size);
    const int error = errno;
    if (!ok && error == EPIPE && !wasPending) {
        const timespec none = {0, 0};
        ::sigtimedwait(&pipeOnly, nullptr, &none);
    }
    ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
    errno = error;
    return ok;
}

// Naming an O_TMPFILE goes through /proc; without it, use named files.
bool canNameUnnamedFiles() { return ::access("/proc/self/fd", X_OK) == 0; }

// Removes the temporaries of killed writers in `directory`: those of the
// pattern that no live writer holds locked.
void removeStaleTemporaries(const std::string& directory) {
    const std::string where = directory.empty() ? std::string(".") : directory;
    DIR* folder = ::opendir(where.c_str());
    if (folder == nullptr) {
        return;
    }
    const int folderFd = ::dirfd(folder);
    while (const dirent* entry = ::readdir(folder)) {
        if (!isSafeWriteTemporary(entry->d_name)) {
            continue;
        }
        const int fd =
            ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        struct stat opened;
        struct stat named;
        if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) &&
            ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
            ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 &&
            named.st_ino == opened.st_ino && named.st_dev == opened.st_dev) {
            ::unlinkat(folderFd, entry->d_name, 0);
        }
        ::close(fd);
    }
    ::closedir(folder);
}

// A fresh name of the temporary pattern for `target`, not yet in use.
std::string temporaryNameFor(const std::string& target) {
    static constexpr char Letters[] =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
    std::string base = baseOf(target);
    if (base.size() > TemporaryBaseLimit) {
        base.resize(TemporaryBaseLimit);
    }
    std::string name = directoryOf(target) + "." + base + TemporaryMark;
    uint8_t random[TemporarySuffixLength];
    if (::getentropy(random, sizeof random) != 0) {
        const unsigned long long seed =
            static_cast<unsigned long long>(::getpid()) * 2654435761ull ^
            static_cast<unsigned long long>(::time(nullptr));
        for (size_t i = 0; i < sizeof random; ++i) {
            random[i] = static_cast<uint8_t>(seed >> (8 * i));
        }
    }
    for (uint8_t r : random) {
        name += Letters[r % (sizeof Letters - 1)];
    }
    return name;
}

}  // namespace

bool isRegularFile(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::string programDirectory() {
    char path[4096];
    const ssize_t length = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (length <= 0) {
        return {};
    }
    path[length] = '\0';
    char* slash = std::strrchr(path, '/');
    if (slash == nullptr) {
        return {};
    }
    *slash = '\0';
    return path[0] == '\0' ? std::string("/") : std::string(path);
}

bool readWholeFile(const std::string& path, size_t limit, std::vector<uint8_t>& bytes,
                   std::string& error, int* errorCode) {
    int code = 0;
    // Opened without waiting, so that a pipe nobody writes to cannot hold us.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    struct stat info;
    if (fd < 0 || ::fstat(fd, &info) != 0) {
        code = errno;
    } else if (S_ISDIR(info.st_mode)) {
        code = EISDIR;
    } else if (!S_ISREG(info.st_mode)) {
        code = NotARegularFile;
    } else {
        bytes.resize(limit + 1);
        bool failed = false;
        bytes.resize(readUpTo(fd, bytes.data(), bytes.size(), failed));
        if (failed) {
            code = errno;
        }
    }
    if (fd >= 0) {
        ::close(fd);
    }
    if (errorCode != nullptr) {
        *errorCode = code;
    }
    if (code != 0) {
        error = code == NotARegularFile ? std::string("not a regular file") : reason(code);
        return false;
    }
    return true;
}

bool isSameFile(const std::string& a, const std::string& b) {
    struct stat first;
    struct stat second;
    return ::stat(a.c_str(), &first) == 0 && ::stat(b.c_str(), &second) == 0 &&
           first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

bool isSafeWriteTemporary(const std::string& fileName) {
    const size_t mark = fileName.rfind(TemporaryMark);
    if (fileName.size() < 2 || fileName[0] != '.' || mark == std::string::npos || mark == 0 ||
        fileName.size() != mark + std::strlen(TemporaryMark) + TemporarySuffixLength) {
        return false;
    }
    for (size_t i = fileName.size() - TemporarySuffixLength; i < fileName.size(); ++i) {
        if (!std::isalnum(static_cast<unsigned char>(fileName[i]))) {
            return false;
        }
    }
    return true;
}

SafeFileWriter::~SafeFileWriter() { abandon(); }

void SafeFileWriter::abandon() {
    if (fd_ >= 0) {
        if (!temporaryName_.empty()) {
            ::unlink(temporaryName_.c_str());
        }
        ::close(fd_);
    }
    fd_ = -1;
    inPlace_ = false;
    unnamed_ = false;
    temporaryName_.clear();
    target_.clear();
}

bool SafeFileWriter::open(const std::string& path, std::string& error) {
    abandon();
    if (path.empty()) {
        error = reason(ENOENT);
        return false;
    }
    std::string target;
    if (!resolveWriteTarget(path, target, error)) {
        return false;
    }
    struct stat old;
    const bool exists = ::stat(target.c_str(), &old) == 0;
    if (!exists && errno != ENOENT) {
        error = reason(errno);
        return false;
    }
    if (exists && S_ISDIR(old.st_mode)) {
        error = reason(EISDIR);
        return false;
    }
    if (exists && !S_ISREG(old.st_mode)) {
        // Devices, pipes and the like cannot be replaced by a rename; they
        // take the bytes in place. A pipe without a reader is a failure.
        const int fd = ::open(target.c_str(), O_WRONLY | O_TRUNC | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            error = errno == ENXIO ? std::string("a pipe that nobody reads") : reason(errno);
            return false;
        }
        const int flags = ::fcntl(fd, F_GETFL);
        if (flags != -1) {
            ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
        }
        fd_ = fd;
        inPlace_ = true;
        target_ = target;
        return true;
    }
    // A file the user may not write stays as it is, as opening it would.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        error = reason(errno);
        return false;
    }
    if (baseOf(target).empty()) {
        error = reason(EISDIR);
        return false;
    }
    const std::string directory = directoryOf(target);
    removeStaleTemporaries(directory);

    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
    } else {
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    int fd = -1;
    if (canNameUnnamedFiles()) {
        const std::string where = directory.empty() ? std::string(".") : directory;
        fd = ::open(where.c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0600);
        unnamed_ = fd >= 0;
    }
    if (fd < 0) {
        // No unnamed files here: a named temporary, locked before anyone
        // else can take it for a leftover, and checked to be still ours.
        for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
            const std::string name = temporaryNameFor(target);
            fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd < 0) {
                if (errno == EEXIST) {
                    continue;
                }
                error = reason(errno);
                return false;
            }
            struct stat opened;
            struct stat named;
            if (::flock(fd, LOCK_EX | LOCK_NB) != 0 || ::fstat(fd, &opened) != 0 ||
                ::stat(name.c_str(), &named) != 0 || opened.st_ino != named.st_ino) {
                ::close(fd);
                fd = -1;
                continue;
            }
            temporaryName_ = name;
        }
        if (fd < 0) {
            error = reason(EEXIST);
            return false;
        }
    } else {
        ::flock(fd, LOCK_EX | LOCK_NB);
    }
    fd_ = fd;
    target_ = target;
    if (exists && ::fchown(fd, old.st_uid, old.st_gid) != 0) {
        // Only possible with the rights to; otherwise the writer owns the file.
        mode &= 0777;
    }
    if (::fchmod(fd, mode) != 0) {
        error = reason(errno);
        abandon();
        return false;
    }
    return true;
}

bool SafeFileWriter::write(const void* data, size_t size, std::string& error) {
    if (fd_ < 0) {
        error = reason(EBADF);
        return false;
    }
    const auto* bytes = static_cast<const uint8_t*>(data);
    if (!(inPlace_ ? writeAllInPlace(fd_, bytes, size) : writeAll(fd_, bytes, size))) {
        error = errno == EPIPE ? std::string("the pipe's reader has gone") : reason(errno);
        return false;
    }
    return true;
}

bool SafeFileWriter::commit(std::string& error) {
    if (fd_ < 0) {
        error = reason(EBADF);
        return false;
    }
    if (inPlace_) {
        const bool closed = ::close(fd_) == 0;
        if (!closed) {
            error = reason(errno);
        }
        fd_ = -1;
        abandon();
        return closed;
    }
    if (::fsync(fd_) != 0) {
        error = reason(errno);
        abandon();
        return false;
    }
    if (unnamed_) {
        // The file gets a name only now that it is whole, and keeps its lock
        // until it has replaced the old one.
        const std::string self = "/proc/self/fd/" + std::to_string(fd_);
        for (int attempt = 0; attempt < 100 && temporaryName_.empty(); ++attempt) {
            const std::string name = temporaryNameFor(target_);
            if (::linkat(AT_FDCWD, self.c_str(), AT_FDCWD, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
                temporaryName_ = name;
            } else if (errno != EEXIST) {
                error = reason(errno);
                abandon();
                return false;
            }
        }
        if (temporaryName_.empty()) {
            error = reason(EEXIST);
            abandon();
            return false;
        }
    }
    if (::rename(temporaryName_.c_str(), target_.c_str()) != 0) {
        error = reason(errno);
        abandon();
        return false;
    }
    temporaryName_.clear();
    const bool closed = ::close(fd_) == 0;
    if (!closed) {
        error = reason(errno);
    }
    fd_ = -1;
    // The rename itself reaches the disk with the folder.
    const std::string directory = directoryOf(target_);
    const int folder =
        ::open(directory.empty() ? "." : directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        ::fsync(folder);
        ::close(folder);
    }
    abandon();
    return closed;
}

bool writeWholeFile(const std::string& path, const uint8_t* data, size_t size, std::string& error) {
    SafeFileWriter writer;
    return writer.open(path, error) && writer.write(data, size, error) && writer.commit(error);
}

}  // namespace vorbix
