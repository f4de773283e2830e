#include "screen/texts_view.h"

#include <string>

#include "edit/texts_place.h"
#include "platform/cp437.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "screen/page_text.h"
#include "song/song.h"

namespace vorbix {

namespace {

constexpr int Black = 0, Blue = 1, LightGrey = 7, DarkGrey = 8, Yellow = 14, White = 15;
constexpr int RightPointer = 16, Ellipsis = 175;

void drawText(int line) {
    const bool chosen = gTextsPlace.line == line;
    const int y = TextsPageFirstRow + TextsPageRowsPerText * line;
    const std::string& text = songText(line);
    if (chosen) {
        putCell(0, y, RightPointer, Yellow, Black, 0);
    }
    putPageText(TextsPageTextColumn, y, songTextName(line), chosen ? Yellow : White, Black);
    putPageText(TextsPageTextColumn + 12, y,
                std::to_string(text.size()) + " of " + std::to_string(SongTextMaxBytes) + " bytes",
                DarkGrey, Black);
    const std::string shown = utf8ToCp437(text);
    if (shown.empty()) {
        putPageText(TextsPageTextColumn, y + 1, "(none)", DarkGrey, Black);
        return;
    }
    for (int row = 0; row < TextsPageTextRows; ++row) {
        const size_t from = static_cast<size_t>(row * TextsPageTextWidth);
        if (from >= shown.size()) {
            break;
        }
        putPageText(TextsPageTextColumn, y + 1 + row, shown.substr(from, TextsPageTextWidth),
                    chosen ? White : LightGrey, Black);
    }
    const size_t room = static_cast<size_t>(TextsPageTextRows * TextsPageTextWidth);
    if (shown.size() > room) {
        putCell(TextsPageTextColumn + TextsPageTextWidth - 1, y + TextsPageTextRows, Ellipsis,
                Yellow, Black, 0);
    }
}

// The line being typed on the message row, scrolled so that its cursor shows.
void drawTypedLine() {
    const TextsPlace& place = gTextsPlace;
    drawTypedPageLine(TextsPageMessageRow, std::string(songTextName(place.line)) + ": ",
                      place.typed, place.typedCursor);
}

}  // namespace

void composeTextsPage() {
    for (int y = 0; y < ScreenRows; ++y) {
        fillPageRow(y, LightGrey, Black);
    }
    fillPageRow(TextsPageTitleRow, White, Blue);
    putPageText(1, TextsPageTitleRow, "The song's texts", White, Blue);
    putPageText(70, TextsPageTitleRow, "Esc: back", LightGrey, Blue);
    for (int line = 0; line < SongTextLineCount; ++line) {
        drawText(line);
    }
    putPageText(0, TextsPageKeysRow,
                "Up/Down choose  Enter type it (Enter takes it, Esc leaves it)  F9 F10 F12 play",
                DarkGrey, Black);
    putPageText(0, TextsPageKeysRow + 1,
                "Saved with the song; the window's title and vbxtool nsf/nsfe/nsf2 take them",
                DarkGrey, Black);
    gConsole.cursorHidden = 1;
    setCursor(0, 0);
    if (gTextsPlace.typing) {
        drawTypedLine();
    }
    if (!gFilesPanel.message.empty()) {
        const int row = gTextsPlace.typing ? TextsPageMessageRow - 1 : TextsPageMessageRow;
        putPageText(0, row, utf8ToCp437(gFilesPanel.message), Yellow, Black);
    }
}

void showTextsPage() {
    composeTextsPage();
    waitVerticalRetrace();
    flipScreen();
}

}  // namespace vorbix
