// The stored screens. Each one is kept as its own drawing: the rows of glyphs
// as they appear on the display, written in UTF-8, plus the attributes of its
// regions. They become TextCells once, on first use, and never change after.
#include "screen/templates.h"

#include <array>
#include <cstdio>
#include <span>
#include <string>
#include <string_view>

#include "platform/cp437.h"
#include "screen/console.h"

namespace vorbix {
namespace {

// One attribute for a rectangle of cells, columns left..right and rows
// top..bottom, both inclusive. Later regions of a table win over earlier ones.
struct Region {
    int left;
    int top;
    int right;
    int bottom;
    uint8_t attribute;
};

// A letter of an attribute map and the attribute it stands for.
struct AttributeKey {
    char key;
    uint8_t attribute;
};

// A stored page: its rows of glyphs, a table of regions that sets their
// attributes, then an attribute map of one key letter per cell laid over a
// rectangle from (mapLeft, mapTop) for pictures whose colours change from cell
// to cell. A space in the map, or a map row that ends early, keeps what the
// regions gave. Each text block starts with a line break and ends every row
// with one, so that the drawing lines up in the source.
struct PageDrawing {
    const char* name;
    int rowCount;
    int cellCount;  // cells the page stores; the rest of the 50 rows stay ZeroCells
    uint8_t blankAttribute;
    std::string_view glyphs;
    std::span<const Region> regions = {};
    std::string_view attributeMap = {};
    int mapLeft = 0;
    int mapTop = 0;
    std::span<const AttributeKey> keys = {};
};

struct Page {
    std::array<TextCell, ScreenCells> cells{};
    std::string fault;  // the first fault of the drawing; empty when it is sound
};

// Light grey on black: what every cell of a page holds that its drawing
// leaves blank.
constexpr uint8_t BlankAttribute = 0x07;

// Colour digits of a picture map: the foreground on black.
// clang-format off
constexpr AttributeKey ColourDigits[] = {
    {'0', 0x00}, {'1', 0x01}, {'2', 0x02}, {'3', 0x03}, {'4', 0x04}, {'5', 0x05},
    {'6', 0x06}, {'7', 0x07}, {'8', 0x08}, {'9', 0x09}, {'A', 0x0A}, {'B', 0x0B},
    {'C', 0x0C}, {'D', 0x0D}, {'E', 0x0E}, {'F', 0x0F}, {'-', BlankAttribute},
};
// clang-format on

// ---------------------------------------------------------------------------
// The main editing screen. The views of the editors write their live values
// over the placeholders ("-", "00", "OFF") and over the pattern area.
// Column 54 is the zigzag line; everything right of it is the side column.

constexpr std::string_view MainDrawing = R"(
                                                      /    ░░░░░░░░░░░░░░░░░░
┌[■]Order·Edit─┐                                      | · ░░░░░░░░░░░░░░░░░░░░
│ ─────────────│ Octave:                              \   ░░░░░░░░░░░░░░░░░░░░
│       │  -   │                                      |    ░░░░░░░░░░░░░░░░░░
│       │  -   │ Pattern:                             /    ░░░░░░░▓▓▓▒▒▒▒▒▒▒
│       │  -   │                                      | V  ░░░░░░█▓▓▓▒▒▒▒▒▒▒▒
│       │  -   │ Row:                                 \ O  ░░░░░░█▓▓▓▒▒▒▒▒▒▒▒
│       │  -   │                                      | R  ░░░░░░░▓▓▓▒▒▒▒▒▒▒
│       │  -   │ Speed:                               / B  ░░░░░░░░░░▒▒▒▒░
│       │  -   │                                      | I  ░░░░░░░░░░▒▒▒▒░
│       │  -   │                                      \ X  ░░░░░░░░░░▒▒▒▒░
│       │  -   │                                      | ∙  ░░░░░░░░░░▒▒▒▒░
│       │  -   │                                      / 2   ░░ ░░░░░ ▒▒▒▒░
└──────────────┘                                      |    ░░░░░░░░░░▒▒▒▒░░░░░
≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡≡\   ░░░░░░░░░░░░▒▒░░░░░░░
   -S1-   │   -S2-   │   -TW-   │   -NC-   │   PCM    |   ░░░░░░░░░░░░░░░░░░░░░
          │          │          │          │          / ·  ░░░░░░░░░░░░░░░░░░░
          │          │          │          │          |_.-._.-._.-._.-._.-._.-._
          │          │          │          │          \┌[■]InsEditor────────MAX┐
          │          │          │          │          |│ ───[  ]───   ¼ ½      │
          │          │          │          │          /│ D-Cycle·   .███████·00│
          │          │          │          │          |│ H-Note ·   ·███████OFF│
          │          │          │          │          \│ Env-Fix·   ·███████OFF│
          │          │          │          │          |│ Volume ·   ·███████·00│
          │          │          │          │          /│ FreqVar·   ·███████OFF│
          │          │          │          │          |│ FreqCsp·   ·███████·00│
          │          │          │          │          \│ Hi2Lo  ·   ·███████OFF│
          │          │          │          │          |│ FreqRng·   ·███████·00│
          │          │          │          │          /│ ActTimL·   ·███████·00│
          │          │          │          │          |│ ──────────            │
          │          │          │          │          \└───────────────────────┘
          │          │          │          │          |
          │          │          │          │          /┌[■]Files────┬Size─┬Drv─┐
          │          │          │          │          |│            │     │↑───│
          │          │          │          │          \│            │     │    │
          │          │          │          │          |│            │     │    │
          │          │          │          │          /│            │     │    │
          │          │          │          │          |│            │     │    │
          │          │          │          │          \│            │     │    │
          │          │          │          │          |│            │     │    │
          │          │          │          │          /│            │     │    │
          │          │          │          │          |│            │     │    │
          │          │          │          │          \│            │     │    │
          │          │          │          │          |│            │     │    │
          │          │          │          │          /│            │     │    │
          │          │          │          │          |│            │     │    │
          │          │          │          │          \│            │     │↓───│
          │          │          │          │          |└────────────┴─────┴────┘
          │          │          │          │          /

)";

// The foreground of each cell of the picture, as one hex digit on black.
constexpr std::string_view MainPictureColours = R"(
-888888888888888888--
88888888888888888888-
88778888778888888888-
-777788777788888888--
-FFFF887FFFF7777FF---
-FFFF887FFFF7777FFF--
-FFFF787FFFF7777FFF--
-FFFF777FFFF7777FF---
-FFFF8777FFF7778-----
-FFFF8877FFF7778-----
-FFFF8877FFF7778-----
-FFFF8877FFF7778-----
--FF-8887F-F7778-----
-8888888888777788888-
888888888888778888888
888888888888888888888
-8888888888888888888-
)";

