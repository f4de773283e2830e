// The load and save prompts over the Files panel: choosing with Up and Down,
// Tab completion, folders and "..", Esc; what the panel lists and shows; and
// the messages on its message line.
#include "commands/file_commands.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "edit/editor_state.h"
#include "edit/session.h"
#include "fixtures/song_test_support.h"
#include "platform/headless/headless.h"
#include "platform/scan_codes.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "screen/message_words.h"
#include "screen/views.h"
#include "song/song.h"
#include "song/song_io.h"

namespace vorbix {
namespace {

using testing::Bytes;
using testing::ScratchDir;
using testing::writeBytes;

std::vector<std::string> gPathsRun;
std::string gFailure;  // the reason the stand-in operation gives; "" succeeds

// The path is stored before the outcome is decided, so a run made to fail by gFailure still shows
// up in gPathsRun. On success reason is overwritten with an empty string.
bool recordPath(const char* path, std::string& reason) {
    gPathsRun.emplace_back(path);
    reason = gFailure;
    return gFailure.empty();
}

// Gives each test a fresh folder as the working directory and a scripted platform. Keys are queued
// before runFileCommand, which then reads them as if typed; the tests compare the paths that
// reached the operation, the panel's state and the cells on the display.
class FileCommandTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The program reaches its platform through this global, so it is set before the set-up
        // calls that follow. A failed ASSERT here makes GoogleTest skip the test body, while
        // TearDown still runs.
        gPlatform = &platform;
        ASSERT_TRUE(resetProgramState());
        ASSERT_TRUE(allocateScreenBuffer());
        resetFilesPanel();
        gPathsRun.clear();
        gFailure.clear();
        // ../ drums/ alpha.vbx bass-line.vbx bass-solo.vbx beta.vbx
        writeBytes(dir.file("alpha.vbx"), Bytes(9));
        // The sizes return in the panel in hexadecimal: 779 is 30B and 24868 is 6124. The two bass
        // names share the prefix "bass-", which the Tab cases depend on.
        writeBytes(dir.file("bass-line.vbx"), Bytes(779));
        writeBytes(dir.file("bass-solo.vbx"), Bytes(779));
        writeBytes(dir.file("beta.vbx"), Bytes(24868));
        // Must stay out of the list: the row numbers and highlight positions the tests expect
        // count just the two folders and the four .vbx songs.
        writeBytes(dir.file("readme.txt"), Bytes(3));
        ::mkdir(dir.file("drums").c_str(), 0755);
        writeBytes(dir.file("drums/kick.vbx"), Bytes(9));
    }
    void TearDown() override {
        resetFilesPanel();
        // platform is a member and dies with the fixture, so the global must not go on pointing at
        // it.
        gPlatform = nullptr;
    }

    // Row y of the display between columns x0 and x1 (inclusive), as text.
    std::string shown(int y, int x0 = 56, int x1 = 78) const {
        // The result holds one byte per cell in the screen's own character set, not UTF-8: an ä
        // typed as C3 A4 is expected here as \x84. The default columns 56 to 78 are the 23 between
        // the panel's side borders.
        std::string text;
        for (int x = x0; x <= x1; ++x) {
            text += static_cast<char>(platform.display()[y * ScreenColumns + x].character);
        }
        return text;
    }

    // The order of these members matters. here is built from dir.path(), so dir has to be
    // constructed first; destruction runs the other way and ends here while dir still exists.
    ScratchDir dir;
    testing::InDirectory here{dir.path()};
    HeadlessPlatform platform;
};

// One step of a script. {Down} presses a key and leaves text null, {0, "al"} types two characters;
// text is read just when key is 0.
struct Press {
    uint8_t key;                 // a key, or 0 for `text`
    const char* text = nullptr;  // characters typed without Enter
};
constexpr uint8_t Up = KeyUp, Down = KeyDown, Tab = KeyTab, Enter = KeyEnter, Esc = KeyEsc,
                  Back = KeyBackspace, PgDn = KeyPageDown;

