#include "core/edit_keys.h"

#include "edit/editor_state.h"
#include "edit/session.h"
#include "platform/scan_codes.h"
#include "song/song.h"

namespace vorbix {

namespace {

constexpr int LastRow = PatternRowCount - 1;
constexpr int LastChannel = ChannelCount - 1;
constexpr int LastColumn = 6;
constexpr int PageRows = 16;

int clampRow(int row) { return row < 0 ? 0 : row > LastRow ? LastRow : row; }

}  // namespace

void extendSelectionKey() {
    EditorState& e = gEditor;
    const uint8_t key = gEditor.currentKey;
    int row = e.currentRow, channel = e.currentChannel, column = e.cursorColumn;
    switch (key) {
        case KeyUp:
            row = clampRow(row - 1);
            break;
        case KeyDown:
            row = clampRow(row + 1);
            break;
        case KeyPageUp:
            row = clampRow(row - PageRows);
            break;
        case KeyPageDown:
            row = clampRow(row + PageRows);
            break;
        case KeyHome:
            row = 0;
            break;
        case KeyEnd:
            row = LastRow;
            break;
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
    BlockSelection& s = gEdit.selection;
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