// The picture in the top right corner, columns 58..78 of rows 0..16.
constexpr int PictureLeft = 58;
constexpr int PictureTop = 0;

constexpr Region MainRegions[] = {
    // Order list box: a white frame, its inside white on blue.
    {0, 1, 15, 1, 0x0F},
    {0, 13, 15, 13, 0x0F},
    {0, 2, 0, 12, 0x0F},
    {15, 2, 15, 12, 0x0F},
    {2, 1, 2, 1, 0x08},
    {1, 2, 14, 12, 0x1F},
    // Header labels; their values go to columns 25..26.
    {17, 2, 23, 2, 0x07},
    {17, 4, 24, 4, 0x07},
    {17, 6, 20, 6, 0x07},
    {17, 8, 22, 8, 0x07},
    // Double line and channel titles above the pattern area.
    {0, 14, 53, 14, 0x08},
    {3, 15, 6, 15, 0x1F},
    {14, 15, 17, 15, 0x1F},
    {25, 15, 28, 15, 0x1F},
    {36, 15, 39, 15, 0x1F},
    {47, 15, 49, 15, 0x1F},
    {10, 15, 10, 15, 0x08},
    {21, 15, 21, 15, 0x08},
    {32, 15, 32, 15, 0x08},
    {43, 15, 43, 15, 0x08},
    {10, 16, 10, 48, 0x07},
    {21, 16, 21, 48, 0x07},
    {32, 16, 32, 48, 0x07},
    {43, 16, 43, 48, 0x07},
    // Zigzag line, title banner and wave line.
    {54, 0, 54, 48, 0x08},
    {56, 1, 56, 16, 0x07},
    {55, 17, 79, 17, 0x08},
    // Instrument panel: frame, number box, scale marks.
    {55, 18, 79, 18, 0x0F},
    {55, 30, 79, 30, 0x0F},
    {55, 19, 55, 29, 0x0F},
    {79, 19, 79, 29, 0x0F},
    {57, 18, 57, 18, 0x08},
    {76, 18, 78, 18, 0x08},
    {56, 19, 67, 19, 0x1F},
    {60, 19, 63, 19, 0x0F},
    {68, 19, 78, 19, 0x3F},
    // Instrument panel: labels on blue, values on cyan, and its foot.
    {56, 20, 56, 28, 0x1F},
    {57, 20, 66, 28, 0x17},
    {67, 20, 67, 28, 0x1F},
    {68, 20, 78, 28, 0x37},
    {56, 29, 67, 29, 0x1F},
    {68, 29, 70, 29, 0x3F},
    {71, 29, 78, 29, 0x37},
    // Files panel, where the file name prompts echo the typed name.
    {55, 32, 79, 47, 0x0F},
};

constexpr PageDrawing MainTemplateDrawing = {
    .name = "MainTemplate",
    .rowCount = ScreenRows,
    .cellCount = MainTemplateCells,
    .blankAttribute = BlankAttribute,
    .glyphs = MainDrawing,
    .regions = MainRegions,
    .attributeMap = MainPictureColours,
    .mapLeft = PictureLeft,
    .mapTop = PictureTop,
    .keys = ColourDigits,
};

// ---------------------------------------------------------------------------
// The full pages. Their attribute maps name one attribute per key letter.

// Greetings, 47 rows: the logo, then the list in a frame of full blocks.
constexpr std::string_view GreetingsGlyphs = R"(

