#include "screen/texts_view.h"

#include <string>

#include "edit/texts_place.h"
#include "platform/cp437.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "song/song.h"

namespace vorbix {

namespace {

constexpr int Black = 0, Blue = 1, LightGrey = 7, DarkGrey = 8, Yellow = 14, White = 15;
constexpr int RightPointer = 16, Ellipsis = 175;

void putText(int x, int y, const std::string& text, int foreground, int background) {
    for (size_t i = 0; i < text.size() && x + static_cast<int>(i) < ScreenColumns; ++i) {
        putCell(x + static_cast<int>(i), y, static_cast<unsigned char>(text[i]), foreground,
                background, 0);
    }
}

void fillRow(int y, int foreground, int background) {
    for (int x = 0; x < ScreenColumns; ++x) {
        putCell(x, y, ' ', foreground, background, 0);
    }
}

void drawText(int line) {
    const bool chosen = gTextsPlace.line == line;
    const int y = TextsPageFirstRow + TextsPageRowsPerText * line;
    const std::string& text = songText(line);
    if (chosen) {
        putCell(0, y, RightPointer, Yellow, Black, 0);
    }
    putText(TextsPageTextColumn, y, songTextName(line), chosen ? Yellow : White, Black);
    putText(TextsPageTextColumn + 12, y,
            std::to_string(text.size()) + " of " + std::to_string(SongTextMaxBytes) + " bytes",
            DarkGrey, Black);
    const std::string shown = utf8ToCp437(text);
    if (shown.empty()) {
        putText(TextsPageTextColumn, y + 1, "(none)", DarkGrey, Black);
        return;
    }
    for (int row = 0; row < TextsPageTextRows; ++row) {
        const size_t from = static_cast<size_t>(row * TextsPageTextWidth);
        if (from >= shown.size()) {
            break;
        }
        putText(TextsPageTextColumn, y + 1 + row, shown.substr(from, TextsPageTextWidth),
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
    const std::string label = std::string(songTextName(place.line)) + ": ";
    fillRow(TextsPageMessageRow, White, Blue);
    putText(0, TextsPageMessageRow, label, Yellow, Blue);
    const std::string before = utf8ToCp437(place.typed.substr(0, place.typedCursor));
    const std::string shown = utf8ToCp437(place.typed);
    const int width = ScreenColumns - static_cast<int>(label.size()) - 1;
    const int cursor = static_cast<int>(before.size());
    const int from = cursor > width ? cursor - width : 0;
    putText(static_cast<int>(label.size()), TextsPageMessageRow,
            shown.substr(static_cast<size_t>(from), static_cast<size_t>(width + 1)), White, Blue);
    gConsole.cursorHidden = 0;
    setCursor(static_cast<int>(label.size()) + cursor - from, TextsPageMessageRow);
}

}  // namespace

void composeTextsPage() {
    for (int y = 0; y < ScreenRows; ++y) {
        fillRow(y, LightGrey, Black);
    }
    fillRow(TextsPageTitleRow, White, Blue);
    putText(1, TextsPageTitleRow, "The song's texts", White, Blue);
    putText(70, TextsPageTitleRow, "Esc: back", LightGrey, Blue);
    for (int line = 0; line < SongTextLineCount; ++line) {
        drawText(line);
    }
    putText(0, TextsPageKeysRow,
            "Up/Down choose  Enter type it (Enter takes it, Esc leaves it)  F9 F10 F12 play",
            DarkGrey, Black);
    putText(0, TextsPageKeysRow + 1,
            "Saved with the song; the window's title and vbxtool nsf/nsfe/nsf2 take them", DarkGrey,
            Black);
    gConsole.cursorHidden = 1;
    setCursor(0, 0);
    if (gTextsPlace.typing) {
        drawTypedLine();
    }
    if (!gFilesPanel.message.empty()) {
        const int row = gTextsPlace.typing ? TextsPageMessageRow - 1 : TextsPageMessageRow;
        putText(0, row, utf8ToCp437(gFilesPanel.message), Yellow, Black);
    }
}

void showTextsPage() {
    composeTextsPage();
    waitVerticalRetrace();
    flipScreen();
}

}  // namespace vorbix
