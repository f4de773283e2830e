// The song's texts page: its title, author and copyright one under another,
// the chosen one marked, each wrapped over up to four rows with its length,
// the keys at the foot and the message line (or the line being typed) last.
// Drawn from the Song and the TextsPlace alone.
#pragma once

namespace vorbix {

constexpr int TextsPageTitleRow = 0;
constexpr int TextsPageFirstRow = 3;     // the title's heading; each text takes 7 rows
constexpr int TextsPageRowsPerText = 7;  // heading, four rows of text, two spare
constexpr int TextsPageTextColumn = 2;
constexpr int TextsPageTextWidth = 76;
constexpr int TextsPageTextRows = 4;
constexpr int TextsPageKeysRow = 45;
constexpr int TextsPageMessageRow = 48;  // the message, or the line being typed

// Every cell of the page into the ScreenBuffer; the hardware cursor on the
// line being typed, hidden otherwise.
void composeTextsPage();
// composeTextsPage, the retrace wait and the flip.
void showTextsPage();

}  // namespace vorbix