~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-
 :.    §§      §§    §§§§§§    §§§§§§§§    §§§§§§§§    §§§§§§  §§      §§    :.
 .:    §§:     §§: §§ :::::§§  §§::::::§§  §§::::::§§   :§§:::  :§§  §§ ::   .:
 :.    §§:     §§: §§:     §§: §§§§§§§§ :: §§§§§§§§ ::   §§:      :§§ ::     :.
 .:     :§§  §§ :: §§:     §§: §§::::§§:   §§::::::§§    §§:     §§ :§§      .:
 :.       :§§ ::    :§§§§§§ :: §§:    :§§  §§§§§§§§ :: §§§§§§  §§ ::  :§§    :.
 .:         ::        ::::::    ::      ::  ::::::::    ::::::  ::      ::   .:
    ......................... sends its greetings ..........................
=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-=-~-

 ██████████████████████████████████████████████████████████████████████████████
 ██                                                                          ██
 ██          Greetings to the projects and communities we stand on           ██
 ██          -----------------------------------------------------           ██
 ██                                                                          ██
 ██  - the NES scene .................. for keeping the 2A03 singing         ██
 ██                                                                          ██
 ██  - the demo scene ................. for the tracker way of writing music ██
 ██                                                                          ██
 ██  - NESdev ......................... for the wiki on the NES hardware     ██
 ██                                                                          ██
 ██  - cc65 ........................... for ca65 and ld65                    ██
 ██                                                                          ██
 ██  - Nestopia ....................... for an accurate NES to hear songs on ██
 ██                                                                          ██
 ██  - libretro ....................... for the core interface runnes speaks ██
 ██                                                                          ██
 ██  - SDL ............................ for the window, keys and sound       ██
 ██                                                                          ██
 ██  - FreeType ....................... for turning the font into pixels     ██
 ██                                                                          ██
 ██  - int10h.org ..................... for the PC BIOS font                 ██
 ██                                                                          ██
 ██  - Debian ......................... for every package this is built from ██
 ██                                                                          ██
 ██  - GCC and GNU .................... for the compiler and the tools       ██
 ██                                                                          ██
 ██  - CMake .......................... for the build                        ██
 ██                                                                          ██
 ██  - GoogleTest ..................... for the tests that keep it honest    ██
 ██                                                                          ██
 ██  - chiptune musicians ............. for the songs still to be written    ██
 ██                                                                          ██
 ██            ... and to everyone who still writes songs in hex             ██
 ██                                                                          ██
 ██████████████████████████████████████████████████████████████████████████████
)";

constexpr std::string_view GreetingsColours = R"(

aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
 aa fffhhffffffhhffffhhhhhhffffhhhhhhhhffffhhhhhhhhffffhhhhhhffhhffffffhhfff aa
 aa fffhhgfffffhhgfhhfggggghhffhhgggggghhffhhgggggghhfffghhgggffghhffhhfggff aa
 aa fffhhgfffffhhgfhhgfffffhhgfhhhhhhhhfggfhhhhhhhhfggfffhhgffffffghhfggffff aa
 aa ffffghhffhhfggfhhgfffffhhgfhhgggghhgfffhhgggggghhffffhhgfffffhhfghhfffff aa
 aa ffffffghhfggffffghhhhhhfggfhhgffffghhffhhhhhhhhfggfhhhhhhffhhfggffghhfff aa
 aa ffffffffggffffffffggggggffffggffffffggffggggggggffffggggggffggffffffggff aa
    aaaaaaaaaaaaaaaaaaaaaaaaacccccccccccccccccccccaaaaaaaaaaaaaaaaaaaaaaaaaa
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa

 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
 bb                                                                          bb
 bb          eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee           bb
 bb                                                                          bb
 bb                                                                          bb
 bb  b ddddddddddddd bbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b dddddddddddddd bbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b dddddd bbbbbbbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b dddd bbbbbbbbbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b dddddddd bbbbbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b dddddddd bbbbbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b ddd bbbbbbbbbbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b dddddddd bbbbbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b dddddddddd bbbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b dddddd bbbbbbbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b ddddddddddd bbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b ddddd bbbbbbbbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b dddddddddd bbbbbbbbbbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb  b dddddddddddddddddd bbbbbbbbbbbbb                                      bb
 bb                                                                          bb
 bb            eeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeeee             bb
 bb                                                                          bb
 bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
)";

// clang-format off
constexpr AttributeKey GreetingsKeys[] = {
    {'a', 0x02}, {'b', 0x03}, {'c', 0x0A}, {'d', 0x0B}, {'e', 0x0F}, {'f', 0x10}, {'g', 0x12},
    {'h', 0x1A},
};
// clang-format on

constexpr PageDrawing GreetingsPageDrawing = {
    .name = "GreetingsPage",
    .rowCount = GreetingsPageRows,
    .cellCount = GreetingsPageRows * ScreenColumns,
    .blankAttribute = BlankAttribute,
    .glyphs = GreetingsGlyphs,
    .attributeMap = GreetingsColours,
    .keys = GreetingsKeys,
};

