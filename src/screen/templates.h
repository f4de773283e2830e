// The stored screen images: the main editing screen and the three full pages.
#pragma once

#include <cstdint>

#include "platform/platform.h"

namespace vorbix {

constexpr int GreetingsPageRows = 47;
constexpr int PicturePageRows = 50;
constexpr int CreditsPageRows = 50;

// The stored screens.
enum class StoredPage {
    Main,       // 3984 cells: rows 0..48 and columns 0..63 of row 49
    Greetings,  // GreetingsPageRows x 80 cells
    Picture,    // PicturePageRows x 80 cells
    Credits,    // CreditsPageRows x 80 cells
};

// The cells of `page`, 80 a row, built on first use.
const TextCell* storedPage(StoredPage page);

inline const TextCell* mainTemplate() { return storedPage(StoredPage::Main); }
inline const TextCell* greetingsPage() { return storedPage(StoredPage::Greetings); }
inline const TextCell* picturePage() { return storedPage(StoredPage::Picture); }
inline const TextCell* creditsPage() { return storedPage(StoredPage::Credits); }

// What is wrong with the stored drawings: a glyph with no CP437 code, a row
// too long or a wrong number of rows; "" when they are sound. Builds them.
const char* templateDrawingFault();

// Shows `page` (its first rowCount rows, the rest cleared), skips waiting
// repeats of `openingKey`, and returns once a further key has been pressed.
// A different key already waiting is dropped without closing the page, as
// the greetings and picture pages have always done.
void showFullPage(const TextCell* page, int rowCount, uint8_t openingKey);
// The same for a page that says any key closes it (the help page): there a
// different key closes the page even when pressed right after it opened.
void showPageUntilKey(const TextCell* page, int rowCount, uint8_t openingKey);

}  // namespace vorbix
