/*
 * Draws a full-screen page of per-row cycle costs and keeps the figures behind it current.
 * showCostPage calls drawCostPage, which first has refreshCostPage compare the song and pattern
 * with the figures held, then writes frame, bars, figures and prompt into the ScreenBuffer in that
 * order, later cells covering earlier ones. askCostBudget runs its own key loop over the same page
 * and stores the result in gCostWatch.budget. The budget is no part of the figures, so a new one
 * changes the drawing without a new measurement.
 */
#include "screen/cost_page.h"

#include <algorithm>
#include <cstdio>

#include "edit/editor_state.h"
#include "platform/process_reset.h"
#include "platform/scan_codes.h"
#include "playback/playback.h"
#include "screen/console.h"
#include "song/rom_image.h"
#include "song/song.h"

namespace vorbix {

CostPageState gCostPage;

namespace {

constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, Red = 4, Grey = 7, DarkGrey = 8,
              LightGreen = 10, LightCyan = 11, LightRed = 12, Yellow = 14, White = 15;
constexpr int FirstBarRow = 3;  // rows 00..1F on 3..34, 20..3F beside them
// A row takes 11 cells before its bar and 26 of bar, so 39 leaves two blank. The second column
// starts at 41 and its bar ends at 77, short of the frame's right line.
constexpr int ColumnWidth = 39;
constexpr int FiguresRow = 36;
constexpr int PromptRow = 47;
constexpr int LastRow = 49;

void text(int x, int y, const std::string& s, int fg, int bg = Black) {
    // Within the frame: a text too long for the line is cut.
    for (size_t i = 0; i < s.size() && x + int(i) < ScreenColumns - 1; ++i) {
        // Without the cast a code above 127 would reach putCell as a negative number where char is
        // signed.
        putCell(x + int(i), y, static_cast<unsigned char>(s[i]), fg, bg, 0);
    }
}

// Only the low byte is kept, so the two digits and the terminator fit the buffer: 31 gives "1F",
// and 256 would give "00".
std::string hex2(int value) {
    char buffer[4];
    std::snprintf(buffer, sizeof buffer, "%02X", value & 0xFF);
    return buffer;
}

// A text already as wide as asked comes back whole, never cut. The test also keeps the unsigned
// subtraction from wrapping round.
std::string padLeft(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Every cell of the page is written here, so nothing of the screen before it shows through. It
// must run before the other drawing, which it would wipe out.
void drawFrame() {
    for (int y = 0; y <= LastRow; ++y) {
        for (int x = 0; x < ScreenColumns; ++x) {
            putCell(x, y, ' ', Grey, Black, 0);
        }
    }
    for (int x = 1; x < ScreenColumns - 1; ++x) {
        putCell(x, 0, 196, White, Black, 0);
        putCell(x, LastRow, 196, White, Black, 0);
    }
    for (int y = 1; y < LastRow; ++y) {
        putCell(0, y, 179, White, Black, 0);
        putCell(ScreenColumns - 1, y, 179, White, Black, 0);
    }
    putCell(0, 0, 218, White, Black, 0);
    putCell(ScreenColumns - 1, 0, 191, White, Black, 0);
    putCell(0, LastRow, 192, White, Black, 0);
    putCell(ScreenColumns - 1, LastRow, 217, White, Black, 0);
    text(1, 0, "[ ]Cost", White);
    // Fills the blank between the brackets just written, so it has to follow them.
    putCell(2, 0, 254, DarkGrey, Black, 0);
    text(ScreenColumns - 49, LastRow, " Alt+B budget  Esc or Ctrl+B leaves  F9 plays ", DarkGrey);
}

// The cycles the bar area spans: the budget line at CostPageBudgetCell, or
// further left when the pattern's worst row needs more room.
uint64_t barSpan(const CostFigures& f, uint32_t budget) {
    const uint64_t budgetSpan = uint64_t(budget) * CostPageBarCells / CostPageBudgetCell;
    const uint32_t worst = *std::max_element(f.patternRows.begin(), f.patternRows.end());
    return std::max<uint64_t>({budgetSpan, worst, 1});
}

// In half cells of the bar area.
int halvesOf(uint64_t cycles, uint64_t span) {
    // Adding half the span rounds to the nearest half cell. With a span of 13,000, 9,100 cycles
    // come to 36.4 halves and give 36; the full span gives 52, which is all 26 cells.
    return int((cycles * CostPageBarCells * 2 + span / 2) / span);
}

// One row: its number, its worst frame, and the bar against the budget line
// (half cells with the half block).
void drawRow(int row, uint32_t cycles, uint32_t budget, uint64_t span, int x, int y) {
    // A row that costs exactly the budget is still within it; drawFigures counts with the same
    // test.
    const bool over = cycles > budget;
    const bool cursor = row == gEditor.currentRow;
    text(x, y, cursor ? "\x10" : " ", Yellow);
    text(x + 1, y, hex2(row), cursor ? Yellow : Grey);
    text(x + 4, y, padLeft(cycles == 0 ? "-" : groupedNumber(cycles), 6), over ? LightRed : White);
    const int barX = x + 11;
    const int halves = halvesOf(cycles, span);
    // The limit matters for tiny budgets: with a budget of 1 and no row above 1, the span is 1 and
    // the budget comes to 52 halves, cell 26, one past the end. It is then drawn in cell 25.
    const int budgetCell = std::min(halvesOf(budget, span) / 2, CostPageBarCells - 1);
    for (int c = 0; c < CostPageBarCells; ++c) {
        // The halves left for this cell: with 37 halves, cells 0 to 17 are full, cell 18 gets the
        // half block and the rest stay empty.
        const int filled = halves - 2 * c;
        int character = c == budgetCell ? 179 : ' ';
        int fg = c == budgetCell ? Yellow : Grey;
        if (filled >= 2) {
            character = 219;
            fg = over ? LightRed : LightGreen;
        } else if (filled == 1) {
            character = 221;
            fg = over ? LightRed : LightGreen;
        }
        // The budget line stays in sight through a bar that passes it.
        if (c == budgetCell && filled >= 1) {
            // The bar shows as the background colour here, even when it covers only half the cell.
            putCell(barX + c, y, 179, Yellow, over ? Red : Green, 0);
            continue;
        }
        putCell(barX + c, y, character, fg, Black, 0);
    }
}

void drawBars(const CostFigures& f, uint32_t budget) {
    const uint64_t span = barSpan(f, budget);
    // The same sum as in drawRow, so that the number stands above the line it belongs to. The two
    // must change together.
    const int budgetCell = std::min(halvesOf(budget, span) / 2, CostPageBarCells - 1);
    for (int column = 0; column < 2; ++column) {
        const int x = 2 + column * ColumnWidth;
        text(x, FirstBarRow - 1, "row cycles", DarkGrey);
        text(x + 11, FirstBarRow - 1, "0", DarkGrey);
        const std::string budgetText = groupedNumber(budget);
        // The last digit stands over the budget line: six characters for cell 20 start at x + 26
        // and end at x + 31. The lower limit of x + 13 keeps the text clear of the "0" when the
        // line lies far left.
        text(std::max(x + 13, x + 11 + budgetCell - int(budgetText.size()) + 1), FirstBarRow - 1,
             budgetText, Yellow);
        for (int i = 0; i < PatternRowCount / 2; ++i) {
            const int row = column * PatternRowCount / 2 + i;
            drawRow(row, f.patternRows[size_t(row)], budget, span, x, FirstBarRow + i);
        }
    }
}

void drawFigures(const CostFigures& f, uint32_t budget) {
    const SongCost& c = f.cost;
    // The lines below fill rows 36 to 46, blank ones included, and the prompt follows on 47. One
    // more line would run into it.
    int y = FiguresRow;
    // Of several rows with the same worst figure this finds the first, so the lowest row number is
    // named.
    const auto worstOfPattern = std::max_element(f.patternRows.begin(), f.patternRows.end());
    const int patternOver = int(std::count_if(f.patternRows.begin(), f.patternRows.end(),
                                              [&](uint32_t v) { return v > budget; }));
    std::string line = "Pattern " + hex2(f.pattern) + ": worst " + groupedNumber(*worstOfPattern) +
                       " cycles, row " + hex2(int(worstOfPattern - f.patternRows.begin())) + "; " +
                       std::to_string(patternOver) + (patternOver == 1 ? " row" : " rows") +
                       " over the budget";
    text(2, y++, line, patternOver > 0 ? LightRed : White);
    text(2, y++,
         f.patternPlayed ? "  as the song plays it (the worst of its order entries)"
                         : "  not played by the song: measured on its own from row 00",
         DarkGrey);
    const int songOver = c.rowsOver(budget);
    text(2, y++,
         "Song: average " + groupedNumber(uint64_t(c.average + 0.5)) + " a frame, worst " +
             groupedNumber(c.worst) + " (entry " + hex2(c.worstEntry) + ", row " +
             hex2(c.worstRow) + "); " + std::to_string(songOver) +
             (songOver == 1 ? " row" : " rows") + " over",
         songOver > 0 ? LightRed : White);
    text(2, y++,
         "  " + groupedNumber(c.frames) + " frames: " +
             (c.stopped ? std::string("to F00")
              : c.cut   ? std::string("the first hour")
                        : std::string("the song and its loop once more")) +
             ", measured in " + std::to_string(int(f.milliseconds + 0.5)) + " ms",
         DarkGrey);
    ++y;
    const CartridgeBytes& b = c.bytes;
    // The free count is held at 0, because a negative one would turn into a huge number in the
    // cast to uint64_t.
    text(2, y++,
         "Bytes: player " + groupedNumber(uint64_t(b.player)) + ", song " +
             groupedNumber(uint64_t(b.songFirstForm + b.songExtension)) + " (first form " +
             groupedNumber(uint64_t(b.songFirstForm)) + ", extension " +
             groupedNumber(uint64_t(b.songExtension)) + "), free " +
             groupedNumber(uint64_t(std::max(b.free, 0L))),
         White);
    // The PRG space as one bar: player, song, extension, free.
    constexpr int Cells = 76;
    const auto cellsOf = [&](long bytes) {
        return int((bytes * Cells + PlayerAndSongMaxBytes / 2) / PlayerAndSongMaxBytes);
    };
    // Each end is rounded from the running sum, not from the part alone, so rounding errors do not
    // add up along the bar. A very small part may get no cell of its own.
    const int playerEnd = cellsOf(b.player);
    const int songEnd = cellsOf(b.player + b.songFirstForm);
    const int extensionEnd = cellsOf(b.player + b.songFirstForm + b.songExtension);
    for (int i = 0; i < Cells; ++i) {
        const int fg = i < playerEnd      ? LightCyan
                       : i < songEnd      ? LightGreen
                       : i < extensionEnd ? Yellow
                                          : DarkGrey;
        putCell(2 + i, y, i < extensionEnd ? 219 : 176, fg, Black, 0);
    }
    ++y;
    text(2, y++,
         "  of the " + groupedNumber(PlayerAndSongMaxBytes) +
             " bytes before the vectors: player, song, extension, free",
         DarkGrey);
    ++y;
    text(2, y++,
         "Player RAM: " + std::to_string(c.ram.total()) + " of 2,048 bytes (zero page " +
             std::to_string(c.ram.zeroPage) + ", stack " + std::to_string(c.ram.stack) +
             ", other " + std::to_string(c.ram.other) + ")",
         White);
    text(2, y, "An NTSC frame has 29,780 cycles; the budget is the music's share of it.", DarkGrey);
}

void drawPrompt() {
    if (gCostPage.askingBudget) {
        const std::string label = "Budget in cycles (1 to 29,780): ";
        text(2, PromptRow, label, Yellow);
        text(2 + int(label.size()), PromptRow, gCostPage.budgetLine, White, Blue);
        // setCursor takes the shape from this flag, so it is set first, here and in the branch
        // without a prompt.
        gConsole.cursorHidden = 0;
        setCursor(2 + int(label.size() + gCostPage.budgetLine.size()), PromptRow);
        return;
    }
    gConsole.cursorHidden = 1;
    setCursor(0, 0);
    if (!gCostPage.note.empty()) {
        text(2, PromptRow, gCostPage.note, Yellow);
    }
}

}  // namespace

// Blocks until Enter, Esc or the closing of the window, and redraws the page before each wait so
// the typed line is seen. Esc and a closed window leave the budget as it was, with no note.
void askCostBudget() {
    gCostPage.askingBudget = true;
    gCostPage.budgetLine.clear();
    gCostPage.note.clear();
    for (;;) {
        showCostPage();
        const TypedKey key = gPlatform->waitTypedKey();
        if (key.code == KeyEsc || key.code == WindowClosedCode) {
            break;
        }
        if (key.code == KeyEnter) {
            uint32_t budget = 0;
            // Enter ends the input whatever was typed. A bad line leaves a note and the old
            // budget; an empty one leaves the old budget without a word.
            if (parseBudget(gCostPage.budgetLine, budget)) {
                gCostWatch.budget = budget;
                gCostPage.note = "budget " + groupedNumber(budget) + " cycles";
            } else if (!gCostPage.budgetLine.empty()) {
                gCostPage.note = "not a budget: give 1 to 29,780 cycles; it stays " +
                                 groupedNumber(gCostWatch.budget);
            }
            break;
        }
        if (key.code == KeyBackspace) {
            // pop_back on an empty string is undefined, hence the test.
            if (!gCostPage.budgetLine.empty()) {
                gCostPage.budgetLine.pop_back();
            }
            continue;
        }
        if (key.text[0] != '\0' && gCostPage.budgetLine.size() < 12) {
            gCostPage.budgetLine += key.text;
        }
    }
    gCostPage.askingBudget = false;
}

bool parseBudget(const std::string& typed, uint32_t& budget) {
    uint64_t value = 0;
    bool digits = false;
    for (const char c : typed) {
        // Commas and spaces are passed over wherever they stand, so "12,000" and "12 000" both
        // give 12000.
        if (c == ',' || c == ' ') {
            continue;
        }
        // Testing the value before the next digit goes in keeps it far from overflow, however long
        // the text. "99999" passes the loop and fails the last test; a sixth digit would fail
        // here.
        if (c < '0' || c > '9' || value > CostBudgetMax) {
            return false;
        }
        value = value * 10 + uint64_t(c - '0');
        digits = true;
    }
    if (!digits || value < 1 || value > CostBudgetMax) {
        return false;
    }
    // `budget` is written only on success, so a caller's value survives a refused text.
    budget = uint32_t(value);
    return true;
}

void openCostPage() {
    gCostPage.open = true;
    gCostPage.note.clear();
    refreshCostPage();
}

// The figures stay, so opening the page again with the same song and pattern measures nothing.
void closeCostPage() {
    gCostPage.open = false;
    gCostPage.askingBudget = false;
}

void clearCostPageNote() { gCostPage.note.clear(); }

void refreshCostPage() {
    const std::vector<uint8_t>& player = editorPlayer();
    std::vector<uint8_t> song = currentSongFile();
    const int pattern = gEditor.currentPattern;
    // This runs at every draw, so the early return is what keeps redraws from measuring. The song
    // is compared byte for byte, not by a change flag.
    if (gCostPage.measured && gCostPage.figures.pattern == pattern &&
        gCostPage.figures.song == song) {
        return;
    }
    // The watch's figures, where it has just measured the same song.
    const CostFigures* watched = gCostWatch.latest();
    if (watched != nullptr && watched->pattern == pattern && watched->song == song) {
        gCostPage.figures = *watched;
    } else {
        const CostFigures known = gCostPage.figures;
        // The earlier figures are handed over only if a measurement filled them; otherwise the
        // pointer is null. The song is moved away here, so the comparisons with it have to stay
        // above.
        gCostPage.figures =
            measureFigures(player, std::move(song), pattern, gCostPage.measured ? &known : nullptr);
        if (player.empty()) {
            gCostPage.figures.cost.error =
                std::string("the player ") + PlayerFileName + " is missing: nothing to measure";
        }
    }
    // Set after a failure too, so figures that carry an error take part in the comparison at the
    // top.
    gCostPage.measured = true;
}

void drawCostPage() {
    refreshCostPage();
    drawFrame();
    const CostFigures& f = gCostPage.figures;
    const uint32_t budget = gCostWatch.budget;
    text(9, 0,
         " pattern " + hex2(f.pattern) + ", the player's worst frame of each row in 6502 cycles ",
         White);
    // An error takes the place of bars and figures, but the frame and the prompt are drawn either
    // way.
    if (!f.cost.error.empty()) {
        text(2, FirstBarRow, f.cost.error, LightRed);
    } else {
        drawBars(f, budget);
        drawFigures(f, budget);
    }
    drawPrompt();
}

void showCostPage() {
    // All measuring and drawing is done before the wait, so that the flip follows the retrace
    // directly.
    drawCostPage();
    waitVerticalRetrace();
    flipScreen();
}

void resetCostPage() { gCostPage = CostPageState{}; }

namespace {
// The constant exists for its initialiser, which registers the reset while the program's statics
// are set up. The reset covers the page's state only and leaves gCostWatch.budget alone.
const bool CostPageResetRegistered = registerReset(ResetStage::Modules, [] {
    resetCostPage();
    return true;
});
}  // namespace

}  // namespace vorbix