// A moonlit lake, 50 rows, in shading and full blocks only.
constexpr std::string_view PictureGlyphs = R"(
                                                                              ▒
░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ▒ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░
                                  ▒                            ░
░ ░ ░ ░▒░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ▒▒▒▒▒ ░ ░ ░ ░ ░▒░▒░ ░ ░
 ░ ░ ░ ░ ░ ░ ░ ░ ░ ░░░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ▒ ░ ░ ░ ░▒▓▓███▓▓▒░ ░ ▒ ░ ░ ░ ░ ░ ▒
░░░░░░░▒░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░▒▓███████▓▒░░░░░░░░░░░░░░░░
░░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░ ░▒░ ▓██████▓▓█▓ ░ ░ ░▒░ ░ ░ ░ ░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░▒▓██████▓▓█▓▒░░░░░░░░░░░░░░░
░░░░░░░░░░░░▒░░░░░░░▒░░▒░░░░░░░░░░░▒░░░░░░░░░░░░░░░░▒███████▓▓██▒░░░░░░░░░░░▒░░░
▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒██▓▓▓██████▒░▒░▒░▒░▒░▒░▒░▒░
░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒▒██▓▓▓██████▒▒░▒░▒░▒▒▒░▒░▒░▒
▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒▓█▓▓▓█████▓▒░▒░▒░▒░▒░▒░▒░▒░
░▒░▒░▒░░░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▒░▓█████████▓░▒░▒░▒░▒░▒░▒░▒░▒
▒▒▒▒▒▒▒▒▒▒▒░▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒░▒▒▒▒▒░▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▓███████▓▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▓▓███▓▓▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒
▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▓
▒▓▒▓▒▓▒▓▒▓▒▓▓▓▒▓▒▓▒▓▒▓▒▓▒▓▓▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▒
▓▓▓▓▓▒▓▒▓▒▓▓▒▒▓▒▓▒▓▒▓▒▓▒▓▓▒▓▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▓▓▓▓▒▓▒▓▒▓▒▓▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▓▒▓▒▓▒▓▒▒▒▒▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▓▒▒▒▒▒▒▒▓▒▓▒▓▒▓▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▓▓▓▓▓▓▓▓▒▒▒▒▒▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▓▓▓▓▓▓▓▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▓▓▓▓▓▓▓▓▒▒▒▒▒▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▓▓▓▓▓▓▓▒▒▒▒
▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▓▓▓▓▓▓▒▒▒▒▒▒▒▓▓█▓█▓█▓█▓█▓█▓█▓█▓█▓█▓█▓▒▒▒▓▓▓▓▒▒▒▒▒▒▒▒▒▓▓▓▓▓▒▒▒░░
▒▒▒▒▒▒▒▒▒▒▒▒░░▒▒▒▒▓▓▓▓▒▒▒▒░▒▒▒▒▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▒▓▒▒▒▒░░░
░░░░░▒▒▒▒▒░░░░░▒▒▒▒▒▒▒▒▒▒░░░▒▒▒▓█▓█▓█▓█▓█▓█▓█▓█▓█▓█▓▓▒▒▒▒▒▒▒▒▒▒▒░░░░▒▒▒▒▒▒▒▒░░░░
░░░░░░░░░░░░░░░░▒▒▒▒▒▒▒▒░░░░░▒▒▒▓█▓█▓█▓█▓█▓█▓█▓█▓█▓▓▒▒▒▒▒▒▒▒▒▒░░░░░░░▒▒▒▒▒▒▒░░
░░░░░░░░░░░░  ░░░▒▒▒▒▒▒░░░ ░░░▒▒▓▓████████████████▓▒▒▒░░░▒▒▒▒░░░░░░░░░▒▒▒▒▒░░
 ▒▒▒ ░░░░░     ░░░▒▒▒▒░░░   ░░░▒▒▓▓▒▒▒▒▒▒█▓█▓█▓█▓█▓▒▒░░░░░░░░░░░    ░▒▒▒▓▓▒▒
▒▓▓▓▒▒          ░░░░░░░░     ░░▒▒▒▒▓▓▓▓▓▓▒███████▓▒▒▒░░░░░░░░░      ▒▓▓▓▓▓▓▓▒▒
▓▓▓▓▓▓▒▒         ░░░░░░       ░▒▒▓▓▓▓▓▓▓▓▓▒      ▓▒▒░░   ░░░░      ▒▓▓▓▓▒▒▓▓▓▓▒
▓▒▒▒▓▓▓▓▒         ░░░░▒▒▒▒▒▒▒▒▒▓▓▓▓▒▒▒▒▒▒▓▓▒▒   ▓▒▒░░            ▒▒▓▓▒▒▒▒▒▒▒▓▓▓▒
▒▒▒▒▒▒▓▓▓▒         ▒▒▒▓▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▒▒▓▓▓▒  ▓▒▒░░ ▒▒▒▒▒    ▒▒▓▓▓▒▒▒▒░░▒▒▒▒▓▓
▒░░░▒▒▒▒▓▓▒      ▒▒▓▓▓▓▓▓▓▓▓▓▓▓▒▒▒▒░░░░░░▒▒▓▓▓▒▒▒▒▒▒▒▒▓▓▓▓▓▒▒▒▒▓▓▓▓▒▒░░░  ░░▒▒▒▓
░   ░░▒▒▒▓▓▒▒▒▒▒▒▓▓▓▓▓▒▒▒▒▒▒▒▒▒▒▒░░      ░▒▒▒▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▓▒▒▒░       ░░▒▒
      ░░▒▒▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▒▒▒▒▒░░         ░▒▒▒▓▓▓▓▓▓▓▓▒▒▒▒▒▓▓▓▓▒▒▒▒░          ░▒
                 ▒▒▒▒▒▒                     ░░░░░░       ▒▓▓
  ░░░░░░░                     ▒▒▒▒▒       ░░░░            ▒         ▒▒▒▒▒▒
               ░░░░░░       ▒▒▒                      ░░░▓▒▒░
 ▒▒▒▒▒      ░░░░░                      ▒▒▒▒▒▒            ░░▓ ░░   ░░░░░░       ▒
