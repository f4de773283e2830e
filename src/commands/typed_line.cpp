#include "commands/typed_line.h"

#include "edit/line_input.h"
#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "screen/files_panel.h"

namespace vorbix {

bool typeLine(const TypedLine& typed) {
    for (;;) {
        typed.show();
        const TypedKey key = gPlatform->waitTypedKey();
        if (key.code != 0) {
            clearMessage();
        }
        if (key.code == KeyEsc || key.code == WindowClosedCode) {
            return false;
        }
        if (key.code == KeyEnter) {
            if (typed.enter()) {
                return true;
            }
            continue;
        }
        if (!typeIntoLine(typed.line, typed.cursor, key, typed.limit) && typed.refused) {
            typed.refused();
        }
    }
}

}  // namespace vorbix
