#include "edit/editor_state.h"
#include "editors/editors.h"
#include "song/song.h"

namespace vorbix {

namespace {

constexpr int LastEntry = OrderListSize - 1;
constexpr int LastPattern = PatternCount - 1;

// A loaded song may list a pattern number no Pattern has; the view must still
// show an existing one.
void showPatternUnderCursor() {
    const int entry = gSong.orderList[gEditor.orderCursor];
    gEditor.currentPattern = entry > LastPattern ? LastPattern : entry;
}

bool cursorOnEntry() { return gEditor.orderCursor >= 0 && gEditor.orderCursor <= LastEntry; }

// Raised or lowered by one, then held within the pattern numbers; an entry
// beyond them from a loaded song comes back to the last Pattern.
void changeEntry(int step) {
    if (!cursorOnEntry()) {
        return;
    }
    uint8_t& entry = gSong.orderList[gEditor.orderCursor];
    int value = entry + step;
    if (value < 0) {
        value = 0;
    }
    if (value > LastPattern) {
        value = LastPattern;
    }
    entry = static_cast<uint8_t>(value);
}

}  // namespace

void orderCursorDown() {
    EditorState& e = gEditor;
    ++e.orderCursor;
    if (e.orderCursor > gSong.songLength) {
        e.orderCursor = gSong.songLength;
    }
    // A 128-entry song from a file has its append position outside the list.
    if (e.orderCursor > LastEntry) {
        e.orderCursor = LastEntry;
    }
    if (e.orderCursor < 0) {
        e.orderCursor = 0;
    }
    showPatternUnderCursor();
}

void orderCursorUp() {
    EditorState& e = gEditor;
    --e.orderCursor;
    if (e.orderCursor < 0) {
        e.orderCursor = 0;
    }
    if (e.orderCursor > LastEntry) {
        e.orderCursor = LastEntry;
    }
    showPatternUnderCursor();
}

void orderEntryUp() { changeEntry(+1); }

void orderEntryDown() { changeEntry(-1); }

void orderInsertEntry() {
    const EditorState& e = gEditor;
    Song& s = gSong;
    uint8_t* entries = s.orderList;
    ++s.songLength;
    if (s.songLength > MaxSongLength) {
        s.songLength = MaxSongLength;
    }
    if (s.songLength < 1) {
        s.songLength = 1;
    }
    // At the full length the last used entry moves on into the spare entry 127.
    for (int i = s.songLength; i >= e.orderCursor + 1; --i) {
        entries[i] = entries[i - 1];
    }
    if (cursorOnEntry()) {
        entries[e.orderCursor] = 0;
    }
}

void orderDeleteEntry() {
    const EditorState& e = gEditor;
    Song& s = gSong;
    uint8_t* entries = s.orderList;
    --s.songLength;
    if (s.songLength < 1) {
        s.songLength = 1;
    } else if (s.songLength > 1) {
        // A list of two only loses its second entry, wherever the cursor
        // stands (that entry stays behind as the spare entry 1); longer
        // lists close the gap under the cursor.
        const int end = s.songLength < LastEntry ? s.songLength : LastEntry;
        for (int i = e.orderCursor < 0 ? 0 : e.orderCursor; i < end; ++i) {
            entries[i] = entries[i + 1];
            entries[i + 1] = 0;
        }
    }
}

}  // namespace vorbix