▒▒                      ░░░░░░░                     ▒▒▓░▓▓░    ░░░░░░
          ▒▒▒▒▒▒                     ░░░░░░      ▒▒▒▒▒  ▓ ░░▓▓             ░░░░░
░░                      ▒▒▒       ░░░░░░               ▒░▓▒▒▒▒▒▒▒▒▒
        ░░░░░       ▒▒▒▒▒                     ░░░░░░▓▒░░░▓▓░▒░             ▒▒▒▒
     ░░░░░░                     ▒▒▒▒▒▒                ▒░▒▓░ ▓░░░░      ▒▒▒▒▒
                 ░░░░░░░                       ▒▒    ▓▒▓░▒▒░▒░░▒
   ▒▒▒▒▒▒       ░░             ░░░░       ▒▒▒▒▒     ▒ ▒▓▓▒▓▒▓▒▒     ░░░░░░░
                          ░░░░░░░                    ░▓▒░▓▒▓░▓░░▓  ░░░
   ░░       ▒▒▒▒▒▒                     ░░░░░░░     ▓▒░▓▒▓ ▒░▒▓ ░▓             ░░
░░░░                     ▒▒▒▒▒▒      ░░░░          ░▒▓▒ ▓ ▓░▓▒▓▒▒▒▒▒▒▒
)";

constexpr std::string_view PictureColours = R"(
                                                                              e
a a a a a a a a a a a e e a a a a a a a a a a a a a a a a a a a a a a a a a a a
                                  e                            e
a a a aea a a a a a a a a e a a a a a a a a a a a a a a ddddd a a a a aeaea a a
 a a a a a a a a a aea a a a a a a a a a a a e e a a addddddddda a e a a a a a e
aaaaaaaeaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaeaaaaaaaeadddddddddddaaaaaaaaaaaaaaaa
ea a a a a a a a a a a a a a a a a a a a a a a a aea dddddddkkdd a a aea a a a a
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaddddddddkkdddaaaaaaaaaaaeaaa
aaaaaaaaaaaaeaaaaaaaeaaeaaaaaaaaaaaeaaaaaaaaaaaaaaaaddddddddkkdddaaaaaaaaaaaeaaa
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaeaaadddkkkdddddddaaaaaaaaaaaaaaa
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaeaadddkkkdddddddaaaaaaaeaaaaaaa
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadddkkkdddddddaaaaaaaaaaaaaaa
aaaaaaaeaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadddddddddddaaaaaaeaaaaaaaaa
aaaaaaaaaaaeaaaaaaaaaaaaaaaaaeaaaaaeaaaaaaaaaaaaaeaaadddddddddddaaaaaaaaaeaaaaaa
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadddddddddaaaaaaaaaaaaaaaaa
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaadddddaaaaaaaaaaaaaaaaaaa
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaamm
aaaaaaaaaaaammaaaaaaaaaaaamaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaamll
mmmmmaaaaammllmaaaaaaaaaamlmaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaammmmaaaaaaaamlcc
llllllllllllccllaaaaaaaallcllaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaalllllllaaaaaaalccc
ccccclllllccccclcaaaaaaclccclcaaaaaaaaaaaaaaaaaaaaaaaacccaaaacllcccclcaaaaaccccc
ccccccccccccccccccaaaacccccccccaaaaaaaaaaaaaaaaaaaaaacccccccccccccccccccaccccccc
cccccccccccccccccccccccccccccccaaaaaaaaaaaaaaaaaaaaaaccccccccccccccccccccccccccc
ccccccccccccccccccccccccccccccccaaaaaaaaaaaaaaaaaaaacccccccccccccccccccccccccccc
ccccccccccccccccccccccccccccccccaaaaaaaaaaaaaaaaaaaccccccccccccccccccccccccccccc
cccccccccccccccccccccccccccccccccaaaaaaaaaaaaaaaaaaccccccccccccccccccccccccccc
cccccccccccc  cccccccccccc cccccccaaaaaaaaaaaaaaaaccccccccccccccccccccccjjccc
 jjj ccccc     cccccccccc   cccccccjjjjjjaaaaaaaaacccccccccccccc    cjjjbbjj
