#include "playback/nes_machine.h"

#include <algorithm>
#include <chrono>
#include <cstring>
#include <span>

#include "song/song_codec.h"

namespace vorbix {

namespace {

using Clock = std::chrono::steady_clock;

// About a second of frames: the sound queued ahead of the device never
// reaches back further.
constexpr size_t MarksKept = 64;

// The program ROM in the image: behind the 16-byte header, 32 KiB at $8000.
constexpr size_t ImagePrgAt = 16;
constexpr size_t ImagePrgBytes = 32768;
// About 4 ms of the core's time to put patches in (see Core::patchRom).
constexpr size_t PatchBudget = 500000;

double msSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

}  // namespace

bool NesMachine::open(std::string& error) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) {
        return true;
    }
    core_ = std::make_unique<nescore::Core>();
    if (!core_->open(nescore::Core::defaultPath(), error)) {
        core_.reset();
        return false;
    }
    open_ = true;
    return true;
}

void NesMachine::close() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    open_ = false;
    pending_.clear();
    pendingAt_ = 0;
    core_.reset();
    loaded_.clear();
    seen_.clear();
}

bool NesMachine::isOpen() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

bool NesMachine::start(const std::vector<uint8_t>& image, size_t songAt, std::string& error) {
    const Clock::time_point began = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    if (!open_) {
        error = "the emulator core is not loaded";
        return false;
    }
    songAt_ = songAt;
    if (bringIn(image, false, true, error) == Update::Failed || !core_->loadState(powerOn_)) {
        if (error.empty()) {
            error = "the emulator core refused the machine's state";
        }
        core_->unloadImage();
        loaded_.clear();
        return false;
    }
    // The reset's frames are silent and nobody waits for them.
    for (int i = 0; i < PlayerLeadInFrames; ++i) {
        core_->runFrame();
    }
    core_->clearAudio();
    pending_.clear();
    pendingAt_ = 0;
    marks_.clear();
    queuedFromFrames_ = rendered_;
    now_ = readPosition();
    running_ = true;
    startMs_ = msSince(began);
    return true;
}

NesMachine::Update NesMachine::update(const std::vector<uint8_t>& image, bool mayLoad,
                                      std::string& error) {
    const Clock::time_point began = Clock::now();
    std::lock_guard<std::mutex> lock(mutex_);
    if (!running_) {
        error = "nothing is playing";
        return Update::Failed;
    }
    const Update done = bringIn(image, true, mayLoad, error);
    if (done == Update::Failed) {
        running_ = false;
    }
    if (done != Update::Deferred) {
        swapMs_ = msSince(began);
    }
    return done;
}

NesMachine::Update NesMachine::bringIn(const std::vector<uint8_t>& image, bool keepState,
                                       bool mayLoad, std::string& error) {
    const bool sameFrame = core_->imageLoaded() && core_->canPatchRom() &&
                           image.size() == loaded_.size() &&
                           image.size() >= ImagePrgAt + ImagePrgBytes &&
                           std::equal(image.begin(), image.begin() + ImagePrgAt, loaded_.begin()) &&
                           std::equal(image.begin() + ImagePrgAt + ImagePrgBytes, image.end(),
                                      loaded_.begin() + ImagePrgAt + ImagePrgBytes);
    // A song started afresh finds the count 0, as init leaves it; a song
    // changed under the running player sees it move on.
    if (!keepState) {
        songChanges_ = 0;
    }
    if (!sameFrame) {
        songChanges_ = uint8_t(songChanges_ + (keepState ? 1 : 0));
        return load(image, keepState, error) ? Update::Loaded : Update::Failed;
    }
    // Patching a new address costs in proportion to those patched already:
    // beyond the budget, patching only what differs from the loaded image,
    // or else loading the image, is the cheaper way.
    size_t changed = 0;
    size_t fresh = 0;
    size_t fromLoaded = 0;
    for (size_t i = ImagePrgAt; i < ImagePrgAt + ImagePrgBytes; ++i) {
        if (image[i] != seen_[i]) {
            ++changed;
            fresh += patched_[i - ImagePrgAt] ? 0 : 1;
        }
        fromLoaded += image[i] != loaded_[i] ? 1 : 0;
    }
    if (changed == 0) {
        return Update::Patched;
    }
    songChanges_ = uint8_t(songChanges_ + (keepState ? 1 : 0));
    const bool incremental = fresh * (patches_ + fresh / 2) <= PatchBudget;
    if (!incremental && fromLoaded * fromLoaded / 2 > PatchBudget) {
        if (!mayLoad) {
            return Update::Deferred;
        }
        return load(image, keepState, error) ? Update::Loaded : Update::Failed;
    }
    if (!incremental) {
        core_->clearRomPatches();
        patched_.assign(ImagePrgBytes, false);
        patches_ = 0;
        seen_ = loaded_;
    }
    std::vector<nescore::RomPatch> patches;
    for (size_t i = ImagePrgAt; i < ImagePrgAt + ImagePrgBytes; ++i) {
        if (image[i] != seen_[i]) {
            const size_t at = i - ImagePrgAt;
            patches.push_back({static_cast<uint16_t>(0x8000 + at), image[i]});
            if (!patched_[at]) {
                patched_[at] = true;
                ++patches_;
            }
        }
    }
    if (!core_->patchRom(patches)) {
        return load(image, keepState, error) ? Update::Loaded : Update::Failed;
    }
    seen_ = image;
    return Update::Patched;
}

