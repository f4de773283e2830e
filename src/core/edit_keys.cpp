#include "core/edit_keys.h"

#include "edit/editor_state.h"
#include "edit/session.h"
#include "platform/scan_codes.h"
#include "song/song.h"

namespace vorbix {

namespace {

constexpr int LastRow = CursorLastRow;
constexpr int LastChannel = CursorLastChannel;
constexpr int LastColumn = CursorLastColumn;
constexpr int PageRows = CursorPageRows;

int clampRow(int row) { return row < 0 ? 0 : row > LastRow ? LastRow : row; }

// Where a key that moves over the rows takes `row`; false for the other keys.
bool rowAfterKey(uint8_t key, int& row) {
    switch (key) {
        case KeyUp:
            row = clampRow(row - 1);
            return true;
        case KeyDown:
            row = clampRow(row + 1);
            return true;
        case KeyPageUp:
            row = clampRow(row - PageRows);
            return true;
        case KeyPageDown:
            row = clampRow(row + PageRows);
            return true;
        case KeyHome:
            row = 0;
            return true;
        case KeyEnd:
            row = LastRow;
            return true;
        default:
            return false;
    }
}

constexpr int LastField = RowFieldCount - 1;
// The cursor column at which each field of a channel begins.
constexpr int FieldColumns[FieldsPerChannel] = {0, 2, 4};

// A selection that the cursor does not end (Ctrl + A's, or a paste's) grows
// from its side in the key's direction: its corner there becomes the end,
// the key moves it as it would move the cursor, and the cursor goes to it.
void extendWholeSelection(uint8_t key) {
    BlockSelection& s = gEdit.selection;
    const BlockRect rect = rectOf(s);
    const bool backward =
        key == KeyUp || key == KeyPageUp || key == KeyHome || key == KeyLeft || key == KeyTab;
    int row = backward ? rect.firstRow : rect.lastRow;
    int field = backward ? rect.firstField : rect.lastField;
    const int anchorRow = backward ? rect.lastRow : rect.firstRow;
    const int anchorField = backward ? rect.lastField : rect.firstField;
    if (!rowAfterKey(key, row)) {
        switch (key) {
            case KeyLeft:
                field = field > 0 ? field - 1 : 0;
                break;
            case KeyRight:
                field = field < LastField ? field + 1 : LastField;
                break;
            case KeyTab:  // the channel before, from its first field
                field = field >= FieldsPerChannel
                            ? (field / FieldsPerChannel - 1) * FieldsPerChannel
                            : field;
                break;
            default:
                return;
        }
    }
    s = {1, static_cast<uint8_t>(anchorRow), static_cast<uint8_t>(anchorField),
         static_cast<uint8_t>(row), static_cast<uint8_t>(field)};
    gEditor.currentRow = row;
    gEditor.currentChannel = field / FieldsPerChannel;
    gEditor.cursorColumn = FieldColumns[field % FieldsPerChannel];
}

}  // namespace

void extendSelectionKey() {
    EditorState& e = gEditor;
    const uint8_t key = gEditor.currentKey;
    int row = e.currentRow, channel = e.currentChannel, column = e.cursorColumn;
    if (!rowAfterKey(key, row)) {
        switch (key) {
            case KeyLeft:
                if (column > 0) {
                    --column;
                } else if (channel > 0) {
                    --channel;
                    column = LastColumn;
                }
                break;
            case KeyRight:
                if (column < LastColumn) {
                    ++column;
                } else if (channel < LastChannel) {
                    ++channel;
                    column = 0;
                }
                break;
            case KeyTab:
                if (channel > 0) {
                    --channel;
                    column = 0;
                }
                break;
            default:
                return;
        }
    }
    BlockSelection& s = gEdit.selection;
    if (s.active != 0 && (s.endRow != e.currentRow || s.endField != cursorField())) {
        extendWholeSelection(key);
        return;
    }
    if (s.active == 0) {
        s = {1, static_cast<uint8_t>(e.currentRow), static_cast<uint8_t>(cursorField()), 0, 0};
    }
    e.currentRow = row;
    e.currentChannel = channel;
    e.cursorColumn = column;
    s.endRow = static_cast<uint8_t>(row);
    s.endField = static_cast<uint8_t>(cursorField());
}

}  // namespace vorbix