jbbbjj          cccccccc     ccccjjbbbbbbjaaaaaaaccccccccccccc      jbbbbbbbjj
bbbbbbjj         cccccc       cjjbbbbbbbbbj      ccccc   cccc      jbbbbbbbbbbj
bbbbbbbbj         ccccjjjjjjjjjbbbbbbbbbbbbjj   ccccc            jjbbbbbbbbbbbbj
bbbbbbbbbj         jjjbbbbbbbbbbbbbbbbbbbbbbbj  ccccc jjjjj    jjbbbbbbbbbbbbbbb
bbbbbbbbbbj      jjbbbbbbbbbbbbbbbbbbbbbbbbbbbjjjjjjjjbbbbbjjjjbbbbbbbbb  bbbbbb
b   bbbbbbbjjjjjjbbbbbbbbbbbbbbbbbb      bbbbbbbbbbbbbbbbbbbbbbbbbbbb       bbbb
      bbbbbbbbbbbbbbbbbbbbbbbbbbb         bbbbbbbbbbbbbbbbbbbbbbbbbb          bb
ffffffffffffffffffffffffffffffffffffffffffffggggggffffffffhhffffffffffffffffffff
ffgggggggfffffffffffffffffffffffffffffffffggggffffffffffffhfffffffffffffffffffff
fffffffffffffffggggggffffffffffffffffffffffffffffffffggihhihffffffffffffffffffff
ffffffffffffgggggffffffffffffffffffffffffffffffffffffffffihhfhhfffggggggffffffff
ffffffffffffffffffffffffgggggggfffffffffffffffffffffffhhihhffffggggggfffffffffff
fffffffffffffffffffffffffffffffffffffggggggfffffffffffffhfihhifffffffffffffggggg
ggffffffffffffffffffffffffffffffffggggggfffffffffffffffhhihhifhfffffffffffffffff
ffffffffgggggfffffffffffffffffffffffffffffffffgggggghihhihhihhffffffffffffffffff
fffffggggggfffffffffffffffffffffffffffffffffffffffffffhihhifhihgifffffffffffffff
fffffffffffffffffgggggggfffffffffffffffffffffffffffffhihhihgighiffffffffffffffff
ffffffffffffffffggfffffffffffffggggfffffffffffffffffhfhhihhihhifffffgggggggfffff
ffffffffffffffffffffffffffgggggggffffffffffffffffffffhhfhhfhhihhiffgggffffffffff
fffggffffffffffffffffffffffffffffffffffgggggggfffffihhihhfhhihfihfffffffffffffgg
ggggfffffffffffffffffffffffffffffffffggggffffffffffhhihfifhihhihhfffffffffffffff
)";

// clang-format off
constexpr AttributeKey PictureKeys[] = {
    {'a', 0x01}, {'b', 0x02}, {'c', 0x08}, {'d', 0x0E}, {'e', 0x0F}, {'f', 0x10}, {'g', 0x19},
    {'h', 0x1E}, {'i', 0x1F}, {'j', 0x2A}, {'k', 0x6E}, {'l', 0x78}, {'m', 0x7F},
};
// clang-format on

constexpr PageDrawing PicturePageDrawing = {
    .name = "PicturePage",
    .rowCount = PicturePageRows,
    .cellCount = PicturePageRows * ScreenColumns,
    .blankAttribute = 0x00,
    .glyphs = PictureGlyphs,
    .attributeMap = PictureColours,
    .keys = PictureKeys,
};

// Credits, 50 rows, left on the display when the program ends.
constexpr std::string_view CreditsGlyphs = R"(
░░░░░░░░░░▒▒▒▒▒▒▒▒▒▒▓▓▓▓▓▓▓▓▓▓████████████████████▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▒▒▒░░░░░░░░░░

           ██   ██   ▄█▀▀▀█▄   ██▀▀▀█▄   ██▀▀▀█▄   ▀▀██▀▀    ▀█▄ ▄█▀
           ██░  ██░  ██░░░██░  ██▄▄▄█▀░  ██▄▄▄█▀░   ░██░░░    ░███░░░
            ██ ██░░  ██░  ██░  ██░▀█▄░░  ██░░░██░    ██░      ▄█▀█▄
             ▀█▀░░   ▀█▄▄▄█▀░  ██░ ░██   ██▄▄▄█▀░  ▄▄██▄▄    ██░░░██

░░░░░░░░░░▒▒▒▒▒▒▒▒▒▒▓▓▓▓▓▓▓▓▓▓████████████████████▓▓▓▓▓▓▓▓▓▓▒▒▒▒▒▒▒▒▒▒░░░░░░░░░░
                   a keyboard tracker for the NES sound chip

    ▄▄▄ made by ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄
    █                                                                      █
    █    design and code ........................ the Vorbix developers    █
    █                                                                      █
    █    6502 player and runnes ................. the Vorbix developers    █
    █                                                                      █
    █    screens and pictures ................... the Vorbix developers    █
    █                                                                      █
    █    tests and measurements ................. the Vorbix developers    █
    █                                                                      █
    █    songs and instruments .................................... you    █
    █                                                                      █
    ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀

    ▄▄▄ contact ▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄▄
    █                                                                      █
    █    contact see the README of the Vorbix project                      █
    █                                                                      █
    █    songs   save with left Ctrl + S, load with left Ctrl + L          █
    █                                                                      █
    █    hear    Enter plays the song on an emulated NES                   █
    █                                                                      █
    ▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀


              thanks for making music - see you at the next song!