// One character more than FileNameCapacity. It has static storage because the case table keeps its
// c_str() pointer.
const std::string TooLong(FileNameCapacity + 1, 'x');

// Each case runs a whole prompt from a reset panel. Comparing the full list of paths also proves
// that the operation ran once, or not at all for a refused or abandoned line.
TEST_F(FileCommandTest, PromptKeys) {
    struct Case {
        const char* name;
        std::vector<Press> presses;
        std::vector<std::string> run;  // the paths the operation got
        const char* folder;            // the panel's folder afterwards
    };
    // Entries count from 0: .., drums, alpha, bass-line, bass-solo, beta. In "Up stops at the
    // first entry" the first Down lands on 0, both Ups stay there, three Downs reach 3 and the
    // last Up gives 2, alpha. The six entries are less than a page, so Page Down from none lands
    // on 5 and Up then gives bass-solo. "ba" and Tab yield "bass-"; the typed s leaves one match
    // for the second Tab.
    const std::vector<Case> cases = {
        {"Down goes from the top: .., drums, alpha",
         {{Down}, {Down}, {Down}, {Enter}},
         {"alpha.vbx"},
         "."},
        {"Up from none is the last entry", {{Up}, {Enter}}, {"beta.vbx"}, "."},
        {"Down stops at the last entry", {{PgDn}, {Down}, {Down}, {Enter}}, {"beta.vbx"}, "."},
        {"Up stops at the first entry",
         {{Down}, {Up}, {Up}, {Down}, {Down}, {Down}, {Up}, {Enter}},
         {"alpha.vbx"},
         "."},
        {"Page Down from none goes a page down", {{PgDn}, {Up}, {Enter}}, {"bass-solo.vbx"}, "."},
        {"a typed name as it is", {{0, "new song.vbx"}, {Enter}}, {"new song.vbx"}, "."},
        {"Backspace edits the line",
         {{0, "alphx"}, {Back}, {0, "a.vbx"}, {Enter}},
         {"alpha.vbx"},
         "."},
        {"typing after a choice goes on from it",
         {{Up}, {Back}, {Back}, {Back}, {Back}, {0, "2.vbx"}, {Enter}},
         {"beta2.vbx"},
         "."},
        {"Tab with one match completes the name", {{0, "al"}, {Tab}, {Enter}}, {"alpha.vbx"}, "."},
        {"Tab with several stops where they part",
         {{0, "ba"}, {Tab}, {0, "s"}, {Tab}, {Enter}},
         {"bass-solo.vbx"},
         "."},
        {"Tab with none leaves the line", {{0, "zz"}, {Tab}, {Enter}}, {"zz"}, "."},
        {"Tab completes a folder with its slash, Enter opens it",
         {{0, "dr"}, {Tab}, {Enter}, {Down}, {Down}, {Enter}},
         {"drums/kick.vbx"},
         "drums"},
        {"a typed folder opens; a name there is in it",
         {{0, "drums"}, {Enter}, {0, "kick.vbx"}, {Enter}},
         {"drums/kick.vbx"},
         "drums"},
        {".. goes back up",
         {{0, "drums"}, {Enter}, {Down}, {Enter}, {Down}, {Down}, {Down}, {Enter}},
         {"alpha.vbx"},
         "."},
        {"UTF-8 is passed as typed", {{0, "s\xC3\xA4ng.vbx"}, {Enter}}, {"s\xC3\xA4ng.vbx"}, "."},
        {"Backspace takes off a whole character",
         {{0, "s\xC3\xA4"}, {Back}, {0, "o.vbx"}, {Enter}},
         {"so.vbx"},
         "."},
        {"a name too long is refused, never cut", {{0, TooLong.c_str()}, {Enter}}, {}, "."},
        {"Esc abandons the line", {{0, "alpha.vbx"}, {Esc}}, {}, "."},
        {"Esc in a folder keeps the panel there", {{0, "drums"}, {Enter}, {Esc}}, {}, "drums"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The folder survives a command, as the last case shows by ending in drums, so without
        // this reset a case would start where the one before it stopped.
        resetFilesPanel();
        gPathsRun.clear();
        for (const Press& p : c.presses) {
            if (p.key == 0) {
                // false leaves out the Enter that queueType otherwise adds, so a case can go on
                // editing the line.
                platform.queueType(p.text, false);
            } else {
                platform.queueKey(p.key);
            }
        }
        // A case that opened a folder with its last Enter ends with an Esc.
        platform.queueKey(Esc);
        runFileCommand(FileCommand::Load, recordPath);
        EXPECT_EQ(gPathsRun, c.run);
        EXPECT_EQ(gFilesPanel.folder.path, c.folder);
        EXPECT_EQ(gFilesPanel.promptLabel, nullptr) << "the prompt is closed";
        // When an Enter or an earlier Esc has already closed the prompt, the extra Esc is still
        // queued and would abandon the next case's prompt at once.
        while (platform.pending() > 0) {
            platform.pollKey();  // what the prompt left
        }
    }
}

// Left Ctrl + S offers the song's own name, marked: Enter saves over it, a
// typed key or Backspace replaces it, Tab completes it, Up and Down choose.
TEST_F(FileCommandTest, QuickSaveOffersTheSongsOwnName) {
    struct Case {
        const char* name;
        std::string song;  // gEdit.fileName
        std::vector<Press> presses;
        std::vector<std::string> run;
    };
    // The same folder as the panel's ".", spelled as an absolute path. The offer must still come
    // out as plain "beta.vbx".
    const std::string absolute = dir.file("beta.vbx");
    // The offered name also places the highlight: Down from bass-line, entry 3, chooses bass-solo,
    // entry 4. Tab turns "bass" into "bass-" and takes the mark off, so "solo.vbx" is added to it
    // instead of replacing it. With no song name, Enter hands the operation an empty path.
    const std::vector<Case> cases = {
        {"Enter saves over it", "bass-line.vbx", {{Enter}}, {"bass-line.vbx"}},
        {"a typed name replaces it", "bass-line.vbx", {{0, "new.vbx"}, {Enter}}, {"new.vbx"}},
        {"Backspace clears it whole", "bass-line.vbx", {{Back}, {0, "x"}, {Enter}}, {"x"}},
        {"Tab completes it as typed", "bass", {{Tab}, {0, "solo.vbx"}, {Enter}}, {"bass-solo.vbx"}},
        {"Down chooses as ever", "bass-line.vbx", {{Down}, {Enter}}, {"bass-solo.vbx"}},
        {"Esc abandons", "bass-line.vbx", {{Esc}}, {}},
        {"a song in the panel's folder by its name alone", absolute, {{Enter}}, {"beta.vbx"}},
        {"a song in a folder below by its path", "drums/kick.vbx", {{Enter}}, {"drums/kick.vbx"}},
        {"no name: an empty prompt", "", {{Enter}}, {""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetFilesPanel();
        gPathsRun.clear();
        // Set after the panel's reset and before the command, which takes its offer from here.
        gEdit.fileName = c.song;
        for (const Press& p : c.presses) {
            if (p.key == 0) {
                platform.queueType(p.text, false);
            } else {
                platform.queueKey(p.key);
            }
        }
        platform.queueKey(Esc);
        runFileCommand(FileCommand::Save, recordPath);
        EXPECT_EQ(gPathsRun, c.run);
        while (platform.pending() > 0) {
            platform.pollKey();
        }
    }
    // The offered name is drawn marked, in the list's highlight.
    gEdit.fileName = "alpha.vbx";
    // Esc closes the prompt without a redraw, so the display still holds the frame drawn while the
    // prompt waited, and that frame is what the checks read.
    resetFilesPanel();
    platform.queueKey(Esc);
    runFileCommand(FileCommand::Save, recordPath);
    EXPECT_EQ(shown(47), "Save:alpha.vbx         ");
    // Column 61 is the first cell of the name: the line starts at 56 and "Save:" takes five.
    EXPECT_EQ(platform.display()[47 * ScreenColumns + 61].attribute, 0x1F);
    EXPECT_EQ(platform.display()[(FilesListTop + 2) * ScreenColumns + 56].attribute, 0x1F)
        << "alpha.vbx is lit in the list";
    // gEdit is global and outlives this test, so a name left here could be offered in a later one.
    gEdit.fileName.clear();
}

TEST_F(FileCommandTest, ThePanelListsTheFolderAndShowsTheChoice) {
    platform.queueKey(Down);
    platform.queueKey(Down);
    platform.queueKey(Down);
    // With the queue empty, the next wait for a key throws ScriptEnded. That leaves the command in
    // the middle of its prompt, with the open prompt still on the display to be examined.
    EXPECT_THROW(runFileCommand(FileCommand::Save, recordPath), ScriptEnded);
    // The prompt as the musician sees it, the highlight on alpha.vbx.
    EXPECT_EQ(shown(32, 55, 79),
              "\xDA[\xFE]Files\xC4\xC4\xC4\xC4\xC2Size\xC4\xC2"
              "Drv\xC4\xBF");
    // A list row is 12 columns of name, a bar, 5 of size aligned right, a bar and 4 more, 23 in
    // all. The list starts at row 33, so entry n is on row 33 + n while the list is not scrolled.
    EXPECT_EQ(shown(33), "../         \xB3  <D>\xB3\xC4\xC4\xC4\xC4");
    EXPECT_EQ(shown(34), "drums/      \xB3  <D>\xB3    ");
    EXPECT_EQ(shown(35), "alpha.vbx   \xB3    9\xB3    ");
    // The 13 characters of bass-line.vbx do not fit in 12 columns: 11 stay and the mark \xAF takes
    // the last.
    EXPECT_EQ(shown(36), "bass-line.v\xAF\xB3  30B\xB3    ") << "a long name is cut visibly";
    EXPECT_EQ(shown(38), "beta.vbx    \xB3 6124\xB3    ");
    EXPECT_EQ(shown(39), "            \xB3     \xB3    ") << "readme.txt is no song";
    EXPECT_EQ(platform.display()[35 * 80 + 56].attribute, 0x1F) << "the highlight";
    EXPECT_EQ(platform.display()[34 * 80 + 56].attribute, 0x0F);
    EXPECT_EQ(shown(47), "Save:alpha.vbx         ");
    // The cursor stands just after the name: 56, plus 5 for "Save:", plus 9 for "alpha.vbx", is
    // 70.
    EXPECT_EQ(platform.cursorX(), 70);
    EXPECT_EQ(platform.cursorY(), 47);
    EXPECT_FALSE(platform.cursorHidden());
    EXPECT_EQ(shown(46, 75, 78), "\xC4\xC4\xC4\xC4") << "nothing more below";

    // A name typed or completed puts the highlight on its entry.
    platform.queueType("be", false);
    // "be" matches beta.vbx alone, so Tab completes the whole name and the highlight moves to
    // entry 5 without an arrow key.
    platform.queueKey(Tab);
    EXPECT_THROW(runFileCommand(FileCommand::Save, recordPath), ScriptEnded);
    EXPECT_EQ(shown(47), "Save:beta.vbx          ");
    EXPECT_EQ(platform.display()[38 * 80 + 56].attribute, 0x1F) << "beta.vbx lit";
    EXPECT_EQ(gFilesPanel.highlight, 5);
}

TEST_F(FileCommandTest, ScrollMarksShowWhenMoreIsAboveOrBelow) {
    // Numbers from 10 to 29 keep two digits, so the names sort in numeric order and song29.vbx is
    // the last entry.
    for (int i = 0; i < 20; ++i) {
        writeBytes(dir.file("song" + std::to_string(10 + i) + ".vbx"), Bytes(9));
    }
    refreshFilesPanel();  // 26 entries
    showMainScreen();
    EXPECT_EQ(shown(33, 75, 75), "\xC4") << "nothing above";
    EXPECT_EQ(shown(46, 75, 75), "\x19") << "more below";
    moveFilesHighlight(-1);  // Up from none: the last entry
    showMainScreen();
    // Rows 33 to 46 show 14 entries. With 26 in the list, the last is in view when the first row
    // shown is entry 26 - 14 = 12.
    EXPECT_EQ(gFilesPanel.top, 12);
    EXPECT_EQ(shown(33, 75, 75), "\x18") << "more above";
    EXPECT_EQ(shown(46, 75, 75), "\xC4") << "the last entry is in view";
    EXPECT_EQ(shown(46, 56, 67), "song29.vbx  ");
}

// The panel draws into its own cells only, a long message too: the rest of
// the main screen is as without it.
TEST_F(FileCommandTest, ThePanelDrawsOnlyInsideItsCells) {
    // quiet is the screen with the panel at rest, busy the screen with each of its texts overlong.
    // Both are copies, since the next showMainScreen draws over the display.
    std::vector<TextCell> quiet(ScreenCells), busy(ScreenCells);
    showMainScreen();
    std::copy(platform.display(), platform.display() + ScreenCells, quiet.begin());
    for (int i = 0; i < 40; ++i) {
        writeBytes(dir.file(std::string(30, 'n') + std::to_string(i) + ".vbx"), Bytes(999999));
    }
    gFilesPanel.folder.path = dir.path();
    refreshFilesPanel();
    // Set by hand after the refresh, so that reading the folder cannot replace it.
    gFilesPanel.folder.error = std::string(60, 'e');  // shown under the list
    moveFilesHighlight(20);
    // Row 47 serves both the prompt and the message, so one pass has a prompt open and the other
    // has none. The cast gives both list elements one type, which the loop needs to deduce its
    // list.
    for (const char* label : {"Load", static_cast<const char*>(nullptr)}) {
        gFilesPanel.promptLabel = label;
        gFilesPanel.promptLine = std::string(300, 'l');
        gFilesPanel.message = std::string(200, 'm') + " " + std::string(200, 'm');
        showMainScreen();
        std::copy(platform.display(), platform.display() + ScreenCells, busy.begin());
        for (int i = 0; i < ScreenCells; ++i) {
            const int x = i % ScreenColumns, y = i / ScreenColumns;
            // The panel's cells, borders included: columns 55 to the right edge and rows 32 to 47.
            if (x >= 55 && y >= 32 && y <= 47) {
                continue;
            }
            ASSERT_EQ(busy[i].character, quiet[i].character) << "(" << x << ", " << y << ")";
            ASSERT_EQ(busy[i].attribute, quiet[i].attribute) << "(" << x << ", " << y << ")";
        }
    }
}

// The message line: a message that fits stays whole over the frame's line; a
// longer one never leaves it, its file name shortened with the list's mark so
// that what follows stays readable, or its end cut where there is no name.
TEST_F(FileCommandTest, ALongMessageIsShortenedOnItsLine) {
    showMainScreen();
    // Taken before a message is set. "loaded tune.vbx" covers 15 columns, so line.substr(15) is
    // the frame that must still show to its right.
    const std::string line = shown(47);  // the frame's line under the message
    // The name gets what the other words leave of 23 columns. "saved " and ", 9 bytes" take 15, so
    // abcdefgh.vbx has 8: seven letters and the mark. For the ä name they take 16, leaving six
    // letters and the mark, counted in characters and not in UTF-8 bytes. Without a name, 23
    // characters stay whole and 24 become 22 and the mark.
    struct Case {
        const char* text;
        const char* name;
        std::string shown;
    } cases[] = {
        {"loaded tune.vbx", "tune.vbx", "loaded tune.vbx" + line.substr(15)},
        {"saved abcdefgh.vbx, 9 bytes", "abcdefgh.vbx", "saved abcdefg\xAF, 9 bytes"},
        {"saved my-longest-song.vbx, 30B bytes", "my-longest-song.vbx",
         "saved my-lo\xAF, 30B bytes"},
        {"loaded ../songs/2026/winter/tune.vbx", "../songs/2026/winter/tune.vbx",
         "loaded ../songs/2026/w\xAF"},
        {"saved \xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4.vbx, 1F bytes",
         "\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4\xC3\xA4.vbx",
         "saved \x84\x84\x84\x84\x84\x84\xAF, 1F bytes"},
        {"12345678901234567890123", "", "12345678901234567890123"},
        {"123456789012345678901234", "", "1234567890123456789012\xAF"},
        // Too little room around the name for a shortened one: the end is cut.
        {"x: a reason longer than the line", "x", "x: a reason longer tha\xAF"},
    };
    for (const Case& c : cases) {
        setMessage(c.text, c.name);
        showMainScreen();
        EXPECT_EQ(shown(47), c.shown) << c.text;
        // The row under the panel must stay blank: a long message may not wrap onto it.
        EXPECT_EQ(shown(48), std::string(23, ' ')) << c.text;
    }
}

// Each reason the song files, the player and the emulator core give has a
// wording that the line holds whole after "Apa!", reason first; one without
// sends the musician to the terminal, which has the long form.
TEST_F(FileCommandTest, AProblemIsWordedToFitTheLineWhole) {
    // "short and new" has no wording of its own but passes unchanged because it fits after "Apa!".
    // The last reason is too long for that and gives "see terminal".
    const struct {
        const char* reason;
        const char* line;
    } cases[] = {
        {"no such file", "Apa! no such file"},
        {"not a song", "Apa! not a song"},
        {"a damaged song", "Apa! damaged song"},
        {"the disk is read-only", "Apa! read-only disk"},
        {"the folder is read-only", "Apa! read-only folder"},
        {"the file is read-only", "Apa! read-only file"},
        {"the disk is full", "Apa! disk full"},
        {"the pipe's reader has gone", "Apa! pipe reader gone"},
        {"Too many levels of symbolic links", "Apa! link loop"},
        {"the player playvbx.prg is missing", "Apa! no playvbx.prg"},
        {"the NES emulator core /x/nestopia_libretro.so was not found (it comes with the "
         "Debian package libretro-nestopia)",
         "Apa! no NES core"},
        {"the emulator core refused the machine's state for temp.nes", "Apa! core refused state"},
        {"the emulator core refused temp.nes (bad header)", "Apa! core refused song"},
        {"short and new", "Apa! short and new"},
        {"a reason nobody has worded for the line", "Apa! see terminal"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(problemLine("Apa!", c.reason), c.line);
    }
    // Walks the whole table of wordings, so one added later is measured too, even if it has no
    // case above.
    for (size_t i = 0; i < shortWordingCount(); ++i) {
        EXPECT_LE(problemLine("Apa!", shortWording(i)).size(), size_t{FilesMessageWidth})
            << shortWording(i);
    }
    gFailure = "the disk is read-only";
    platform.queueType("tune.vbx");
    // The key that the failure message waits for. Without it the script would run out and the
    // command would throw ScriptEnded.
    platform.queueKey(57);
    runFileCommand(FileCommand::Save, recordPath);
    EXPECT_EQ(platform.consoleOutput(), "Apa! the disk is read-only\n") << "the long form";
}

TEST_F(FileCommandTest, FailureSaysApaAndWhyUntilAKey) {
    gFailure = "no such file";
    platform.queueType("gone.vbx");
    EXPECT_THROW(runFileCommand(FileCommand::Load, recordPath), ScriptEnded)
        << "the command waits for a key";
    // The message takes 17 columns and the frame's line shows through in the other 6, with the
    // foot of the size column's right-hand bar at column 74.
    EXPECT_EQ(shown(47), "Apa! no such file\xC4\xC1\xC4\xC4\xC4\xC4");
    EXPECT_EQ(platform.consoleOutput(), "Apa! no such file\n");

    platform.queueType("gone.vbx");
    platform.queueKey(44);  // Z: taken by the wait, enters no note
    runFileCommand(FileCommand::Load, recordPath);
    // An empty queue proves that the wait took the key. The note check below proves that it was
    // not passed on to the editor as well.
    EXPECT_EQ(platform.pending(), 0u);
    EXPECT_EQ(gFilesPanel.message, "") << "the key after it clears the message";
    EXPECT_EQ(cellAt(0, 0, 0).note, 0);
}

TEST_F(FileCommandTest, SaveAndLoadSayWhatTheyDidAndTheListFollows) {
    // A recognisable cell: its effect 0xF is looked for again after the load.
    cellAt(0, 0, 0) = Cell{1, 2, 0, 1, 0xF, 0, 6};
    platform.queueType("tune.vbx");
    // With no operation given, the command runs its real save, so this test writes and reads an
    // actual file.
    runFileCommand(FileCommand::Save);
    // The panel keeps the message in full; it is shortened when drawn, as the check of row 47
    // shows.
    EXPECT_EQ(gFilesPanel.message, "saved tune.vbx, 30B bytes") << "hexadecimal, as the list";
    EXPECT_EQ(platform.consoleOutput(), "saved tune.vbx, 779 bytes\n") << "the terminal: decimal";
    showMainScreen();
    EXPECT_EQ(shown(47), "saved tune.\xAF, 30B bytes") << "the name shortened, the size whole";
    EXPECT_EQ(shown(48), std::string(23, ' ')) << "nothing below the panel";
    bool listed = false;
    for (const FolderEntry& e : gFilesPanel.folder.entries) {
        listed = listed || e.name == "tune.vbx";
    }
    EXPECT_TRUE(listed) << "the list is read again after a save";

    // Empties the song, so the effect found at the end must have come from the file.
    ASSERT_TRUE(resetProgramState());
    // Goes into drums and back through ".." before loading. The message must then name plain
    // tune.vbx, with no trace of the detour.
    platform.queueType("drums");
    platform.queueKey(Down);  // ..
    platform.queueKey(Enter);
    platform.queueType("tune.vbx");
    runFileCommand(FileCommand::Load);
    EXPECT_EQ(gFilesPanel.message, "loaded tune.vbx");
    EXPECT_EQ(cellAt(0, 0, 0).effect, 0xF);
}

TEST_F(FileCommandTest, ALoadThatLeftPartsOutSaysSoOnTheLineAndEachOnTheTerminal) {
    cellAt(0, 0, 0) = Cell{NoteCut, 0, 0, 1, 4, 3, 7};
    // The title gives the saved file a TEXT part of its own, which makes the one appended below
    // the second.
    gSong.title = "Tune";
    platform.queueType("tune.vbx");
    runFileCommand(FileCommand::Save);
    Bytes bytes = testing::readBytes(dir.file("tune.vbx"));
    // A chunk of a later build before the texts, and a damaged second TEXT.
    const Bytes later = {'D', 'P', 'C', 'M', 1, 0, 0, 'T', 'E', 'X', 'T', 1, 0, 9};
    // Added behind everything that was saved, so the song's own parts stay intact and must load in
    // spite of the two extras.
    bytes.insert(bytes.end(), later.begin(), later.end());
    writeBytes(dir.file("tune.vbx"), bytes);

    ASSERT_TRUE(resetProgramState());
    // The console text piles up over the test and already holds the save's line; from this offset
    // on it is the load's alone.
    const size_t before = platform.consoleOutput().size();
    platform.queueType("tune.vbx");
    runFileCommand(FileCommand::Load);
    // The line gives a count in place of the file name, which keeps it to 22 of the 23 columns;
    // the terminal names each part.
    EXPECT_EQ(gFilesPanel.message, "loaded; 2 parts unread");
    EXPECT_LE(gFilesPanel.message.size(), size_t{FilesMessageWidth});
    EXPECT_EQ(platform.consoleOutput().substr(before),
              "loaded tune.vbx, but not all of it:\n"
              "  the unknown part DPCM left out\n"
              "  a second TEXT left out\n");
    EXPECT_EQ(cellAt(0, 0, 0).note, NoteCut) << "the rest of the file is loaded";
    EXPECT_EQ(gSong.title, "Tune");
}

}  // namespace
}  // namespace vorbix
