// The undo history: every change to the Song as the bytes it changed (see
// song_bytes.h), one step per key, with where the cursor stood when the key
// came. It keeps a copy of the Song as of the last step to find what a key
// changed, so nothing that changes the Song has to announce itself: the main
// loop records once per key and the history finds the difference.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "edit/block.h"

namespace vorbix {

// The cursors to show when a step is undone or redone: the EditorState fields
// that say what the musician was looking at, and the block selection.
struct EditPlace {
    uint8_t editMode;
    uint8_t pattern, row, channel, column;
    uint8_t instrument, instrumentField;
    uint8_t orderCursor;
    BlockSelection selection;
};

// One changed Song byte: its offset (0..SongByteCount-1) and both values.
struct ByteEdit {
    uint32_t offset;
    uint8_t before, after;
};
static_assert(sizeof(ByteEdit) == 8, "a ByteEdit is eight bytes");

// The song's title, author and copyright, as a step found them and left them.
struct SongTexts {
    std::string title, author, copyright;
    bool operator==(const SongTexts&) const = default;
};
struct TextsChange {
    SongTexts before, after;
};

// What a step changed besides the Song's bytes: the song file it belongs to
// and the state (see History::state) that matches that file.
struct DocumentChange {
    std::string nameBefore, nameAfter;
    uint32_t savedBefore, savedAfter;
};

class History {
public:
    static constexpr size_t DefaultMaxSteps = 100000;
    static constexpr size_t DefaultBudgetBytes = 32u << 20;

    // At most `maxSteps` steps and about `budgetBytes` of steps and edits; the
    // oldest steps go first. The newest step is always kept.
    explicit History(size_t maxSteps = DefaultMaxSteps, size_t budgetBytes = DefaultBudgetBytes);

    // Forgets every step; the Song as it is now is the start.
    void reset();
    // One step for whatever changed in the Song since the last record, undo or
    // redo, to be shown at `place`. With `document`, a step is made even when
    // no byte changed. Drops the steps that could have been redone. False when
    // no step was made.
    bool record(const EditPlace& place, const DocumentChange* document = nullptr);
    // Puts back the Song as it was before the newest step; `place` is where it
    // was made and `document` its DocumentChange or null. False when there is
    // nothing to undo.
    bool undo(EditPlace& place, const DocumentChange*& document);
    // Makes the newest undone step again; as undo otherwise.
    bool redo(EditPlace& place, const DocumentChange*& document);

    // A number naming the Song's state in the history: a state reached again
    // by undo or redo has the same number, a new one has a new number; never 0.
    uint32_t state() const;
    // The state the next recorded step will have.
    uint32_t nextState() const { return nextSerial_; }
    size_t undoSteps() const { return position_; }
    size_t redoSteps() const { return steps_.size() - position_; }
    // Bytes held by the steps and their edits, the Song copy not counted.
    size_t memoryBytes() const;

private:
    struct Step {
        uint64_t firstEdit;  // index of its first ByteEdit, counted from the very first
        uint32_t editCount;
        uint32_t serial;
        EditPlace place;
    };

    void dropRedoSteps();
    void dropOldest();
    bool songDiffers() const;
    void findChanges(int from, int to);
    void forget(uint32_t serial);

    size_t maxSteps_, budgetBytes_;
    std::vector<uint8_t> shadow_;  // the Song as of the last record, undo or redo
    std::deque<ByteEdit> edits_;
    uint64_t editsBase_ = 0;  // index of edits_.front()
    std::deque<Step> steps_;
    size_t position_ = 0;  // steps_[0, position_) are done; the rest can be redone
    std::map<uint32_t, DocumentChange> documents_;
    SongTexts shadowTexts_;                  // the texts as of the last record
    std::map<uint32_t, TextsChange> texts_;  // by step, for the steps that changed them
    uint32_t nextSerial_ = 1;
    uint32_t baseState_ = 0;  // the state before steps_.front()
};

}  // namespace vorbix