░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░

                  ▄▄▄▄▄▄         ▄▄▄                        ▄▄▄▄▄▄      ▄▄▄
      ▄▄▄▄▄▄      ██████▄▄▄   ▄▄▄███▄▄▄      ▄▄▄▄▄▄▄▄▄   ▄▄▄██████      ███▄▄▄
   ▄▄▄██████▄▄▄▄▄▄█▒██▒████   ████▒████      █████████   ████▒██▒█▄▄▄▄▄▄█▒████▄▄
   ████████████████████████▄▄▄█████████▄▄▄▄▄▄█████████▄▄▄███████████████████████
▄▄▄█▒██▒██▒██▒██▒██▒██▒██▒█████▒██▒██▒████████▒██▒██▒█████▒██▒██▒██▒██▒██▒██▒██▒
████████████████████████████████████████████████████████████████████████████████
█▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒██▒
████████████████████████████████████████████████████████████████████████████████
▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀▀
▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░▒▒░░
░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░░
)";

constexpr std::string_view CreditsColours = R"(
aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa

           dd   dd   ddddddd   ddddddd   ddddddd   dddddd    ddd ddd
           ddc  ddc  ddcccddc  dddddddc  dddddddc   cddccc    cdddccc
            bb bbcc  bbc  bbc  bbcbbbcc  bbcccbbc    bbc      bbbbb
             bbbcc   bbbbbbbc  bbc cbb   bbbbbbbc  bbbbbb    bbcccbb

aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa
                   fffffffffffffffffffffffffffffffffffffffff

    bbbfffffffffbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
    b                                                                      b
    b    cccccccccccccccccccccccccccccccccccccccc ddddddddddddddddddddd    b
    b                                                                      b
    b    cccccccccccccccccccccccccccccccccccccccc ddddddddddddddddddddd    b
    b                                                                      b
    b    cccccccccccccccccccccccccccccccccccccccc ddddddddddddddddddddd    b
    b                                                                      b
    b    cccccccccccccccccccccccccccccccccccccccc ddddddddddddddddddddd    b
    b                                                                      b
    b    cccccccccccccccccccccccccccccccccccccccccccccccccccccccccc ddd    b
    b                                                                      b
    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb

    bbbfffffffffbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb
    b                                                                      b
    b    ffffffffffffffffffffffffffffffffffffffffffff                      b
    b                                                                      b
    b    ffffffffffffffffffffffffffffffffffffffffffffffffffffffff          b
    b                                                                      b
    b    fffffffffffffffffffffffffffffffffffffffffffffff                   b
    b                                                                      b
    bbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbbb


            ggggggggggggggggggggggggggggggggggggggggggggggggggggggg

aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa

                  cccccc         ccc                        cccccc      ccc
      cccccc      ccccccccc   ccccccccc      ccccccccc   ccccccccc      cccccc
   cccccccccccccccceccecccc   ccccecccc      ccccccccc   ccccecceccccccccecccccc
   ccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
ccccecceccecceccecceccecceccccceccecceccccccccecceccecccccecceccecceccecceccecce
cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
ceccecceccecceccecceccecceccecceccecceccecceccecceccecceccecceccecceccecceccecce
cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
cccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccccc
cccccaaacccccaaacccccaaacccccaaacccccaaacccccaaacccccaaacccccaaacccccaaacccccaaa
)";

// clang-format off
constexpr AttributeKey CreditsKeys[] = {
    {'a', 0x01}, {'b', 0x03}, {'c', 0x08}, {'d', 0x0B}, {'e', 0x0E}, {'f', 0x0F}, {'g', 0xF0},
};
// clang-format on

constexpr PageDrawing CreditsPageDrawing = {
    .name = "CreditsPage",
    .rowCount = CreditsPageRows,
    .cellCount = CreditsPageRows * ScreenColumns,
    .blankAttribute = BlankAttribute,
    .glyphs = CreditsGlyphs,
    .attributeMap = CreditsColours,
    .keys = CreditsKeys,
};

// ---------------------------------------------------------------------------

// Decodes the UTF-8 sequence at `pos` and moves past it; U+FFFD when broken.
char32_t nextGlyph(std::string_view text, size_t& pos) {
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(text[i]); };
    const unsigned char lead = byte(pos++);
    int length = 0;
    char32_t glyph = 0;
    if (lead < 0x80) {
        return lead;
    } else if ((lead & 0xE0) == 0xC0) {
        length = 1;
        glyph = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 2;
        glyph = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 3;
        glyph = lead & 0x07;
    } else {
        return 0xFFFD;
    }
    for (int i = 0; i < length; ++i) {
        if (pos >= text.size() || (byte(pos) & 0xC0) != 0x80) {
            return 0xFFFD;
        }
        glyph = (glyph << 6) | (byte(pos++) & 0x3F);
    }
    return glyph;
}

