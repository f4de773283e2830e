// The main loop's dispatch rules, the selection keys and the exit prompt,
// driven through the headless platform.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/help_page.h"
#include "core/key_table.h"
#include "core/process_state.h"
#include "core/program.h"
#include "edit/editor_state.h"
#include "platform/headless/headless.h"
#include "preview/preview.h"
#include "screen/console.h"
#include "screen/templates.h"
#include "song/song.h"

namespace vorbix {
namespace {

ModifierState only(int32_t ModifierState::*flag) {
    ModifierState mods = {};
    mods.*flag = 1;
    return mods;
}

class CoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        gPlatform = &platform;
        ASSERT_TRUE(resetProcessState());
    }
    void TearDown() override { gPlatform = nullptr; }

    std::string displayRow(int row) const {
        std::string text;
        for (int x = 0; x < ScreenColumns; ++x) {
            text += static_cast<char>(platform.display()[row * ScreenColumns + x].character);
        }
        return text;
    }

    HeadlessPlatform platform;
};

struct ModifierCase {
    const char* name;
    int32_t ModifierState::*flag;
};

const ModifierCase Modifiers[] = {
    {"leftShift", &ModifierState::leftShift}, {"rightShift", &ModifierState::rightShift},
    {"leftCtrl", &ModifierState::leftCtrl},   {"rightCtrl", &ModifierState::rightCtrl},
    {"leftAlt", &ModifierState::leftAlt},     {"rightAlt", &ModifierState::rightAlt},
};

TEST_F(CoreTest, AnyModifierKeepsKeysFromPromptSelectionAndEditors) {
    for (const ModifierCase& modifier : Modifiers) {
        SCOPED_TRACE(modifier.name);
        ASSERT_TRUE(resetProgramState());
        HeadlessPlatform keys;
        gPlatform = &keys;
        keys.queueKey(1, only(modifier.flag));   // Esc
        keys.queueKey(86, only(modifier.flag));  // EditMode key
        keys.queueKey(43, only(modifier.flag));  // instrument up
        keys.queueKey(44, only(modifier.flag));  // Z: a note in the pattern
        keys.queueKey(21);                       // Y: would confirm a prompt
        for (int i = 0; i < 4; ++i) {
            dispatchKey();
        }
        EXPECT_EQ(keys.pending(), 1u) << "the exit prompt read keys";
        EXPECT_EQ(gEditor.editMode, EditMode::Pattern) << "the EditMode key acted";
        EXPECT_EQ(gEditor.currentInstrument, 1) << "the instrument key acted";
        EXPECT_EQ(gEditor.exitRequested, 0);
        Cell empty = {};
        EXPECT_EQ(std::memcmp(&cellAt(0, 0, 0), &empty, sizeof(Cell)), 0) << "the editor acted";
        gPlatform = &platform;
    }
}

TEST_F(CoreTest, ExitPromptAcceptsOnlyYNEscAndAWindowClose) {
    struct Case {
        std::vector<uint8_t> keys;
        uint8_t exits;
    } cases[] = {
        {{1, 21}, 1},
        {{1, 49}, 0},
        {{1, 1}, 0},
        {{1, 50, 24, 30, 28, 21}, 1},  // M, O, A, Enter ignored; then Y
        {{1, 50, 24, 49}, 0},
        // A window close raises the prompt as Esc does and answers it as Y.
        {{WindowClosedCode, WindowClosedCode}, 1},
        {{WindowClosedCode, 49}, 0},
        {{1, WindowClosedCode}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.keys));
        ASSERT_TRUE(resetProgramState());
        for (uint8_t key : c.keys) {
            platform.queueKey(key);
        }
        dispatchKey();
        EXPECT_EQ(platform.pending(), 0u);
        EXPECT_EQ(gEditor.exitRequested, c.exits);
        EXPECT_EQ(gConsole.cursorHidden, 0);
        EXPECT_TRUE(platform.cursorHidden()) << "the prompt hides the cursor";
        EXPECT_EQ(platform.cursorX(), 0);
        EXPECT_EQ(platform.cursorY(), 0);
    }
}

