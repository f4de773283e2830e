#include "commands/text_line.h"

#include <string>

#include "commands/typed_line.h"
#include "edit/texts_place.h"
#include "screen/files_panel.h"
#include "screen/texts_view.h"
#include "song/song.h"

namespace vorbix {

void editSongTextLine() {
    TextsPlace& place = gTextsPlace;
    place.typing = true;
    place.typed = songText(place.line);
    place.typedCursor = place.typed.size();
    typeLine({place.typed, place.typedCursor, SongTextMaxBytes, showTextsPage,
              [&] {
                  songText(place.line) = place.typed;
                  return true;
              },
              [&] {
                  showMessage(std::string(songTextName(place.line)) + ": " +
                              std::to_string(SongTextMaxBytes) + " bytes at most, no control keys");
              }});
    place.typing = false;
    place.typed.clear();
    place.typedCursor = 0;
}

}  // namespace vorbix