class PageBuilder {
public:
    PageBuilder(const PageDrawing& drawing, Page& page) : drawing_(drawing), page_(page) {}

    void build() {
        for (int i = 0; i < drawing_.cellCount; ++i) {
            page_.cells[i] = {' ', drawing_.blankAttribute};
        }
        drawGlyphs();
        for (const Region& region : drawing_.regions) {
            paint(region);
        }
        if (!drawing_.attributeMap.empty()) {
            applyMap();
        }
    }

private:
    void fail(const char* what, int column, int row) {
        if (page_.fault.empty()) {
            char text[160];
            std::snprintf(text, sizeof text, "%s: %s at (%d, %d)", drawing_.name, what, column,
                          row);
            page_.fault = text;
        }
    }

    bool stored(int column, int row) const {
        return column >= 0 && column < ScreenColumns && row >= 0 && row < drawing_.rowCount &&
               row * ScreenColumns + column < drawing_.cellCount;
    }

    // Calls visit(column, row, glyph) for each glyph of `text`, row by row;
    // gives the number of rows.
    template <typename Visit>
    int forEachGlyph(std::string_view text, const char* blockName, Visit visit) {
        if (text.empty() || text.front() != '\n' || text.back() != '\n') {
            fail(blockName, -1, -1);
            return 0;
        }
        text.remove_prefix(1);
        int row = 0;
        int column = 0;
        for (size_t pos = 0; pos < text.size();) {
            if (text[pos] == '\n') {
                ++pos;
                ++row;
                column = 0;
                continue;
            }
            visit(column, row, nextGlyph(text, pos));
            ++column;
        }
        return row;
    }

    void drawGlyphs() {
        const int rows = forEachGlyph(
            drawing_.glyphs, "glyph rows not framed by line breaks",
            [this](int column, int row, char32_t glyph) { drawGlyph(column, row, glyph); });
        if (rows != drawing_.rowCount) {
            fail("wrong number of glyph rows", 0, rows);
        }
    }

    void drawGlyph(int column, int row, char32_t glyph) {
        if (!stored(column, row)) {
            fail("glyph outside the page", column, row);
            return;
        }
        const uint8_t code = unicodeToCp437(glyph);
        if (code == '?' && glyph != U'?') {
            char what[48];
            std::snprintf(what, sizeof what, "no CP437 code for U+%04X",
                          static_cast<unsigned>(glyph));
            fail(what, column, row);
        }
        page_.cells[row * ScreenColumns + column].character = code;
    }

    void paint(const Region& region) {
        for (int row = region.top; row <= region.bottom; ++row) {
            for (int column = region.left; column <= region.right; ++column) {
                if (!stored(column, row)) {
                    fail("region outside the page", column, row);
                    return;
                }
                page_.cells[row * ScreenColumns + column].attribute = region.attribute;
            }
        }
    }

    void applyMap() {
        forEachGlyph(drawing_.attributeMap, "attribute map not framed by line breaks",
                     [this](int mapColumn, int mapRow, char32_t key) {
                         applyKey(drawing_.mapLeft + mapColumn, drawing_.mapTop + mapRow, key);
                     });
    }

    void applyKey(int column, int row, char32_t key) {
        if (key == U' ') {
            return;
        }
        if (!stored(column, row)) {
            fail("attribute key outside the page", column, row);
            return;
        }
        for (const AttributeKey& entry : drawing_.keys) {
            if (static_cast<char32_t>(entry.key) == key) {
                page_.cells[row * ScreenColumns + column].attribute = entry.attribute;
                return;
            }
        }
        fail("attribute key without an attribute", column, row);
    }

    const PageDrawing& drawing_;
    Page& page_;
};

Page buildPage(const PageDrawing& drawing) {
    Page page;
    PageBuilder(drawing, page).build();
    return page;
}

const Page& mainPage() {
    static const Page page = buildPage(MainTemplateDrawing);
    return page;
}

const Page& greetingsPageCells() {
    static const Page page = buildPage(GreetingsPageDrawing);
    return page;
}

const Page& picturePageCells() {
    static const Page page = buildPage(PicturePageDrawing);
    return page;
}

const Page& creditsPageCells() {
    static const Page page = buildPage(CreditsPageDrawing);
    return page;
}

}  // namespace

const TextCell* mainTemplate() { return mainPage().cells.data(); }
const TextCell* greetingsPage() { return greetingsPageCells().cells.data(); }
const TextCell* picturePage() { return picturePageCells().cells.data(); }
const TextCell* creditsPage() { return creditsPageCells().cells.data(); }

const char* templateDrawingFault() {
    static const std::string faults = [] {
        std::string all;
        for (const Page* page :
             {&mainPage(), &greetingsPageCells(), &picturePageCells(), &creditsPageCells()}) {
            if (!page->fault.empty()) {
                all += all.empty() ? "" : "; ";
                all += page->fault;
            }
        }
        return all;
    }();
    return faults.c_str();
}

}  // namespace vorbix
