/*
 * Finds what has changed since the last step by comparing the Song with shadow_, a copy kept from
 * then, and stores each changed byte with its old and new value. Steps own consecutive runs in
 * edits_, and position_ divides the done steps from those redo can bring back. Text and document
 * changes sit in maps keyed by the step's serial. Record, undo and redo leave the copy equal to
 * the Song, so the next record sees only newer changes.
 */
#include "edit/history.h"

#include <cstring>

#include "edit/song_bytes.h"

namespace vorbix {

namespace {

SongTexts songTexts() { return {gSong.title, gSong.author, gSong.copyright}; }

void putSongTexts(const SongTexts& texts) {
    gSong.title = texts.title;
    gSong.author = texts.author;
    gSong.copyright = texts.copyright;
}

size_t textsBytes(const SongTexts& texts) {
    return texts.title.capacity() + texts.author.capacity() + texts.copyright.capacity();
}

}  // namespace

// A limit of 0 becomes 1, since record keeps its newest step whatever the limits say.
History::History(size_t maxSteps, size_t budgetBytes)
    : maxSteps_(maxSteps < 1 ? 1 : maxSteps), budgetBytes_(budgetBytes) {}

// nextSerial_ runs on through a reset, so a state number taken before it does not match one given
// after it.
void History::reset() {
    shadow_.resize(SongByteCount);
    readSongBytes(shadow_.data());
    edits_.clear();
    editsBase_ = 0;
    steps_.clear();
    position_ = 0;
    documents_.clear();
    shadowTexts_ = songTexts();
    texts_.clear();
    baseState_ = nextSerial_++;
}

// Steps with serials 5, 6 and 7 and position_ 2 give 6, the last step done; with everything undone
// it is baseState_.
uint32_t History::state() const {
    return position_ == 0 ? baseState_ : steps_[position_ - 1].serial;
}

size_t History::memoryBytes() const {
    size_t bytes = edits_.size() * sizeof(ByteEdit) + steps_.size() * sizeof(Step);
    for (const auto& [serial, document] : documents_) {
        bytes += sizeof serial + sizeof document + document.nameBefore.capacity() +
                 document.nameAfter.capacity();
    }
    for (const auto& [serial, change] : texts_) {
        bytes +=
            sizeof serial + sizeof change + textsBytes(change.before) + textsBytes(change.after);
    }
    return bytes;
}

// Has to run before record appends edits, because it cuts edits_ at the first undone step.
// firstEdit counts from the very first edit, so with editsBase_ 100 a firstEdit of 130 is index
// 30.
void History::dropRedoSteps() {
    if (position_ == steps_.size()) {
        return;
    }
    edits_.resize(steps_[position_].firstEdit - editsBase_);
    for (size_t i = position_; i < steps_.size(); ++i) {
        forget(steps_[i].serial);
    }
    steps_.resize(position_);
}

// Needs at least one done step, or position_ would wrap below 0. The state after the dropped step
// becomes the base; oldest refers into steps_, so it is read before pop_front.
void History::dropOldest() {
    const Step& oldest = steps_.front();
    edits_.erase(edits_.begin(), edits_.begin() + oldest.editCount);
    editsBase_ += oldest.editCount;
    forget(oldest.serial);
    baseState_ = oldest.serial;
    steps_.pop_front();
    --position_;
}

void History::forget(uint32_t serial) {
    documents_.erase(serial);
    texts_.erase(serial);
}

// Appends an edit for each byte in [from, to) that differs from the copy.
void History::findChanges(int from, int to) {
    for (int offset = from; offset < to; ++offset) {
        const uint8_t now = *songByte(offset);
        if (now != shadow_[offset]) {
            edits_.push_back({static_cast<uint32_t>(offset), shadow_[offset], now});
            // Bringing the copy along at once means an offset appears at most once in a step.
            shadow_[offset] = now;
        }
    }
}

bool History::songDiffers() const {
    for (int p = 0; p < PatternCount; ++p) {
        const int at = SongBytesPatterns + p * PatternCellBytes;
        if (std::memcmp(gSong.patterns[p], shadow_.data() + at, PatternCellBytes) != 0) {
            return true;
        }
    }
    for (int offset = SongBytesOrderList; offset < SongBytesSequences; ++offset) {
        if (*songByte(offset) != shadow_[offset]) {
            return true;
        }
    }
    return std::memcmp(gSong.sequences, shadow_.data() + SongBytesSequences,
                       sizeof gSong.sequences) != 0 ||
           !(songTexts() == shadowTexts_);
}

bool History::record(const EditPlace& place, const DocumentChange* document) {
    // Without an earlier reset there is no copy to compare with, so the Song as it stands becomes
    // the start and earlier changes are not recorded.
    if (shadow_.size() != static_cast<size_t>(SongByteCount)) {
        reset();
    }
    if (document == nullptr && !songDiffers()) {
        return false;
    }
    dropRedoSteps();
    const size_t editsBefore = edits_.size();
    // A key changes a few Cells: the Patterns are compared a whole block at a time.
    for (int p = 0; p < PatternCount; ++p) {
        const int at = SongBytesPatterns + p * PatternCellBytes;
        if (std::memcmp(gSong.patterns[p], shadow_.data() + at, PatternCellBytes) != 0) {
            findChanges(at, at + PatternCellBytes);
        }
    }
    findChanges(SongBytesOrderList, SongBytesSequences);
    // The sequences too, a sequence at a time.
    const auto* sequence = reinterpret_cast<const uint8_t*>(gSong.sequences);
    for (int at = SongBytesSequences; at < SongByteCount; at += SequenceBytes) {
        if (std::memcmp(sequence, shadow_.data() + at, SequenceBytes) != 0) {
            findChanges(at, at + SequenceBytes);
        }
        sequence += SequenceBytes;
    }
    const uint32_t serial = nextSerial_++;
    SongTexts texts = songTexts();
    if (!(texts == shadowTexts_)) {
        texts_[serial] = {shadowTexts_, texts};
        shadowTexts_ = std::move(texts);
    }
    steps_.push_back({editsBase_ + editsBefore, static_cast<uint32_t>(edits_.size() - editsBefore),
                      serial, place});
    ++position_;
    if (document != nullptr) {
        documents_[serial] = *document;
    }
    // position_ equals the step count here, so dropOldest takes away a done step; a single step
    // over the budget stays.
    while (steps_.size() > 1 && (steps_.size() > maxSteps_ || memoryBytes() > budgetBytes_)) {
        dropOldest();
    }
    return true;
}

bool History::undo(EditPlace& place, const DocumentChange*& document) {
    if (position_ == 0) {
        return false;
    }
    const Step& step = steps_[position_ - 1];
    const size_t first = step.firstEdit - editsBase_;
    for (size_t i = first + step.editCount; i > first; --i) {
        const ByteEdit& edit = edits_[i - 1];
        *songByte(edit.offset) = edit.before;
        // The copy follows the Song; otherwise the next record would take the undo for a new
        // change.
        shadow_[edit.offset] = edit.before;
    }
    if (const auto change = texts_.find(step.serial); change != texts_.end()) {
        putSongTexts(change->second.before);
        shadowTexts_ = change->second.before;
    }
    --position_;
    place = step.place;
    const auto found = documents_.find(step.serial);
    // The pointer leads into documents_ and holds until this step is dropped or the history is
    // reset.
    document = found == documents_.end() ? nullptr : &found->second;
    return true;
}

bool History::redo(EditPlace& place, const DocumentChange*& document) {
    if (position_ == steps_.size()) {
        return false;
    }
    // The step at position_ is the one undone last, so redo goes through the steps in the reverse
    // order of undo.
    const Step& step = steps_[position_];
    const size_t first = step.firstEdit - editsBase_;
    for (size_t i = first; i < first + step.editCount; ++i) {
        const ByteEdit& edit = edits_[i];
        *songByte(edit.offset) = edit.after;
        shadow_[edit.offset] = edit.after;
    }
    if (const auto change = texts_.find(step.serial); change != texts_.end()) {
        putSongTexts(change->second.after);
        shadowTexts_ = change->second.after;
    }
    ++position_;
    place = step.place;
    const auto found = documents_.find(step.serial);
    document = found == documents_.end() ? nullptr : &found->second;
    return true;
}

}  // namespace vorbix
