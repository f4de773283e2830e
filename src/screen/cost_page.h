// The cost page (left Ctrl + B): for the pattern on screen, each row's worst
// frame of the player in 6502 cycles as a bar with its figure against the
// budget line, rows over the budget in red; the song's average and worst
// frame and where it is; the cartridge's bytes; the player's RAM. Alt + B
// asks for the budget; Esc or left Ctrl + B leaves; the playing keys work
// there as everywhere, and nothing else does (Enter never plays there).
#pragma once

#include <string>

#include "cost/cost_watch.h"

namespace vorbix {

struct CostPageState {
    bool open = false;
    bool askingBudget = false;  // the budget's line input is open
    std::string budgetLine;     // typed so far
    std::string note;           // a word about the last budget typed; "" for none
    CostFigures figures;        // what the page shows
    bool measured = false;
};

extern CostPageState gCostPage;

constexpr int CostPageBarCells = 26;    // the bar area of each row
constexpr int CostPageBudgetCell = 20;  // the budget line's cell, unless a row needs more room
constexpr uint32_t CostBudgetMax = NtscFrameCycles;

// The page's keys (their rows in the key table): left Ctrl + B opens it,
// Esc or left Ctrl + B leaves it, Alt + B asks for the budget on its line
// until Enter or Esc, and any key takes away the word about the last budget.
void openCostPage();
void closeCostPage();
void askCostBudget();
void clearCostPageNote();
// The figures for the Song and the pattern on screen, measured again when
// either has changed since the page last measured.
void refreshCostPage();
// The page drawn into the ScreenBuffer, then the retrace wait and the flip.
void showCostPage();
void drawCostPage();

// A typed budget: true with `budget` set for 1 .. CostBudgetMax cycles
// (digits, with or without thousands commas), false otherwise.
bool parseBudget(const std::string& text, uint32_t& budget);

void resetCostPage();

}  // namespace vorbix
