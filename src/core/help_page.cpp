#include "core/help_page.h"

#include <algorithm>
#include <array>
#include <string>
#include <vector>

#include "core/key_help.h"

namespace vorbix {

namespace {

constexpr uint8_t FrameAttribute = 0x0F;  // as the panels of the main screen
constexpr uint8_t MarkerAttribute = 0x08;
constexpr uint8_t HeadingAttribute = 0x1F;
constexpr uint8_t KeysAttribute = 0x0F;
constexpr uint8_t ActionAttribute = 0x07;
constexpr uint8_t FootAttribute = 0x08;
constexpr int FirstLine = 1;
constexpr int LastLine = HelpPageRows - 2;

// Where one column of the page puts its keys and their actions.
struct ColumnLayout {
    int left;         // first cell of the heading bar and of the keys
    int keysWidth;    // the keys, wrapped within this width
    int actionWidth;  // the action, from left + keysWidth + 1
};

// One column across the page when the table fits in it, else two.
constexpr ColumnLayout OneColumn[] = {{2, 30, 45}};
constexpr ColumnLayout TwoColumns[] = {{2, 15, 21}, {40, 15, 22}};

// `text` broken at spaces into lines of at most `width` characters; a word
// longer than that is cut.
std::vector<std::string> wrap(const std::string& text, int width) {
    std::vector<std::string> lines;
    std::string line;
    size_t at = 0;
    while (at < text.size()) {
        const size_t space = text.find(' ', at);
        std::string word =
            text.substr(at, space == std::string::npos ? std::string::npos : space - at);
        at = space == std::string::npos ? text.size() : space + 1;
        while (static_cast<int>(word.size()) > width) {
            if (!line.empty()) {
                lines.push_back(line);
                line.clear();
            }
            lines.push_back(word.substr(0, static_cast<size_t>(width)));
            word.erase(0, static_cast<size_t>(width));
        }
        if (word.empty()) {
            continue;
        }
        if (line.empty()) {
            line = word;
        } else if (static_cast<int>(line.size() + 1 + word.size()) <= width) {
            line += ' ' + word;
        } else {
            lines.push_back(line);
            line = word;
        }
    }
    if (!line.empty() || lines.empty()) {
        lines.push_back(line);
    }
    return lines;
}

struct Page {
    std::array<TextCell, ScreenCells> cells{};
    bool fits = true;

    void put(int x, int y, uint8_t character, uint8_t attribute) {
        cells[static_cast<size_t>(y * ScreenColumns + x)] = TextCell{character, attribute};
    }
    void write(int x, int y, const std::string& text, uint8_t attribute) {
        for (size_t i = 0; i < text.size(); ++i) {
            put(x + static_cast<int>(i), y, static_cast<uint8_t>(text[i]), attribute);
        }
    }
};

void drawFrame(Page& page) {
    for (int y = 0; y < HelpPageRows; ++y) {
        for (int x = 0; x < ScreenColumns; ++x) {
            page.put(x, y, ' ', ActionAttribute);
        }
    }
    for (int x = 1; x < ScreenColumns - 1; ++x) {
        page.put(x, 0, 196, FrameAttribute);
        page.put(x, HelpPageRows - 1, 196, FrameAttribute);
    }
    for (int y = 1; y < HelpPageRows - 1; ++y) {
        page.put(0, y, 179, FrameAttribute);
        page.put(ScreenColumns - 1, y, 179, FrameAttribute);
    }
    page.put(0, 0, 218, FrameAttribute);
    page.put(ScreenColumns - 1, 0, 191, FrameAttribute);
    page.put(0, HelpPageRows - 1, 192, FrameAttribute);
    page.put(ScreenColumns - 1, HelpPageRows - 1, 217, FrameAttribute);
    page.write(1, 0, "[ ]Keys", FrameAttribute);
    page.put(2, 0, 254, MarkerAttribute);
    page.write(ScreenColumns - 17, HelpPageRows - 1, " any key closes ", FootAttribute);
}

// Lays the table out in `columns`, area after area; an area's heading stays
// with its first row and comes again atop a column the area continues in.
// False when the rows run out before the table does.
bool layOut(Page& page, const ColumnLayout* columns, int columnCount, bool gaps, KeyArea firstArea,
            KeyArea lastArea) {
    int column = 0;
    int line = FirstLine;
    for (int a = static_cast<int>(firstArea); a <= static_cast<int>(lastArea); ++a) {
        const KeyArea area = static_cast<KeyArea>(a);
        bool headingDrawn = false;
        for (int r = 0; r < KeyHelpRowCount; ++r) {
            const KeyHelpRow& row = KeyHelpTable[r];
            if (row.area != area) {
                continue;
            }
            const ColumnLayout* c = &columns[column];
            std::vector<std::string> keys = wrap(row.keys, c->keysWidth);
            std::vector<std::string> action = wrap(row.action, c->actionWidth);
            const int height = static_cast<int>(std::max(keys.size(), action.size()));
            // The heading, with a blank line above it unless it tops the column or
            // the page is short of lines.
            const int headingLines = headingDrawn ? 0 : (line == FirstLine || !gaps ? 1 : 2);
            if (line + headingLines + height - 1 > LastLine) {
                if (++column == columnCount) {
                    return false;
                }
                line = FirstLine;
                headingDrawn = false;
                --r;  // the same row again, wrapped for the next column
                continue;
            }
            if (!headingDrawn) {
                line += headingLines - 1;
                std::string bar = std::string(" ") + keyAreaTitle(area);
                bar.resize(static_cast<size_t>(c->keysWidth + 1 + c->actionWidth), ' ');
                page.write(c->left, line, bar, HeadingAttribute);
                ++line;
                headingDrawn = true;
            }
            for (size_t i = 0; i < keys.size(); ++i) {
                page.write(c->left, line + static_cast<int>(i), keys[i], KeysAttribute);
            }
            for (size_t i = 0; i < action.size(); ++i) {
                page.write(c->left + c->keysWidth + 1, line + static_cast<int>(i), action[i],
                           ActionAttribute);
            }
            line += height;
        }
    }
    return true;
}

// The roomiest layout that holds the table's rows of areas first..last.
Page buildPage(KeyArea first, KeyArea last) {
    Page p;
    for (const bool gaps : {true, false}) {
        drawFrame(p);
        if (layOut(p, OneColumn, 1, gaps, first, last)) {
            return p;
        }
    }
    drawFrame(p);
    if (layOut(p, TwoColumns, 2, true, first, last)) {
        return p;
    }
    drawFrame(p);
    p.fits = layOut(p, TwoColumns, 2, false, first, last);
    return p;
}

// The main screen's keys; the sequence page's on a page of its own.
const Page& builtPage() {
    static const Page page = buildPage(KeyArea::Global, KeyArea::Edit);
    return page;
}

const Page& builtSequencePage() {
    static const Page page = buildPage(KeyArea::Sequence, KeyArea::Sequence);
    return page;
}

}  // namespace

const TextCell* helpPage() { return builtPage().cells.data(); }

const TextCell* sequenceHelpPage() { return builtSequencePage().cells.data(); }

bool helpPageFitsTable() { return builtPage().fits && builtSequencePage().fits; }

}  // namespace vorbix
