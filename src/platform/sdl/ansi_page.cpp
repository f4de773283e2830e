#include "platform/sdl/ansi_page.h"

#include "platform/cp437.h"

namespace vorbix {

namespace {

// ANSI numbers its eight colours red-first, the PC blue-first.
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

bool isBlankOnBlack(TextCell cell) {
    const bool blankGlyph = cell.character == 0 || cell.character == ' ' || cell.character == 255;
    return blankGlyph && (cell.attribute & 0x70) == 0;
}

void appendAttribute(std::string& out, uint8_t attribute) {
    const int foreground = attribute & 0x0F;
    const int background = (attribute >> 4) & 0x07;
    out += "\x1b[0;";
    out += std::to_string(foreground < 8 ? 30 + AnsiColour[foreground]
                                         : 90 + AnsiColour[foreground - 8]);
    out += ';';
    out += std::to_string(40 + AnsiColour[background]);
    if (attribute & 0x80) {
        out += ";5";
    }
    out += 'm';
}

}  // namespace

std::string ansiPage(const TextCell* page) {
    int rows = ScreenRows;
    while (rows > 0) {
        bool blank = true;
        for (int x = 0; x < ScreenColumns && blank; ++x) {
            blank = isBlankOnBlack(page[(rows - 1) * ScreenColumns + x]);
        }
        if (!blank) {
            break;
        }
        --rows;
    }
    std::string out;
    for (int y = 0; y < rows; ++y) {
        const TextCell* row = page + y * ScreenColumns;
        int columns = ScreenColumns;
        while (columns > 0 && isBlankOnBlack(row[columns - 1])) {
            --columns;
        }
        int current = -1;
        for (int x = 0; x < columns; ++x) {
            if (row[x].attribute != current) {
                current = row[x].attribute;
                appendAttribute(out, row[x].attribute);
            }
            appendCp437AsUtf8(out, row[x].character);
        }
        out += "\x1b[0m\n";
    }
    return out;
}

}  // namespace vorbix
