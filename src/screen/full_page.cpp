#include "screen/console.h"
#include "screen/templates.h"

namespace vorbix {

namespace {

void showPage(const TextCell* page, int rowCount) {
    copyPage(page, rowCount);
    // The pattern cursor of the last frame has no place on a page; the next
    // frame sets it again.
    gConsole.cursorHidden = 1;
    setCursor(0, 0);
    waitVerticalRetrace();
    flipScreen();
}

}  // namespace

void showFullPage(const TextCell* page, int rowCount, uint8_t openingKey) {
    showPage(page, rowCount);
    // Key repeats of the opening key may already be waiting: they must not
    // close the page at once. The first other read ends the skipping and is
    // dropped with it.
    while (pollKey() == openingKey) {
    }
    while (pollKey() == 0) {
    }
}

void showPageUntilKey(const TextCell* page, int rowCount, uint8_t openingKey) {
    showPage(page, rowCount);
    uint8_t key = pollKey();
    while (key == openingKey) {
        key = pollKey();
    }
    while (key == 0) {
        key = pollKey();
    }
}

}  // namespace vorbix
