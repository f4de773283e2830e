// The song's texts page, key by key through the main loop: choosing a text,
// typing it with the line input, Esc leaving it as it was, the 255-byte
// limit, undo, and what the page shows.
#include <gtest/gtest.h>

#include <string>

#include "core/process_state.h"
#include "core/program.h"
#include "edit/texts_place.h"
#include "platform/headless/headless.h"
#include "platform/scan_codes.h"
#include "screen/console.h"
#include "screen/texts_view.h"
#include "song/song.h"

namespace vorbix {
namespace {

constexpr uint8_t I = scanCode("I"), Z = scanCode("Z");

ModifierState leftCtrl() {
    ModifierState mods = {};
    mods.leftCtrl = 1;
    return mods;
}

class TextsPageTest : public ::testing::Test {
protected:
    void SetUp() override {
        gPlatform = &platform;
        ASSERT_TRUE(resetProcessState());
    }
    void TearDown() override { gPlatform = nullptr; }

    void run() {
        while (platform.pending() > 0) {
            runIteration();
        }
    }
    void key(uint8_t code, ModifierState mods = {}) { platform.queueKey(code, mods); }
    // Row `y` of the display from column `x`, `width` characters.
    std::string shown(int x, int y, int width) const {
        std::string text;
        for (int i = 0; i < width; ++i) {
            text += static_cast<char>(platform.display()[y * ScreenColumns + x + i].character);
        }
        return text;
    }

    HeadlessPlatform platform;
};

TEST_F(TextsPageTest, EachTextIsChosenTypedAndUndone) {
    gSong.author = "Anon";
    key(I, leftCtrl());
    key(KeyEnter);
    platform.queueType("Rondo");  // the title, Enter takes it
    key(KeyDown);
    key(KeyEnter);
    key(KeyBackspace);
    key(KeyBackspace);
    platform.queueType("na");  // "Anna"
    key(KeyDown);
    key(KeyEnter);
    platform.queueType("(c) 2026", false);
    key(KeyEsc);  // the copyright stays empty
    run();
    EXPECT_TRUE(gTextsPlace.open);
    EXPECT_EQ(gSong.title, "Rondo");
    EXPECT_EQ(gSong.author, "Anna");
    EXPECT_EQ(gSong.copyright, "");
    EXPECT_EQ(gTextsPlace.line, TextCopyright);

    composeTextsPage();
    const int title = TextsPageFirstRow, author = title + TextsPageRowsPerText;
    EXPECT_EQ(shown(TextsPageTextColumn, title, 5), "Title");
    EXPECT_EQ(shown(TextsPageTextColumn, title + 1, 6), "Rondo ");
    EXPECT_EQ(shown(TextsPageTextColumn, author + 1, 5), "Anna ");
    EXPECT_EQ(shown(TextsPageTextColumn + 12, author, 16), "4 of 255 bytes  ");
    EXPECT_EQ(platform.display()[(author + TextsPageRowsPerText) * ScreenColumns].character, 16)
        << "the pointer on the copyright";

    key(KeyEsc);  // leaves the page
    key(Z, leftCtrl());
    run();
    EXPECT_FALSE(gTextsPlace.open);
    EXPECT_EQ(gSong.author, "Anon") << "undo did not give the author back";
    EXPECT_EQ(gSong.title, "Rondo");
    key(Z, leftCtrl());
    run();
    EXPECT_EQ(gSong.title, "");
}

TEST_F(TextsPageTest, ATextHoldsAt255BytesAndTheLineSaysSo) {
    const std::string long254(254, 'x');
    gSong.title = long254;
    key(I, leftCtrl());
    key(KeyEnter);
    key(KeyHome);
    platform.queueType("\xC3\xA9", false);  // two bytes: past 255, refused
    platform.queueType("y", false);         // one byte: taken
    platform.queueType("z");                // past 255 again, then Enter
    run();
    EXPECT_EQ(gSong.title, "y" + long254);
    EXPECT_NE(platform.consoleOutput().find("Title: 255 bytes at most"), std::string::npos);
}

TEST_F(TextsPageTest, OnlyItsOwnKeysAndThePlayingKeysActThere) {
    key(I, leftCtrl());
    key(Z);  // a note key on the main screen
    key(KeyUp);
    key(KeyUp);
    run();
    EXPECT_EQ(cellAt(0, 0, 0).note, 0) << "a note key wrote into the pattern under the page";
    EXPECT_EQ(gTextsPlace.line, TextTitle);
    key(I, leftCtrl());
    run();
    EXPECT_FALSE(gTextsPlace.open) << "left Ctrl + I leaves the page too";
}

}  // namespace
}  // namespace vorbix