TEST_F(CoreTest, ExitPromptShowsTheSeededMessageOverTheLastFrame) {
    std::srand(HeadlessPlatform::FixedBiosTickCount);
    const int expected = std::rand() % ExitMessageCount;
    std::srand(HeadlessPlatform::FixedBiosTickCount);
    for (int i = 0; i < ScreenCells; ++i) {
        gConsole.screenBuffer[i] = TextCell{'x', 0x1E};
    }
    platform.queueKey(1);
    platform.queueKey(49);
    dispatchKey();
    const char* text = ExitMessages[expected];
    const int start = 40 - static_cast<int>(std::strlen(text)) / 2;
    EXPECT_EQ(displayRow(32).substr(start, std::strlen(text)), text);
    EXPECT_EQ(displayRow(30), std::string(80, 'x')) << "the banner reached row 30";
}

TEST_F(CoreTest, ExitBannerCellsAndCentring) {
    struct Case {
        int message, first, last;
    } cases[] = {{0, 11, 69}, {5, 3, 76}};
    for (const Case& c : cases) {
        for (int i = 0; i < ScreenCells; ++i) {
            gConsole.screenBuffer[i] = TextCell{'x', 0x1E};
        }
        drawExitBanner(ExitMessages[c.message]);
        const TextCell* row32 = gConsole.screenBuffer + 32 * ScreenColumns;
        EXPECT_EQ(row32[c.first].character, ExitMessages[c.message][0]);
        EXPECT_EQ(row32[c.first].attribute, 0x70);
        EXPECT_EQ(row32[c.last].attribute, 0x70);
        EXPECT_EQ(row32[c.first - 1].attribute, 0x7F) << "the band around the text";
        EXPECT_EQ(row32[c.last + 1].attribute, 0x7F);
        for (int y : {31, 32, 33}) {
            const TextCell* row = gConsole.screenBuffer + y * ScreenColumns;
            EXPECT_EQ(row[0].character, 'x') << "column 0 of row " << y << " is kept";
            EXPECT_EQ(row[79].character, 'x') << "column 79 of row " << y << " is kept";
        }
        EXPECT_EQ(gConsole.screenBuffer[31 * 80 + 1].character, 223);
        EXPECT_EQ(gConsole.screenBuffer[31 * 80 + 78].attribute, 0x7F);
        EXPECT_EQ(gConsole.screenBuffer[33 * 80 + 40].character, 220);
        EXPECT_EQ(gConsole.cursorHidden, 0);
    }
}

