#include "edit/texts_place.h"
#include "editors/editors.h"

namespace vorbix {

void openTextsPage() { gTextsPlace.open = true; }

void closeTextsPage() { gTextsPlace.open = false; }

void textsPreviousLine() {
    if (gTextsPlace.line > TextTitle) {
        --gTextsPlace.line;
    }
}

void textsNextLine() {
    if (gTextsPlace.line < TextCopyright) {
        ++gTextsPlace.line;
    }
}

}  // namespace vorbix
