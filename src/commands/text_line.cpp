#include "commands/text_line.h"

#include <string>

#include "edit/line_input.h"
#include "edit/texts_place.h"
#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "screen/files_panel.h"
#include "screen/texts_view.h"
#include "song/song.h"

namespace vorbix {

void editSongTextLine() {
    TextsPlace& place = gTextsPlace;
    place.typing = true;
    place.typed = songText(place.line);
    place.typedCursor = place.typed.size();
    for (;;) {
        showTextsPage();
        const TypedKey key = gPlatform->waitTypedKey();
        if (key.code != 0) {
            clearMessage();
        }
        if (key.code == KeyEsc || key.code == WindowClosedCode) {
            break;
        }
        if (key.code == KeyEnter) {
            songText(place.line) = place.typed;
            break;
        }
        if (!typeIntoLine(place.typed, place.typedCursor, key, SongTextMaxBytes)) {
            showMessage(std::string(songTextName(place.line)) + ": " +
                        std::to_string(SongTextMaxBytes) + " bytes at most, no control keys");
        }
    }
    place.typing = false;
    place.typed.clear();
    place.typedCursor = 0;
}

}  // namespace vorbix
