#include "edit/block.h"

#include <algorithm>

#include "edit/editor_state.h"

namespace vorbix {

int fieldOfColumn(int cursorColumn) {
    if (cursorColumn <= 1) {
        return NoteField;
    }
    return cursorColumn <= 3 ? InstrumentField : EffectField;
}

int cursorField() {
    return FieldsPerChannel * gEditor.currentChannel + fieldOfColumn(gEditor.cursorColumn);
}

BlockRect rectOf(const BlockSelection& s) {
    return {std::min(s.anchorRow, s.endRow), std::max(s.anchorRow, s.endRow),
            std::min(s.anchorField, s.endField), std::max(s.anchorField, s.endField)};
}

bool fieldSelected(const BlockSelection& selection, int row, int field) {
    if (selection.active == 0) {
        return false;
    }
    const BlockRect r = rectOf(selection);
    return row >= r.firstRow && row <= r.lastRow && field >= r.firstField && field <= r.lastField;
}

}  // namespace vorbix
