#include "screen/console.h"
#include "screen/templates.h"

namespace vorbix {

void showFullPage(const TextCell* page, int rowCount, uint8_t openingKey) {
    copyPage(page, rowCount);
    waitVerticalRetrace();
    flipScreen();
    // Key repeats of the opening key may already be waiting: they must not
    // close the page at once. The first other read ends the skipping and is
    // dropped with it.
    while (pollKey() == openingKey) {
    }
    while (pollKey() == 0) {
    }
}

}  // namespace vorbix
