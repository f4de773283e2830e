// The recovery copy: while the Song has unsaved changes, a song file of it is
// kept in the state directory, rewritten at most once a second, so that a
// crash, a kill or a power cut loses at most about a second of work.
//
// Each running editor owns one slot of the directory: the copy
// "recovery.vbx" (or "recovery-N.vbx", N = 1, 2 ..., while others run or
// copies left behind hold the lower slots: there is no last slot) and
// the lock ".recovery.lock" (".recovery-N.lock") it holds while it runs. A copy
// whose lock nobody holds was left behind by a run that did not end cleanly;
// it is never overwritten until a run takes it over to recover it. Beside each
// copy, "recovery.vbx.name" holds the song file the work belongs to.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace vorbix {

constexpr uint32_t RecoveryIntervalTicks = 50;  // one second of TickCounter

// $XDG_STATE_HOME/vorbix when that is an absolute path, else
// $HOME/.local/state/vorbix; "" when neither can be named.
std::string recoveryDirectory();

class RecoveryCopy {
public:
    RecoveryCopy() = default;
    RecoveryCopy(const RecoveryCopy&) = delete;
    RecoveryCopy& operator=(const RecoveryCopy&) = delete;
    ~RecoveryCopy();

    // Makes `directory` (mode 0700) when missing, takes the first free slot
    // and lists the copies left behind. False, with the reason in `error`,
    // when the directory or a slot's lock cannot be made.
    bool open(const std::string& directory, std::string& error);
    // The copies left behind, newest first.
    const std::vector<std::string>& leftBehind() const { return leftBehind_; }
    // Takes over the slot of `copy` (one of leftBehind) instead of the own one,
    // so that the recovered song goes on in the same file. False when another
    // run took it meanwhile.
    bool takeOver(const std::string& copy);

    // Once per main-loop iteration with the TickCounter, whether there are
    // unsaved changes and the history's state: writes the copy when the Song
    // changed since the last copy and a second has passed since it was
    // written; removes it when there are no unsaved changes.
    void update(uint32_t now, bool unsaved, uint32_t state);
    // At a clean exit: a copy of the last changes when some are unsaved,
    // else no copy. Releases the slot.
    void finish(bool unsaved, uint32_t state);
    // A copy of the last changes now, when some are unsaved and the copy
    // does not hold them yet, whenever the last write was: the last write of
    // a run that a signal ends. The slot stays the run's until the process
    // is gone, so the next run finds the copy left behind.
    void writeNow(bool unsaved, uint32_t state);
    // Why the last write failed, as a line ("cannot write the recovery copy
    // PATH: REASON"); "" while the writes succeed. problemChanges() counts
    // each change of it (a first failure, a failure for another reason, a
    // write that succeeds after failures), for a caller to say it again.
    const std::string& problem() const { return problem_; }
    int problemChanges() const { return problemChanges_; }
    // The song file the work belongs to ("" for none), kept beside the copy
    // (in PATH.name, as an absolute path) from its next write on.
    void setSongName(const std::string& fileName);
    // The song file a copy's work belongs to, "" when it has none or no one knows.
    static std::string songNameOf(const std::string& copy);

    // The copy's path ("" before open).
    const std::string& path() const { return path_; }
    // Copies written so far.
    int writes() const { return writes_; }

private:
    bool write();
    bool writeName();
    void remove();
    void release();

    std::string directory_, path_;
    int lockFd_ = -1;
    bool present_ = false;    // the copy is on disk
    bool attempted_ = false;  // a write was tried since the copy was last removed
    uint32_t attemptedAt_ = 0;
    bool holds_ = false;  // the copy holds the history state heldState_
    uint32_t heldState_ = 0;
    int writes_ = 0;
    std::string songName_;     // as setSongName made it absolute
    std::string writtenName_;  // what PATH.name holds
    bool nameWritten_ = false;
    std::string problem_;
    int problemChanges_ = 0;
    std::vector<std::string> leftBehind_;
};

}  // namespace vorbix
