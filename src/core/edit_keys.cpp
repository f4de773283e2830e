#include "core/edit_keys.h"

#include "edit/session.h"
#include "platform/scan_codes.h"
#include "screen/console.h"
#include "song/song.h"

namespace vorbix {

namespace {

constexpr uint8_t KeyZ = scanCode("Z"), KeyX = scanCode("X"), KeyC = scanCode("C"),
                  KeyV = scanCode("V"), KeyA = scanCode("A"), KeyQ = scanCode("Q");
constexpr int LastRow = PatternRowCount - 1;
constexpr int LastChannel = ChannelCount - 1;
constexpr int LastColumn = 6;
constexpr int PageRows = 16;
constexpr int Octave = 12;

int clampRow(int row) { return row < 0 ? 0 : row > LastRow ? LastRow : row; }

// The pattern cursor moved as the key moves it alone, but held at the
// Pattern's edges instead of wrapping round, and the selection's end taken
// along from where it began.
bool extendSelection(uint8_t key) {
    EditorState& e = gEditor;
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
            return false;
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
    return true;
}

bool patternChord(uint8_t key, bool ctrl, bool shift, bool alt) {
    if (gEditor.editMode != 0) {
        return false;
    }
    if (ctrl && !alt) {
        switch (key) {
            case KeyA:
                selectAllKey();
                return true;
            case KeyC:
                copySelection();
                return true;
            case KeyX:
                cutSelection();
                return true;
            case KeyV:
                pasteClipboard(shift);
                return true;
            default:
                return false;
        }
    }
    if (alt && !ctrl) {
        switch (key) {
            case KeyQ:
                transposeSelection(shift ? Octave : 1);
                return true;
            case KeyA:
                transposeSelection(shift ? -Octave : -1);
                return true;
            case KeyS:
                if (!shift) {
                    setSelectionInstrument();
                    return true;
                }
                return false;
            default:
                return false;
        }
    }
    return shift && !ctrl && !alt && extendSelection(key);
}

// The keys the editor had before the chords: every key alone, left Ctrl with
// G, P, L or S, and Enter with anything.
bool isEditorKey(uint8_t key, const ModifierState& mods) {
    if (key == 0) {
        return false;
    }
    if (key == KeyEnter || !anyModifierHeld()) {
        return true;
    }
    return mods.leftCtrl != 0 && (key == KeyG || key == KeyP || key == KeyL || key == KeyS);
}

}  // namespace

void handleEditKey() {
    const uint8_t key = gEditor.currentKey;
    const ModifierState& mods = gConsole.modifiers;
    if (isEditorKey(key, mods)) {
        gEdit.selection = {};
        return;
    }
    const bool ctrl = mods.leftCtrl != 0 || mods.rightCtrl != 0;
    const bool shift = mods.leftShift != 0 || mods.rightShift != 0;
    const bool alt = mods.leftAlt != 0 || mods.rightAlt != 0;
    if (ctrl && !alt && key == KeyZ) {
        if (shift) {
            redoChange();
        } else {
            undoChange();
        }
        return;
    }
    if (ctrl && !alt && key == KeyY) {
        redoChange();
        return;
    }
    patternChord(key, ctrl, shift, alt);
}

}  // namespace vorbix
