#include "screen/page_text.h"

#include "platform/cp437.h"
#include "screen/console.h"

namespace vorbix {

namespace {

constexpr int Blue = 1, Yellow = 14, White = 15;

}  // namespace

void putPageText(int x, int y, const std::string& text, int foreground, int background) {
    for (size_t i = 0; i < text.size() && x + static_cast<int>(i) < ScreenColumns; ++i) {
        putCell(x + static_cast<int>(i), y, static_cast<unsigned char>(text[i]), foreground,
                background, 0);
    }
}

void fillPageRow(int y, int foreground, int background) {
    for (int x = 0; x < ScreenColumns; ++x) {
        putCell(x, y, ' ', foreground, background, 0);
    }
}

void drawTypedPageLine(int y, const std::string& label, const std::string& line, size_t cursor) {
    fillPageRow(y, White, Blue);
    putPageText(0, y, label, Yellow, Blue);
    const std::string before = utf8ToCp437(line.substr(0, cursor));
    const std::string shown = utf8ToCp437(line);
    const int width = ScreenColumns - static_cast<int>(label.size()) - 1;
    const int at = static_cast<int>(before.size());
    const int from = at > width ? at - width : 0;
    putPageText(static_cast<int>(label.size()), y,
                shown.substr(static_cast<size_t>(from), static_cast<size_t>(width + 1)), White,
                Blue);
    gConsole.cursorHidden = 0;
    setCursor(static_cast<int>(label.size()) + at - from, y);
}

}  // namespace vorbix
