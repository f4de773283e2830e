// The key table: no key taken by two rows, its help lines against the
// README's key tables and the help page drawn from them, and left Ctrl + H
// showing that page.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/help_page.h"
#include "core/key_table.h"
#include "core/process_state.h"
#include "core/program.h"
#include "edit/editor_state.h"
#include "platform/headless/headless.h"
#include "screen/console.h"
#include "screen/cost_page.h"
#include "song/song.h"

namespace vorbix {
namespace {

struct TableRow {
    std::string area, keys, action;
    bool operator==(const TableRow&) const = default;
};

std::ostream& operator<<(std::ostream& out, const TableRow& row) {
    return out << row.area << ": " << row.keys << " | " << row.action;
}

std::string trim(const std::string& text) {
    const size_t first = text.find_first_not_of(' ');
    const size_t last = text.find_last_not_of(' ');
    return first == std::string::npos ? "" : text.substr(first, last - first + 1);
}

// The rows of the tables under the "### AREA" headings of the README's
// "## Using it" section.
std::vector<TableRow> readmeKeyRows() {
    std::ifstream in(VORBIX_TEST_FIXTURES "/../../README.md");
    EXPECT_TRUE(in) << "README.md not found";
    std::vector<TableRow> rows;
    std::string line, area;
    bool inSection = false;
    while (std::getline(in, line)) {
        if (line.rfind("## ", 0) == 0) {
            inSection = line == "## Using it";
            area.clear();
            continue;
        }
        if (!inSection) {
            continue;
        }
        if (line.rfind("### ", 0) == 0) {
            area = line.substr(4);
            continue;
        }
        if (area.empty() || line.empty() || line[0] != '|' || line == "| keys | what they do |" ||
            line.rfind("|---", 0) == 0) {
            continue;
        }
        const size_t middle = line.find(" | ");
        EXPECT_NE(middle, std::string::npos) << "README row without two cells: " << line;
        if (middle == std::string::npos) {
            continue;
        }
        std::string action = line.substr(middle + 3);
        if (!action.empty() && action.back() == '|') {
            action.pop_back();
        }
        rows.push_back({area, trim(line.substr(1, middle - 1)), trim(action)});
    }
    return rows;
}

std::vector<TableRow> tableRows() {
    std::vector<TableRow> rows;
    for (int i = 0; i < KeyHelpRowCount; ++i) {
        const KeyHelpRow& row = KeyHelpTable[i];
        rows.push_back({keyAreaTitle(row.area), row.keys, row.action});
    }
    return rows;
}

// Every key, with every set of the six modifier keys held, in every edit
// mode: at most one row acts on it in an iteration (the typing row aside,
// which acts on every key alone in the pattern editor and leaves the keys of
// the other rows alone). A row added on a key that is taken fails here.
TEST(KeyTableTest, NoKeyIsTakenByTwoRows) {
    ASSERT_TRUE(resetProcessState());
    struct Place {
        EditMode mode;
        bool costPage;
    };
    for (const Place place : {Place{EditMode::Pattern, false}, Place{EditMode::Instrument, false},
                              Place{EditMode::OrderList, false}, Place{EditMode::Pattern, true}}) {
        gEditor.editMode = place.mode;
        gCostPage.open = place.costPage;
        const EditMode mode = place.mode;
        const KeyScopes scopes = activeKeyScopes();
        for (int key = 1; key < 256; ++key) {
            for (int held = 0; held < 64; ++held) {
                const ModifierState mods = {held & 1,      held >> 1 & 1, held >> 2 & 1,
                                            held >> 3 & 1, held >> 4 & 1, held >> 5 & 1};
                std::string rows;
                int count = 0;
                for (int r = 0; r < KeyTableRowCount; ++r) {
                    const KeyRow& row = KeyTable[r];
                    if (row.step != KeyStep::Own && row.key != EveryKey &&
                        (scopes & keyScope(row.scope)) != 0 &&
                        rowMatches(row, static_cast<uint8_t>(key), mods)) {
                        ++count;
                        rows += " " + std::to_string(r);
                    }
                }
                EXPECT_LE(count, 1) << "key " << key << ", modifiers " << held << ", mode "
                                    << static_cast<int>(mode)
                                    << (place.costPage ? ", cost page" : "") << ": rows" << rows;
            }
        }
    }
    gCostPage.open = false;
}

TEST(KeyTableTest, EveryRowThatActsIsUnderALineOfHelp) {
    ASSERT_GT(KeyTableRowCount, 0);
    EXPECT_NE(KeyTable[0].keys, nullptr) << "the first row has no line of help to be under";
    for (int r = 0; r < KeyTableRowCount; ++r) {
        const KeyRow& row = KeyTable[r];
        EXPECT_EQ(row.keys == nullptr, row.what == nullptr) << "row " << r;
        if (row.keys == nullptr && r > 0) {
            EXPECT_EQ(row.area, KeyTable[r - 1].area) << "row " << r << " is under another area";
        }
        EXPECT_EQ(row.key == NoKey, row.action == nullptr && row.step != KeyStep::Own)
            << "row " << r << ": a row acts on a key, or only describes";
    }
}

TEST(KeyHelpTest, ReadmeKeyTablesMatchTheKeyTable) {
    const std::vector<TableRow> readme = readmeKeyRows();
    const std::vector<TableRow> table = tableRows();
    for (size_t i = 0; i < std::max(readme.size(), table.size()); ++i) {
        if (i >= readme.size()) {
            ADD_FAILURE() << "missing from the README: " << table[i];
        } else if (i >= table.size()) {
            ADD_FAILURE() << "in the README but not in KeyHelpTable: " << readme[i];
        } else {
            EXPECT_EQ(readme[i], table[i]) << "row " << i << " (README first)";
        }
    }
}

// The text of the page in cells of `attribute`, read column by column
// (columns split at `split`), each run of such cells ended by a space.
std::string runsOf(const TextCell* page, uint8_t attribute, const std::vector<int>& bounds) {
    std::string text;
    for (size_t c = 0; c + 1 < bounds.size(); ++c) {
        for (int y = 1; y < HelpPageRows - 1; ++y) {
            std::string line;
            for (int x = bounds[c]; x < bounds[c + 1]; ++x) {
                const TextCell& cell = page[y * ScreenColumns + x];
                line += cell.attribute == attribute ? static_cast<char>(cell.character) : '\n';
            }
            std::istringstream words(line);
            std::string piece;
            while (std::getline(words, piece)) {
                if (!trim(piece).empty()) {
                    text += trim(piece) + ' ';
                }
            }
        }
    }
    return text;
}

// Every row of the table whose area `onPage` takes, in order, on `page`.
void expectRowsOnPage(const TextCell* page, bool (*onPage)(KeyArea)) {
    // Two columns when a heading bar starts in the right half.
    std::vector<int> bounds = {1, 79};
    for (int y = 1; y < HelpPageRows - 1; ++y) {
        for (int x = 30; x < 60; ++x) {
            if (page[y * ScreenColumns + x].attribute == 0x1F &&
                page[y * ScreenColumns + x - 1].attribute != 0x1F) {
                bounds = {1, x, 79};
            }
        }
    }
    const std::string keys = runsOf(page, 0x0F, bounds);
    const std::string actions = runsOf(page, 0x07, bounds);
    const std::string headings = runsOf(page, 0x1F, bounds);
    size_t keysAt = 0, actionsAt = 0, headingsAt = 0;
    for (int i = 0; i < KeyHelpRowCount; ++i) {
        const KeyHelpRow& row = KeyHelpTable[i];
        if (!onPage(row.area)) {
            continue;
        }
        keysAt = keys.find(std::string(row.keys) + ' ', keysAt);
        ASSERT_NE(keysAt, std::string::npos) << "keys of row " << i << ": " << row.keys;
        actionsAt = actions.find(std::string(row.action) + ' ', actionsAt);
        ASSERT_NE(actionsAt, std::string::npos) << "action of row " << i << ": " << row.action;
        const size_t heading = headings.find(keyAreaTitle(row.area), headingsAt);
        ASSERT_NE(heading, std::string::npos) << "heading of row " << i;
        headingsAt = heading;
    }
    // The frame of the main screen's panels, and the title marker.
    EXPECT_EQ(page[0].character, 218);
    EXPECT_EQ(page[79].character, 191);
    EXPECT_EQ(page[49 * 80].character, 192);
    EXPECT_EQ(page[49 * 80 + 79].character, 217);
    EXPECT_EQ(page[2].character, 254);
}

TEST(KeyHelpTest, HelpPagesShowEveryRowOfTheTableInOrder) {
    ASSERT_TRUE(helpPageFitsTable()) << "the key table no longer fits the help pages";
    expectRowsOnPage(helpPage(), [](KeyArea area) { return area != KeyArea::Sequence; });
    expectRowsOnPage(sequenceHelpPage(), [](KeyArea area) { return area == KeyArea::Sequence; });
}

TEST(KeyHelpTest, LeftCtrlHShowsThePageUntilAKeyWithTheCursorHidden) {
    HeadlessPlatform platform;
    gPlatform = &platform;
    ASSERT_TRUE(resetProcessState());
    gConsole.cursorHidden = 0;
    ModifierState ctrl = {};
    ctrl.leftCtrl = 1;
    platform.queueKey(35, ctrl);
    platform.queueKey(35, ctrl);  // a repeat of the opening key: skipped
    platform.queueWait(1);
    platform.queueKey(44);  // Z closes the page and enters no note
    dispatchKey();
    EXPECT_EQ(platform.pending(), 0u);
    EXPECT_EQ(std::memcmp(platform.display(), helpPage(), ScreenCells * sizeof(TextCell)), 0);
    EXPECT_TRUE(platform.cursorHidden()) << "no pattern cursor over a full page";
    EXPECT_EQ(cellAt(0, 0, 0).note, 0);
    gPlatform = nullptr;
}

}  // namespace
}  // namespace vorbix
