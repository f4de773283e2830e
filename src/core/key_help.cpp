/*
 * Gives each help area its fixed heading, as a string literal that callers can keep without
 * copying or freeing.
 */
#include "core/key_help.h"

namespace vorbix {

const char* keyAreaTitle(KeyArea area) {
    switch (area) {
        case KeyArea::Global:
            return "Global";
        case KeyArea::Pattern:
            return "Pattern editor (edit mode 0)";
        case KeyArea::Instrument:
            return "Instrument editor (edit mode 1)";
        case KeyArea::OrderList:
            return "Order list editor (edit mode 2)";
        case KeyArea::Play:
            return "Playing";
        case KeyArea::Edit:
            return "Editing";
        case KeyArea::Sequence:
            return "Sequence page (left Ctrl + E)";
    }
    // Reached only by a value outside the enum, so callers get no null.
    return "";
}

}  // namespace vorbix
