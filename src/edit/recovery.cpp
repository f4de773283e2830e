/*
 * Keeps a copy of an unsaved song in a state folder so that a later run can find it. A run holds a
 * flock on its slot's lock file, so a copy whose lock is free was left behind. open comes first:
 * it lists such copies and takes a free slot, and takeOver can then change to the slot of a listed
 * one. update, writeNow and finish write the copy when it does not hold the current state; update
 * and finish delete it once nothing is unsaved.
 */
#include "edit/recovery.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "files/file_io.h"
#include "song/song_codec.h"

namespace vorbix {

namespace {

// Slot 0 has no number: it gives recovery.vbx and .recovery.lock, while slot 3 gives
// recovery-3.vbx and .recovery-3.lock.
std::string slotName(int slot, const char* prefix, const char* suffix) {
    std::string name = prefix;
    name += "recovery";
    if (slot > 0) {
        name += "-" + std::to_string(slot);
    }
    return name + suffix;
}

std::string copyName(int slot) { return slotName(slot, "", ".vbx"); }
std::string lockName(int slot) { return slotName(slot, ".", ".lock"); }

// The slot whose copy is named `name` ("recovery.vbx" 0, "recovery-N.vbx" N),
// -1 for any other name.
int slotOfCopy(const std::string& name) {
    if (name == "recovery.vbx") {
        return 0;
    }
    const std::string head = "recovery-", tail = ".vbx";
    if (name.size() <= head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0) {
        return -1;
    }
    const std::string digits = name.substr(head.size(), name.size() - head.size() - tail.size());
    // Nine digits fit an int, so stoi cannot overflow. A leading 0 is refused so that each slot
    // has one name: recovery-0.vbx and recovery-07.vbx are no copies.
    if (digits.size() > 9 || digits[0] == '0' ||
        digits.find_first_not_of("0123456789") != std::string::npos) {
        return -1;
    }
    return std::stoi(digits);
}

// The slots of the copies in `directory`, in order.
std::vector<int> slotsWithCopies(const std::string& directory) {
    std::vector<int> slots;
    DIR* folder = ::opendir(directory.c_str());
    if (folder == nullptr) {
        return slots;
    }
    while (const dirent* entry = ::readdir(folder)) {
        const int slot = slotOfCopy(entry->d_name);
        if (slot >= 0) {
            slots.push_back(slot);
        }
    }
    ::closedir(folder);
    std::sort(slots.begin(), slots.end());
    return slots;
}

// For /a/b it makes /a, then /a/b; starting at 1 skips the empty part before the first slash.
// EEXIST also comes for a plain file, so the stat at the end checks for a folder.
bool makeDirectories(const std::string& path) {
    for (size_t at = 1; at <= path.size(); ++at) {
        if (at == path.size() || path[at] == '/') {
            const std::string part = path.substr(0, at);
            if (::mkdir(part.c_str(), 0700) != 0 && errno != EEXIST) {
                return false;
            }
        }
    }
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The lock of `slot`, held; -1 when another run holds it (`busy` set) or it
// cannot be made (`busy` clear, errno saying why).
int lockSlot(const std::string& directory, int slot, bool& busy) {
    busy = false;
    const std::string lock = directory + "/" + lockName(slot);
    const int fd = ::open(lock.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        return -1;
    }
    // The lock belongs to the open descriptor, so the system frees it when a run ends, even by a
    // crash. LOCK_NB makes a held lock fail at once instead of waiting.
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        busy = errno == EWOULDBLOCK;
        const int error = errno;
        ::close(fd);
        errno = error;
        return -1;
    }
    return fd;
}

int lockSlot(const std::string& directory, int slot) {
    bool busy;
    return lockSlot(directory, slot, busy);
}

int64_t modifiedNanoseconds(const std::string& path) {
    struct stat info;
    if (::stat(path.c_str(), &info) != 0) {
        return 0;
    }
    return int64_t{info.st_mtim.tv_sec} * 1000000000 + info.st_mtim.tv_nsec;
}

}  // namespace

std::string recoveryDirectory() {
    const char* state = std::getenv("XDG_STATE_HOME");
    // A relative path is passed over, as it would depend on the working directory.
    if (state != nullptr && state[0] == '/') {
        return std::string(state) + "/vorbix";
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return std::string(home) + "/.local/state/vorbix";
    }
    return "";
}

RecoveryCopy::~RecoveryCopy() { release(); }

bool RecoveryCopy::open(const std::string& directory, std::string& error) {
    // A lock still held from an earlier open would make the own slot look like another run's,
    // since flock also conflicts between two descriptors of one process.
    release();
    leftBehind_.clear();
    if (directory.empty()) {
        error = "no state directory (neither XDG_STATE_HOME nor HOME is set)";
        return false;
    }
    if (!makeDirectories(directory)) {
        error = "cannot make " + directory + ": " + std::strerror(errno);
        return false;
    }
    directory_ = directory;
    // Every copy in the folder whose lock nobody holds was left behind.
    const std::vector<int> taken = slotsWithCopies(directory);
    for (const int slot : taken) {
        const int fd = lockSlot(directory, slot);
        if (fd >= 0) {
            leftBehind_.push_back(directory + "/" + copyName(slot));
            ::close(fd);
        }
    }
    std::stable_sort(leftBehind_.begin(), leftBehind_.end(),
                     [](const std::string& a, const std::string& b) {
                         return modifiedNanoseconds(a) > modifiedNanoseconds(b);
                     });
    // The own slot: the first with no copy and no other run. There is no
    // last slot: past the copies and the runs there is always a free one, so
    // a session keeps a copy however many were left behind.
    for (int slot = 0;; ++slot) {
        // taken was read before the locks were tried; access also finds a copy made since. With
        // copies in slots 0 and 1 and another run holding 2, slot 3 is taken.
        if (std::binary_search(taken.begin(), taken.end(), slot) ||
            ::access((directory + "/" + copyName(slot)).c_str(), F_OK) == 0) {
            continue;
        }
        bool busy;
        const int fd = lockSlot(directory, slot, busy);
        if (fd >= 0) {
            lockFd_ = fd;
            path_ = directory + "/" + copyName(slot);
            return true;
        }
        // An error other than a held lock, such as a folder without write permission, could meet
        // every slot and the loop has no end of its own.
        if (!busy) {
            error = "cannot lock a recovery slot in " + directory + ": " + std::strerror(errno);
            return false;
        }
    }
}

bool RecoveryCopy::takeOver(const std::string& copy) {
    const std::string folder = directory_ + "/";
    if (copy.compare(0, folder.size(), folder) != 0) {
        return false;
    }
    const int slot = slotOfCopy(copy.substr(folder.size()));
    if (slot < 0) {
        return false;
    }
    const int fd = lockSlot(directory_, slot);
    if (fd < 0) {
        return false;
    }
    // The own lock is given up only once the new one is held, so a failure leaves the current slot
    // as it was.
    release();
    lockFd_ = fd;
    path_ = copy;
    present_ = true;
    leftBehind_.erase(std::remove(leftBehind_.begin(), leftBehind_.end(), copy), leftBehind_.end());
    return true;
}

void RecoveryCopy::update(uint32_t now, bool unsaved, uint32_t state) {
    if (lockFd_ < 0) {
        return;
    }
    if (!unsaved) {
        remove();
        return;
    }
    // A failed write is tried again a second later, not at every frame.
    const bool due = !attempted_ || now - attemptedAt_ >= RecoveryIntervalTicks;
    // The tick difference is unsigned and stays right when the counter wraps: from 0xFFFFFFF0 to
    // 0x10 is 32 ticks. A state already held is not written again.
    if (!due || (holds_ && state == heldState_)) {
        return;
    }
    attempted_ = true;
    attemptedAt_ = now;
    if (write()) {
        holds_ = true;
        heldState_ = state;
    }
}

void RecoveryCopy::finish(bool unsaved, uint32_t state) {
    if (lockFd_ < 0) {
        return;
    }
    if (!unsaved) {
        remove();
    } else if (!holds_ || state != heldState_) {
        // Unsaved work stays on disk; the release below frees its lock, so the next open lists it
        // as left behind.
        write();
    }
    release();
}

void RecoveryCopy::writeNow(bool unsaved, uint32_t state) {
    if (lockFd_ < 0 || !unsaved || (holds_ && state == heldState_)) {
        return;
    }
    if (write()) {
        holds_ = true;
        heldState_ = state;
    }
}

void RecoveryCopy::setSongName(const std::string& fileName) {
    // The name is made absolute because a run started in another folder may read it: tune.vbx in
    // /music becomes /music/tune.vbx.
    if (fileName.empty() || fileName[0] == '/') {
        songName_ = fileName;
        return;
    }
    char here[4096];
    songName_ =
        ::getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + fileName : fileName;
}

std::string RecoveryCopy::songNameOf(const std::string& copy) {
    std::vector<uint8_t> bytes;
    std::string error;
    if (!readWholeFile(copy + ".name", 4096, bytes, error) || bytes.size() > 4096) {
        return "";
    }
    std::string name(bytes.begin(), bytes.end());
    return name.find('\0') == std::string::npos ? name : "";
}

// The name goes beside the copy whole or not at all, like the copy.
bool RecoveryCopy::writeName() {
    const std::string namePath = path_ + ".name";
    // Without a song name, a .name file from earlier must go, or songNameOf would give the copy a
    // name that is not its own.
    if (songName_.empty()) {
        ::unlink(namePath.c_str());
    } else {
        std::string error;
        if (!writeWholeFile(namePath, reinterpret_cast<const uint8_t*>(songName_.data()),
                            songName_.size(), error)) {
            return false;
        }
    }
    writtenName_ = songName_;
    nameWritten_ = true;
    return true;
}

bool RecoveryCopy::write() {
    const std::vector<uint8_t> song = encodeSong();
    const uint8_t* bytes = song.data();
    const size_t size = song.size();
    // Whenever the program stops, the copy is a whole song file, the old or
    // the new one, and a power cut keeps it: the writer flushes the file and
    // its folder before it counts as written.
    std::string error;
    if (!writeWholeFile(path_, bytes, size, error)) {
        const std::string problem = "cannot write the recovery copy " + path_ + ": " + error;
        // problemChanges_ rises only when the message changes or clears, so a failure repeated
        // with the same message counts once.
        if (problem != problem_) {
            problem_ = problem;
            ++problemChanges_;
        }
        return false;
    }
    if (!problem_.empty()) {
        problem_.clear();
        ++problemChanges_;
    }
    present_ = true;
    ++writes_;
    // The copy counts as written even when its name fails; writtenName_ then keeps its old value
    // and the next write tries the name again.
    if (!nameWritten_ || writtenName_ != songName_) {
        writeName();
    }
    return true;
}

void RecoveryCopy::remove() {
    if (present_) {
        ::unlink(path_.c_str());
        ::unlink((path_ + ".name").c_str());
        present_ = false;
        nameWritten_ = false;
    }
    // Clearing attempted_ lets the next unsaved change be written at once, without waiting out the
    // interval.
    attempted_ = false;
    holds_ = false;
}

void RecoveryCopy::release() {
    if (lockFd_ >= 0) {
        ::close(lockFd_);
        lockFd_ = -1;
    }
}

}  // namespace vorbix
