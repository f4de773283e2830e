/*
 * Keeps the one state of the texts page, returns it to its defaults at the Modules reset stage,
 * and maps a line number to the Song's string and its label.
 */
#include "edit/texts_place.h"

#include "platform/process_reset.h"
#include "song/song.h"

namespace vorbix {

TextsPlace gTextsPlace;

void resetTextsPlace() { gTextsPlace = {}; }

namespace {
const bool TextsPlaceResetRegistered = registerReset(ResetStage::Modules, [] {
    resetTextsPlace();
    return true;
});
}  // namespace

std::string& songText(int line) {
    switch (line) {
        case TextAuthor:
            return gSong.author;
        case TextCopyright:
            return gSong.copyright;
        default:
            return gSong.title;
    }
}

const char* songTextName(int line) {
    static const char* const Names[SongTextLineCount] = {"Title", "Author", "Copyright"};
    // A line out of range reads "Title", matching songText's fallback.
    return Names[line >= 0 && line < SongTextLineCount ? line : 0];
}

}  // namespace vorbix
