#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/sdl/text_renderer.h"
#include "platform/sdl/vga_font.h"

namespace vorbix {
namespace {

using CellPixels = std::array<std::array<uint8_t, CellWidth>, CellHeight>;

CellPixels draw(uint8_t character, uint8_t attribute, bool blinkVisible = true,
                bool cursorHere = false, bool cursorVisible = true) {
    CellPixels pixels{};
    drawCell(lookOf(TextCell{character, attribute}, cursorHere, blinkVisible, cursorVisible),
             &pixels[0][0], CellWidth);
    return pixels;
}

// The cell as text, '#' for foreground pixels and '.' for background.
std::vector<std::string> picture(const CellPixels& pixels, uint8_t foreground) {
    std::vector<std::string> rows;
    for (const auto& row : pixels) {
        std::string line;
        for (uint8_t p : row) {
            line += p == foreground ? '#' : '.';
        }
        rows.push_back(line);
    }
    return rows;
}

TEST(SdlFont, HoldsTheIbmBiosGlyphsWithTheBaselineOnRow7) {
    struct Glyph {
        int code;
        std::array<uint8_t, 8> rows;
    };
    const Glyph glyphs[] = {
        {0, {0, 0, 0, 0, 0, 0, 0, 0}},
        {'A', {0x30, 0x78, 0xCC, 0xCC, 0xFC, 0xCC, 0xCC, 0x00}},
        {'g', {0x00, 0x00, 0x76, 0xCC, 0xCC, 0x7C, 0x0C, 0xF8}},  // descends into row 7
        {1, {0x7E, 0x81, 0xA5, 0x81, 0xBD, 0x99, 0x81, 0x7E}},    // the smiling face
        {196, {0x00, 0x00, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00}},
        {219, {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
        {220, {0x00, 0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 0xFF}},
        {223, {0xFF, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x00}},
        {255, {0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Glyph& g : glyphs) {
        for (int r = 0; r < 8; ++r) {
            EXPECT_EQ(VgaFont8x8[g.code * 8 + r], g.rows[r]) << "code " << g.code << " row " << r;
        }
    }
}

TEST(SdlRenderer, PaletteHasTheSixteenVgaColours) {
    const uint32_t expected[16] = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                   0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                   0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};
    for (int i = 0; i < 16; ++i) {
        const Rgb c = VgaPalette[i];
        EXPECT_EQ(static_cast<uint32_t>(c.r << 16 | c.g << 8 | c.b), expected[i]) << "colour " << i;
    }
}

TEST(SdlRenderer, DrawsTheGlyphInForegroundOverBackground) {
    // 0x1E: yellow on blue.
    const CellPixels a = draw('A', 0x1E);
    const std::vector<std::string> expected = {
        "..##.....", ".####....", "##..##...", "##..##...",
        "######...", "##..##...", "##..##...", ".........",
    };
    EXPECT_EQ(picture(a, 14), expected);
    for (const auto& row : a) {
        for (uint8_t p : row) {
            EXPECT_TRUE(p == 14 || p == 1) << "only the cell's two colours appear";
        }
    }
}

TEST(SdlRenderer, NinthColumnRepeatsTheEighthOnlyForCodes192To223) {
    struct Case {
        uint8_t code;
        bool extends;
    };
    const Case cases[] = {{191, false}, {192, true},  {196, true},  {219, true},
                          {223, true},  {224, false}, {179, false}, {176, false}};
    for (const Case& c : cases) {
        const CellPixels p = draw(c.code, 0x0F);
        for (int r = 0; r < CellHeight; ++r) {
            const uint8_t expected = c.extends ? p[r][7] : 0;
            EXPECT_EQ(p[r][8], expected) << "code " << int(c.code) << " row " << r;
        }
    }
    // Full block: 9 pixels wide, so blocks side by side join up.
    EXPECT_EQ(picture(draw(219, 0x0F), 15)[0], "#########");
    // Light shade lies outside the range: its gap column stays background.
    EXPECT_EQ(picture(draw(176, 0x0F), 15)[0], "..#...#..");
}

TEST(SdlRenderer, BlinkingCharactersVanishInTheHiddenPhase) {
    // 0x9C: blinking light red on blue.
    EXPECT_EQ(picture(draw('A', 0x9C, true), 12)[0], "..##.....");
    for (const auto& row : draw('A', 0x9C, false)) {
        for (uint8_t p : row) {
            EXPECT_EQ(p, 1) << "hidden blink shows the background only";
        }
    }
    // Without the blink bit the phase changes nothing.
    EXPECT_EQ(draw('A', 0x1C, false), draw('A', 0x1C, true));
}

TEST(SdlRenderer, CursorIsAFullBlockInTheForegroundColourInItsVisiblePhase) {
    for (const auto& row : draw('A', 0x1E, true, true, true)) {
        for (uint8_t p : row) {
            EXPECT_EQ(p, 14);
        }
    }
    EXPECT_EQ(draw('A', 0x1E, true, true, false), draw('A', 0x1E))
        << "cursor phase off shows the cell";
    // Over a blinking character in its hidden phase the cursor still shows.
    EXPECT_EQ(draw('A', 0x9E, false, true, true)[3][4], 14);
}

TEST(SdlRenderer, PagePutsCellsOnTheNineByEightGridAndHonoursCursorHidden) {
    std::vector<TextCell> page(ScreenCells, TextCell{' ', 0x07});
    page[49 * 80 + 79] = TextCell{219, 0x04};  // red block, bottom right
    page[2 * 80 + 3] = TextCell{' ', 0x2A};    // the cursor's cell: light green on green
    std::vector<uint8_t> pixels(NativeWidth * NativeHeight);

    drawPage(page.data(), 3, 2, false, true, true, pixels.data());
    EXPECT_EQ(pixels[399 * 720 + 719], 4);
    EXPECT_EQ(pixels[392 * 720 + 711], 4);
    EXPECT_EQ(pixels[391 * 720 + 710], 0) << "the cell above is black";
    EXPECT_EQ(pixels[(2 * 8) * 720 + 3 * 9], 10) << "cursor block in foreground";
    EXPECT_EQ(pixels[(2 * 8 + 7) * 720 + 3 * 9 + 8], 10);

    drawPage(page.data(), 3, 2, true, true, true, pixels.data());
    EXPECT_EQ(pixels[(2 * 8) * 720 + 3 * 9], 2) << "hidden cursor leaves the background";
}

TEST(SdlRenderer, PhasesFollowTheSeventyHertzFrameCount) {
    for (int64_t f = 0; f < 64; ++f) {
        EXPECT_EQ(blinkPhaseVisible(f), f % 32 < 16) << "frame " << f;
        EXPECT_EQ(cursorPhaseVisible(f), f % 16 < 8) << "frame " << f;
    }
}

TEST(SdlRenderer, FrameClockRunsAt70Point086HertzExactly) {
    // 1007 frames take 14.368 s: 70.0863 Hz, the VGA's 80x50 text refresh.
    EXPECT_EQ(frameStartNs(1007), 14368000000);
    EXPECT_EQ(frameStartNs(1), 14268124);  // rounded up from 14268123.14
    for (int64_t n :
         {int64_t{0}, int64_t{1}, int64_t{70}, int64_t{1006}, int64_t{1008}, int64_t{123456789}}) {
        EXPECT_EQ(frameAtNs(frameStartNs(n)), n) << "a frame starts inside itself";
        if (n > 0) {
            EXPECT_EQ(frameAtNs(frameStartNs(n) - 1), n - 1) << "and not a nanosecond before";
        }
    }
    // Half a year into a run the sums are still exact.
    EXPECT_EQ(frameAtNs(frameStartNs(1100000000)), 1100000000);
}

}  // namespace
}  // namespace vorbix