TEST_F(CoreTest, SelectionKeys) {
    struct Case {
        const char* what;
        int32_t EditorState::*field;
        int32_t start;
        uint8_t key;
        int32_t expected;
    } cases[] = {
        {"instrument up", &EditorState::currentInstrument, 1, 43, 2},
        {"instrument stops at 31", &EditorState::currentInstrument, 31, 43, 31},
        {"instrument down", &EditorState::currentInstrument, 2, 40, 1},
        {"instrument stops at 1", &EditorState::currentInstrument, 1, 40, 1},
        {"F1", &EditorState::baseOctave, 5, 59, 0},
        {"F8", &EditorState::baseOctave, 0, 66, 7},
        {"F9 does nothing", &EditorState::baseOctave, 3, 67, 3},
        {"F10 does nothing", &EditorState::baseOctave, 3, 68, 3},
        {"minus", &EditorState::currentPattern, 0, 12, 1},
        {"keypad plus", &EditorState::currentPattern, 30, 78, 31},
        {"pattern stops at 31", &EditorState::currentPattern, 31, 12, 31},
        {"slash", &EditorState::currentPattern, 5, 53, 4},
        {"keypad minus", &EditorState::currentPattern, 1, 74, 0},
        {"pattern stops at 0", &EditorState::currentPattern, 0, 53, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(resetProgramState());
        gEditor.*c.field = c.start;
        gEditor.currentKey = c.key;
        runKeyRows(KeyStep::Dispatch, KeyArea::Global);
        EXPECT_EQ(gEditor.*c.field, c.expected);
    }
    const struct {
        const char* what;
        EditMode start, expected;
    } modeCases[] = {
        {"mode up", EditMode::Pattern, EditMode::Instrument},
        {"mode wraps", EditMode::OrderList, EditMode::Pattern},
    };
    for (const auto& c : modeCases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(resetProgramState());
        gEditor.editMode = c.start;
        gEditor.currentKey = 86;
        runKeyRows(KeyStep::Dispatch, KeyArea::Global);
        EXPECT_EQ(gEditor.editMode, c.expected);
    }
}

TEST_F(CoreTest, ThirtyBackslashesReachInstrument31AndThreeModeKeysComeBack) {
    for (int i = 0; i < 30; ++i) {
        gEditor.currentKey = 43;
        runKeyRows(KeyStep::Dispatch, KeyArea::Global);
    }
    EXPECT_EQ(gEditor.currentInstrument, 31);
    EditMode seen[3];
    for (EditMode& mode : seen) {
        gEditor.currentKey = 86;
        runKeyRows(KeyStep::Dispatch, KeyArea::Global);
        mode = gEditor.editMode;
    }
    EXPECT_EQ(seen[0], EditMode::Instrument);
    EXPECT_EQ(seen[1], EditMode::OrderList);
    EXPECT_EQ(seen[2], EditMode::Pattern);
}

TEST_F(CoreTest, LeftCtrlOpensFullPagesWhateverElseIsHeld) {
    ModifierState ctrlShift = only(&ModifierState::leftCtrl);
    ctrlShift.leftShift = 1;
    platform.queueKey(34, ctrlShift);
    platform.queueKey(57);  // Space: ends the skipping, dropped
    platform.queueKey(57);  // Space: closes the page
    dispatchKey();
    EXPECT_EQ(platform.pending(), 0u);
    EXPECT_EQ(std::memcmp(platform.display(), greetingsPage(),
                          GreetingsPageRows * ScreenColumns * sizeof(TextCell)),
              0);
    for (int i = GreetingsPageRows * ScreenColumns; i < ScreenCells; ++i) {
        ASSERT_EQ(platform.display()[i].character, 0) << "cell " << i;
        ASSERT_EQ(platform.display()[i].attribute, 0) << "cell " << i;
    }

    platform.queueKey(25, only(&ModifierState::leftCtrl));
    platform.queueWait(1);
    platform.queueKey(25);  // the opening key closes the page once skipping ended
    dispatchKey();
    EXPECT_EQ(platform.pending(), 0u);
    EXPECT_EQ(std::memcmp(platform.display(), picturePage(), ScreenCells * sizeof(TextCell)), 0);
}

TEST_F(CoreTest, RightCtrlOpensNoPage) {
    platform.queueKey(34, only(&ModifierState::rightCtrl));
    platform.queueKey(57);
    dispatchKey();
    EXPECT_EQ(platform.pending(), 1u);
}

TEST_F(CoreTest, FullPageSkipsWaitingRepeatsOfItsOpeningKey) {
    platform.queueKey(34, only(&ModifierState::leftCtrl));
    platform.queueKey(34);
    platform.queueKey(34);
    platform.queueKey(30);  // a different key waiting: dropped, page stays
    platform.queueKey(34);  // closes
    platform.queueKey(44);  // left for the next iteration
    dispatchKey();
    EXPECT_EQ(platform.pending(), 1u);
    EXPECT_EQ(gEditor.currentKey, 34);
}

// The help page says any key closes it: a key pressed right after it opened
// does, where the greetings page drops it (above).
TEST_F(CoreTest, HelpPageClosesOnTheFirstOtherKey) {
    platform.queueKey(35, only(&ModifierState::leftCtrl));  // H
    platform.queueKey(35);                                  // a repeat, skipped
    platform.queueKey(57);                                  // Space: closes
    platform.queueKey(44);                                  // left for the next iteration
    dispatchKey();
    EXPECT_EQ(platform.pending(), 1u);
    EXPECT_EQ(std::memcmp(platform.display(), helpPage(), ScreenCells * sizeof(TextCell)), 0);
}

TEST_F(CoreTest, InitializeStartsTheTickAndShutdownPutsItBack) {
    ASSERT_TRUE(initialize());
    EXPECT_TRUE(platform.tickTimerInstalled());
    EXPECT_EQ(platform.timerDivisor(), FiftyHertzDivisor);
    shutdown();
    EXPECT_FALSE(platform.tickTimerInstalled());
    EXPECT_EQ(platform.timerDivisor(), 65535);
    EXPECT_EQ(platform.cursorY(), 47);
    EXPECT_EQ(std::memcmp(platform.display(), creditsPage(), ScreenCells * sizeof(TextCell)), 0);
}

TEST_F(CoreTest, TimerRunsAtFiftyHertzOfTheVirtualClock) {
    ASSERT_TRUE(initialize());
    for (int frame = 0; frame < 70 * 4; ++frame) {
        waitVerticalRetrace();
    }
    EXPECT_EQ(TickCounter.load(), 200);
    shutdown();
}

}  // namespace
}  // namespace vorbix