bool NesMachine::load(const std::vector<uint8_t>& image, bool keepState, std::string& error) {
    std::vector<uint8_t> state;
    if (keepState && !core_->saveState(state)) {
        error = "the emulator core cannot save the machine's state";
        return false;
    }
    core_->unloadImage();
    loaded_.clear();
    ++imagesLoaded_;
    if (!core_->loadImage("vorbix playback", image, error)) {
        core_->unloadImage();
        return false;
    }
    if (static_cast<int>(core_->sampleRate() + 0.5) != SoundStreamRate) {
        error = "the emulator core plays at " + std::to_string(core_->sampleRate()) + " Hz, not " +
                std::to_string(SoundStreamRate);
        core_->unloadImage();
        return false;
    }
    core_->keepPictures(false);
    if (!core_->saveState(powerOn_) || (keepState && !core_->loadState(state))) {
        error = "the emulator core cannot keep the machine's state";
        core_->unloadImage();
        return false;
    }
    loaded_ = image;
    seen_ = image;
    patched_.assign(ImagePrgBytes, false);
    patches_ = 0;
    return true;
}

void NesMachine::stop() {
    std::lock_guard<std::mutex> lock(mutex_);
    running_ = false;
    pending_.clear();
    pendingAt_ = 0;
}

bool NesMachine::running() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return running_;
}

void NesMachine::setMuteMask(uint8_t mask) {
    std::lock_guard<std::mutex> lock(mutex_);
    muteMask_ = mask;
}

PlayerPosition NesMachine::readPosition() {
    PlayerPosition position;
    const std::span<uint8_t> ram = core_ ? core_->systemRam() : std::span<uint8_t>{};
    if (ram.size() > PlayerMuteRam) {
        position.entry = ram[PlayerEntryRam];
        position.row = ram[PlayerRowRam];
        position.frame = ram[PlayerFrameRam];
        position.stopped = ram[PlayerStoppedRam] != 0;
    }
    // The order list as the machine reads it: behind the header and the
    // instruments, `length` entries.
    const size_t song = ImagePrgAt + songAt_;
    if (seen_.size() > song + SongFileHeaderBytes) {
        const size_t instruments = seen_[song + SongHeaderInstrumentCountAt];
        const size_t length = seen_[song + SongHeaderLengthAt];
        const size_t at = song + SongFileHeaderBytes + PackedInstrumentBytes * instruments +
                          static_cast<size_t>(position.entry);
        if (static_cast<size_t>(position.entry) < length && at < seen_.size()) {
            position.pattern = seen_[at];
        }
    }
    return position;
}

void NesMachine::runFrame() {
    if (!core_) {
        running_ = false;
        return;
    }
    if (const std::span<uint8_t> ram = core_->systemRam(); ram.size() > PlayerSongChangesRam) {
        ram[PlayerMuteRam] = muteMask_;
        ram[PlayerSongChangesRam] = songChanges_;
    }
    core_->clearAudio();
    core_->runFrame();
    const PlayerPosition before = now_;
    now_ = readPosition();
    // The player looks the pattern up when a row begins: within the row the
    // one it found then sounds, whatever an edit made of the order list.
    if (!marks_.empty() && now_.entry == before.entry && now_.row == before.row &&
        now_.frame != 0) {
        now_.pattern = before.pattern;
    }
    marks_.push_back(FrameMark{queuedFromFrames_, now_});
    if (marks_.size() > MarksKept) {
        marks_.pop_front();
    }
    const std::vector<int16_t>& audio = core_->audio();
    // Whatever the last frame left is handed out first.
    pending_.erase(pending_.begin(), pending_.begin() + static_cast<ptrdiff_t>(pendingAt_));
    pendingAt_ = 0;
    pending_.insert(pending_.end(), audio.begin(), audio.end());
    queuedFromFrames_ += audio.size() / 2;
}

void NesMachine::renderSound(int16_t* out, size_t frames) {
    std::lock_guard<std::mutex> lock(mutex_);
    size_t done = 0;
    while (done < frames) {
        if (pendingAt_ >= pending_.size()) {
            if (!running_) {
                break;
            }
            runFrame();
            if (pending_.size() == pendingAt_) {
                break;  // a core that makes no sound must not hold the thread
            }
            continue;
        }
        const size_t available = (pending_.size() - pendingAt_) / 2;
        const size_t take = std::min(available, frames - done);
        std::memcpy(out + 2 * done, pending_.data() + pendingAt_, take * 2 * sizeof(int16_t));
        pendingAt_ += take * 2;
        done += take;
    }
    if (done < frames) {
        std::memset(out + 2 * done, 0, (frames - done) * 2 * sizeof(int16_t));
    }
    rendered_ += frames;
}

PlayerPosition NesMachine::positionHeard(uint64_t queued) const {
    std::lock_guard<std::mutex> lock(mutex_);
    const uint64_t heard = rendered_ > queued ? rendered_ - queued : 0;
    for (auto mark = marks_.rbegin(); mark != marks_.rend(); ++mark) {
        if (mark->firstSample <= heard) {
            return mark->position;
        }
    }
    return marks_.empty() ? now_ : marks_.front().position;
}

PlayerPosition NesMachine::positionNow() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return now_;
}

uint64_t NesMachine::framesRendered() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return rendered_;
}

double NesMachine::lastStartMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return startMs_;
}

double NesMachine::lastSwapMs() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return swapMs_;
}

int NesMachine::imagesLoaded() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return imagesLoaded_;
}

}  // namespace vorbix
