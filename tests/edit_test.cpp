// Undo and redo of every kind of change, the block selection, the clipboard
// with its text form, transpose and set instrument, driven key by key through
// the main loop on the headless platform.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "core/process_state.h"
#include "core/program.h"
#include "edit/clipboard.h"
#include "edit/editor_state.h"
#include "edit/history.h"
#include "edit/session.h"
#include "fixtures/song_test_support.h"
#include "platform/headless/headless.h"
#include "preview/preview.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "song/song.h"
#include "song/song_io.h"

namespace vorbix {
namespace {

constexpr uint8_t Left = 75, Right = 77, Up = 72, Down = 80, Tab = 15, Insert = 82, Backspace = 14,
                  Delete = 83, PageDown = 81, PageUp = 73, Home = 71, End = 79, Extra = 86,
                  Backslash = 43;
constexpr uint8_t KeyZ = 44, KeyX = 45, KeyC = 46, KeyV = 47, KeyA = 30, KeyQ = 16, KeyS = 31,
                  KeyY = 21, KeyL = 38, KeyE = 18, Key3 = 4, Key5 = 6, KeyF = 33;

ModifierState mods(const char* which) {
    ModifierState m = {};
    const std::string s = which;
    m.leftShift = s.find('s') != std::string::npos;
    m.leftCtrl = s.find('c') != std::string::npos;
    m.leftAlt = s.find('a') != std::string::npos;
    m.rightCtrl = s.find('C') != std::string::npos;
    m.rightShift = s.find('S') != std::string::npos;
    m.rightAlt = s.find('A') != std::string::npos;
    return m;
}

struct Key {
    uint8_t code;
    const char* mods = "";
    const char* typed = nullptr;  // a line for the file-name prompt the key opens
};

class EditTest : public ::testing::Test {
protected:
    void SetUp() override {
        gPlatform = &platform;
        ASSERT_TRUE(resetProcessState());
    }
    void TearDown() override { gPlatform = nullptr; }

    void press(const Key& key) {
        platform.queueKey(key.code, mods(key.mods));
        if (key.typed != nullptr) {
            platform.queueType(key.typed);
        }
        runIteration();
    }
    void keys(const std::vector<Key>& keys) {
        for (const Key& key : keys) {
            press(key);
        }
    }

    static std::string noteText(int row, int channel, int pattern = 0) {
        const Cell& cell = cellAt(pattern, row, channel);
        if (cell.note == 0 || cell.note == NoteCut || cell.note == NoteRelease) {
            return cell.note == NoteCut ? "^^^" : cell.note == NoteRelease ? "===" : "---";
        }
        static const char* names[] = {"",   "C#", "D-", "D#", "E-", "F-", "F#",
                                      "G-", "G#", "A-", "A#", "B-", "C-"};
        return std::string(names[cell.note]) + std::to_string(cell.octave);
    }

    static BlockRect selected() { return rectOf(gEdit.selection); }

    HeadlessPlatform platform;
    testing::ScratchDir dir;
};

// ---------------------------------------------------------------- undo, redo

struct UndoCase {
    const char* name;
    std::vector<Key> setup;   // keys that set the scene; not undone
    std::vector<Key> change;  // the keys under test, undone and redone as one or more steps
    int steps;                // how many undo steps `change` makes
};

TEST_F(EditTest, EveryKindOfChangeIsUndoneAndRedone) {
    testing::InDirectory here(dir.path());
    const std::string song = "other.vbx";
    const std::vector<UndoCase> cases = {
        {"typed note", {}, {{KeyZ}}, 1},
        // Minus 31 times: the last pattern, whose Cells are the history's last.
        {"typed note in pattern 31", std::vector<Key>(PatternCount - 1, Key{12}), {{KeyZ}}, 1},
        {"octave digit", {{KeyZ}, {Up}, {Right}}, {{Key5}}, 1},
        {"instrument digit", {{KeyZ}, {Up}, {Right}, {Right}, {Right}}, {{Key3}}, 1},
        {"effect digit", {{Right}, {Right}, {Right}, {Right}}, {{KeyC}}, 1},
        {"effect 0 clears the parameter",
         {{Right}, {Right}, {Right}, {Right}, {KeyC}, {Up}, {Right}, {Key5}, {Up}, {Left}},
         {{11}},
         1},
        {"insert", {{KeyZ}, {KeyX}, {Home}}, {{Insert}}, 1},
        {"backspace", {{KeyZ}, {KeyX}, {KeyC}}, {{Backspace}}, 1},
        {"delete", {{KeyZ}, {Up}}, {{Delete}}, 1},
        {"instrument field", {{Extra}, {Down}, {Down}, {Down}}, {{Right}, {Right}}, 2},
        {"order list insert", {{Extra}, {Extra}, {Right}, {Right}}, {{Insert}}, 1},
        {"order list delete", {{Extra}, {Extra}, {Insert}, {Down}}, {{Delete}}, 1},
        {"order list entry", {{Extra}, {Extra}}, {{Right}, {Right}, {Left}}, 3},
        {"cut", {{KeyZ}, {KeyX}, {Home}, {Down, "s"}}, {{KeyX, "c"}}, 1},
        {"paste", {{KeyZ}, {KeyX}, {Home}, {Down, "s"}, {KeyC, "c"}, {Tab}}, {{KeyV, "c"}}, 1},
        {"mix paste",
         {{KeyZ}, {Home}, {Down, "s"}, {KeyC, "C"}, {Down}, {Down}},
         {{KeyV, "cs"}},
         1},
        {"transpose", {{KeyZ}, {KeyX}, {Home}, {Down, "s"}}, {{KeyQ, "a"}, {KeyA, "as"}}, 2},
        {"set instrument", {{KeyZ}, {Up}, {Backslash}, {Backslash}}, {{KeyS, "A"}}, 1},
        {"load", {{KeyZ}}, {{KeyL, "c", song.c_str()}}, 1},
    };
    for (const UndoCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        ASSERT_TRUE(resetProgramState());
        cellAt(3, 5, 2) = {4, 3, 0, 2, 0, 0, 0};
        cellAt(3, 6, 2) = {NoteCut, 0, 0, 2, 4, 3, 7};
        gSong.instruments[1].volume = 9;
        gSong.sequences[1][SequenceVolume] = {3, 0, 1, 0, {15, 9, 4}};
        gSong.title = "Other";
        ASSERT_TRUE(saveSong(song.c_str()));
        ASSERT_TRUE(resetProgramState());
        resetEditSession();
        keys(c.setup);
        const std::vector<uint8_t> before = songSnapshot();
        const EditorState cursorBefore = gEditor;
        keys(c.change);
        const std::vector<uint8_t> after = songSnapshot();
        ASSERT_NE(before, after) << "the keys changed nothing";
        for (int i = 0; i < c.steps; ++i) {
            press({KeyZ, "c"});
        }
        EXPECT_EQ(songSnapshot(), before) << "undo did not give back the song";
        EXPECT_EQ(gEditor.editMode, cursorBefore.editMode);
        EXPECT_EQ(gEditor.currentRow, cursorBefore.currentRow) << "undo shows another row";
        EXPECT_EQ(gEditor.currentChannel, cursorBefore.currentChannel);
        EXPECT_EQ(gEditor.orderCursor, cursorBefore.orderCursor);
        for (int i = 0; i < c.steps; ++i) {
            press({i % 2 == 0 ? KeyY : KeyZ, i % 2 == 0 ? "C" : "cs"});
        }
        EXPECT_EQ(songSnapshot(), after) << "redo did not make the change again";
        press({KeyZ, "C"});
        press({KeyZ, "cS"});
        EXPECT_EQ(songSnapshot(), after) << "undo then Ctrl+Shift+Z";
    }
}

TEST_F(EditTest, ARunOfTypedNotesIsUndoneNoteByNoteWithTheCursorOnEach) {
    keys({{KeyZ}, {KeyX}, {KeyC}});
    ASSERT_EQ(noteText(2, 0), "E-1");
    for (int row = 2; row >= 0; --row) {
        press({KeyZ, "c"});
        EXPECT_EQ(noteText(row, 0), "---") << "row " << row;
        EXPECT_EQ(gEditor.currentRow, row);
        if (row > 0) {
            EXPECT_NE(noteText(row - 1, 0), "---") << "undid more than one note";
        }
    }
    press({KeyZ, "c"});  // nothing left: no change, no harm
    EXPECT_EQ(gEdit.history.undoSteps(), 0u);
    keys({{KeyY, "c"}, {KeyY, "c"}});
    EXPECT_EQ(noteText(1, 0), "D-1");
    EXPECT_EQ(noteText(2, 0), "---");
}

TEST_F(EditTest, UndoGoesBackToTheEditorAndInstrumentOfTheChange) {
    // Instrument 2's volume raised in the instrument editor, then a note with
    // instrument 4 in the pattern editor.
    keys({{Backslash},
          {Extra},
          {Down},
          {Down},
          {Down},
          {Right},
          {Extra},
          {Extra},
          {Backslash},
          {Backslash},
          {KeyZ}});
    ASSERT_EQ(gEditor.currentInstrument, 4);
    press({KeyZ, "c"});
    EXPECT_EQ(gEditor.currentInstrument, 4) << "a pattern undo changed the chosen instrument";
    EXPECT_EQ(gEditor.editMode, EditMode::Pattern);
    press({KeyZ, "c"});
    EXPECT_EQ(gEditor.editMode, EditMode::Instrument);
    EXPECT_EQ(gEditor.currentInstrument, 2);
    EXPECT_EQ(gEditor.instrumentField, 3);
    EXPECT_EQ(gSong.instruments[1].volume, 0);
}

TEST_F(EditTest, ANewChangeAfterUndoDropsWhatCouldHaveBeenRedone) {
    keys({{KeyZ}, {KeyX}});
    press({KeyZ, "c"});
    press(Key{KeyC});  // E- where D- was
    EXPECT_EQ(gEdit.history.redoSteps(), 0u);
    press({KeyY, "c"});
    EXPECT_EQ(noteText(1, 0), "E-1");
}

TEST_F(EditTest, KeysThatChangeNothingMakeNoStep) {
    keys({{Down}, {Right}, {Tab}, {KeyZ, "s"}, {KeyQ, "a"}, {KeyC, "c"}, {Up}, {Backspace}});
    EXPECT_EQ(gEdit.history.undoSteps(), 0u);
}

TEST_F(EditTest, UndoOfALoadGivesBackTheSongAndItsName) {
    testing::InDirectory here(dir.path());
    const std::string first = "first.vbx", second = "second.vbx";
    keys({{KeyZ}, {KeyS, "c", first.c_str()}});
    cellAt(0, 9, 3) = {6, 2, 0, 1, 0, 0, 0};
    ASSERT_TRUE(saveSong(second.c_str()));
    ASSERT_TRUE(resetProgramState());
    resetEditSession();
    keys({{KeyL, "c", first.c_str()}, {KeyX}});
    const std::vector<uint8_t> edited = songSnapshot();
    keys({{KeyL, "c", second.c_str()}});
    EXPECT_EQ(noteText(9, 3), "F#2");
    EXPECT_EQ(platform.title(), "Vorbix - " + second + " - pattern");
    press({KeyZ, "c"});
    EXPECT_EQ(songSnapshot(), edited);
    EXPECT_EQ(platform.title(), "Vorbix - " + first + " * - pattern");
    keys({{KeyZ, "c"}, {KeyZ, "c"}});
    EXPECT_EQ(noteText(0, 0), "---");
    EXPECT_EQ(platform.title(), "Vorbix - (no file name) - pattern");
    keys({{KeyY, "c"}, {KeyY, "c"}, {KeyY, "c"}});
    EXPECT_EQ(platform.title(), "Vorbix - " + second + " - pattern");
}

// An undo or redo that takes the musician to another editor or pattern says
// on the message line where it went; one on the screen in view says nothing.
TEST_F(EditTest, UndoThatSwitchesEditorSaysWhatItUndid) {
    struct Case {
        const char* name;
        std::vector<Key> edit;  // a change, then the keys that go elsewhere
        Key step;               // the undo or redo
        const char* said;       // the message line after it, "" for none
        int editMode;           // where it took the cursors
    };
    const std::vector<Case> cases = {
        {"an order entry raised, undone from the pattern editor",
         {{Extra}, {Extra}, {Insert}, {Down}, {Right}, {Extra}},
         {KeyZ, "c"},
         "undo: order 01",
         2},
        {"an instrument field, undone from the order list",
         {{Extra}, {Right}, {Extra}},
         {KeyZ, "c"},
         "undo: instrument 01",
         1},
        {"a note in another pattern", {{KeyZ}, {12}}, {KeyZ, "c"}, "undo: pattern 00 row 00", 0},
        {"a note in view says nothing", {{KeyZ}, {Down}}, {KeyZ, "c"}, "", 0},
        {"a redo says so too",
         {{Extra}, {Right}, {Extra}, {KeyZ, "c"}, {Extra}, {Extra}},
         {KeyY, "c"},
         "redo: instrument 01",
         1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(resetProcessState());
        keys(c.edit);
        press(c.step);
        EXPECT_EQ(gFilesPanel.message, c.said);
        EXPECT_EQ(static_cast<int>(gEditor.editMode), c.editMode);
    }
}

// The window's title: the file, the unsaved mark, the song's title, the mode.
TEST_F(EditTest, TheTitleNamesFileTitleAndMode) {
    press(Key{KeyZ});
    EXPECT_EQ(platform.title(), "Vorbix - (no file name) * - pattern");
    gSong.title = "Canon in D";
    press(Key{Extra});
    EXPECT_EQ(platform.title(), "Vorbix - (no file name) * - Canon in D - instrument");
    press(Key{Extra});
    EXPECT_EQ(platform.title(), "Vorbix - (no file name) * - Canon in D - order list");
}

TEST_F(EditTest, SavingKeepsTheHistoryAndTheTitleShowsUnsavedChanges) {
    testing::InDirectory here(dir.path());
    const std::string song = "song.vbx";
    press(Key{Down});
    EXPECT_EQ(platform.title(), "Vorbix - (no file name) - pattern");
    press(Key{KeyZ});
    EXPECT_EQ(platform.title(), "Vorbix - (no file name) * - pattern");
    press({KeyS, "c", song.c_str()});
    EXPECT_EQ(platform.title(), "Vorbix - " + song + " - pattern");
    press({KeyZ, "c"});
    EXPECT_EQ(noteText(1, 0), "---") << "the save cleared the history";
    EXPECT_EQ(platform.title(), "Vorbix - " + song + " * - pattern");
    press({KeyY, "c"});
    EXPECT_EQ(platform.title(), "Vorbix - " + song + " - pattern") << "back at the saved state";
    // A load that fails changes nothing: no step, the same title.
    platform.queueKey(KeyL, mods("c"));
    platform.queueType("missing.vbx");
    platform.queueKey(Down);  // the key that Apa! waits for
    runIteration();
    EXPECT_EQ(platform.title(), "Vorbix - " + song + " - pattern");
    EXPECT_EQ(gEdit.history.undoSteps(), 1u);
}

TEST(HistoryTest, KeepsItsNewestStepsWithinItsBounds) {
    ASSERT_TRUE(resetProgramState());
    History history(1000);
    history.reset();
    const EditPlace place = {};
    for (int i = 0; i < 1500; ++i) {
        cellAt(i % 32, i % 64, i % 4).note = static_cast<uint8_t>(i % 12 + 1);
        cellAt(i % 32, i % 64, i % 4).effect = static_cast<uint8_t>(i % 15 + 1);
        ASSERT_TRUE(history.record(place));
    }
    EXPECT_EQ(history.undoSteps(), 1000u);
    const std::vector<uint8_t> newest = songSnapshot();
    EditPlace shown;
    const DocumentChange* document;
    for (int i = 0; i < 1000; ++i) {
        ASSERT_TRUE(history.undo(shown, document));
    }
    EXPECT_FALSE(history.undo(shown, document));
    while (history.redo(shown, document)) {
    }
    EXPECT_EQ(songSnapshot(), newest);

    History small(100000, 64 * 1024);
    small.reset();
    for (int i = 0; i < 200; ++i) {
        std::memset(gSong.patterns[i % 32], i + 1, PatternCellBytes);  // a whole Pattern a step
        small.record(place);
    }
    EXPECT_LE(small.memoryBytes(), 64u * 1024 + PatternCellBytes * sizeof(ByteEdit));
    EXPECT_GE(small.undoSteps(), 1u);
}

TEST(HistoryTest, SequencesAndTextsAreUndoneAndRedoneWithTheCells) {
    ASSERT_TRUE(resetProgramState());
    History history;
    history.reset();
    const EditPlace place = {};
    std::vector<std::vector<uint8_t>> states = {songSnapshot()};
    const auto step = [&](const std::function<void()>& change) {
        change();
        ASSERT_TRUE(history.record(place));
        states.push_back(songSnapshot());
    };
    step([] { gSong.sequences[30][SequenceDuty] = {2, 0, SequenceNoPoint, 0, {1, 3}}; });
    step([] { gSong.title = "Rondo"; });
    step([] {
        gSong.sequences[0][SequenceArpeggio].steps[251] = -64;
        gSong.author = "\xC3\xA9l\xC3\xA8ve";
        cellAt(31, 63, 3).note = NoteRelease;
    });
    step([] { gSong.title.clear(); });
    EXPECT_FALSE(history.record(place)) << "a step with nothing changed";
    EditPlace shown;
    const DocumentChange* document;
    for (size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(history.undo(shown, document));
        EXPECT_EQ(songSnapshot(), states[i - 1]) << "undo to state " << i - 1;
    }
    for (size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history.redo(shown, document));
        EXPECT_EQ(songSnapshot(), states[i]) << "redo to state " << i;
    }
}

// ---------------------------------------------------------------- selection

struct ExtentCase {
    const char* name;
    std::vector<Key> start;  // plain keys that place the cursor
    std::vector<Key> moves;  // with Shift
    BlockRect expected;
    int row, channel, column;  // the cursor afterwards
};

TEST_F(EditTest, ShiftWithAMovementKeyExtendsTheSelection) {
    const std::vector<ExtentCase> cases = {
        {"down", {}, {{Down}, {Down}}, {0, 2, 0, 0}, 2, 0, 0},
        {"up at the top", {}, {{Up}}, {0, 0, 0, 0}, 0, 0, 0},
        {"right over fields", {}, {{Right}, {Right}}, {0, 0, 0, 1}, 0, 0, 2},
        {"right into the next channel",
         {},
         {{Right}, {Right}, {Right}, {Right}, {Right}, {Right}, {Right}},
         {0, 0, 0, 3},
         0,
         1,
         0},
        {"left at the pattern's left edge", {}, {{Left}}, {0, 0, 0, 0}, 0, 0, 0},
        {"left into the previous channel", {{Tab}}, {{Left}}, {0, 0, 2, 3}, 0, 0, 6},
        {"right at the right edge",
         {{Tab}, {Tab}, {Tab}, {Right}, {Right}, {Right}, {Right}, {Right}, {Right}},
         {{Right}},
         {0, 0, 11, 11},
         0,
         3,
         6},
        {"page down twice", {}, {{PageDown}, {PageDown}}, {0, 32, 0, 0}, 32, 0, 0},
        {"page down at the end", {{End}, {Up}}, {{PageDown}}, {62, 63, 0, 0}, 63, 0, 0},
        {"page up from row 20",
         {{PageDown}, {Down}, {Down}, {Down}, {Down}},
         {{PageUp}, {PageUp}},
         {0, 20, 0, 0},
         0,
         0,
         0},
        {"home and end", {{PageDown}}, {{Home}, {End}}, {16, 63, 0, 0}, 63, 0, 0},
        {"shift tab back",
         {{Tab}, {Tab}, {Right}, {Right}, {Right}, {Right}},
         {{Tab}, {Tab}},
         {0, 0, 0, 8},
         0,
         0,
         0},
        {"shift tab at the first channel", {}, {{Tab}}, {0, 0, 0, 0}, 0, 0, 0},
        {"a rectangle",
         {{Tab}, {Down}, {Right}, {Right}},
         {{Down}, {Tab}, {Down}},
         {1, 3, 0, 4},
         3,
         0,
         0},
        // Ctrl + A's selection grows from its side in the key's direction.
        {"after Ctrl + A, right takes the next note field",
         {{Tab}, {Down}, {KeyA, "c"}},
         {{Right}},
         {0, 63, 3, 6},
         63,
         2,
         0},
        {"after Ctrl + A, shift tab takes the channel before",
         {{Tab}, {Down}, {KeyA, "c"}},
         {{Tab}},
         {0, 63, 0, 5},
         0,
         0,
         0},
        {"after Ctrl + A, down keeps every row",
         {{Down}, {KeyA, "c"}},
         {{Down}},
         {0, 63, 0, 2},
         63,
         0,
         4},
        {"after Ctrl + A twice, left keeps the pattern",
         {{KeyA, "c"}, {KeyA, "c"}},
         {{Left}},
         {0, 63, 0, 11},
         0,
         0,
         0},
    };
    for (const ExtentCase& c : cases) {
        SCOPED_TRACE(c.name);
        SetUp();
        keys(c.start);
        for (const Key& key : c.moves) {
            press({key.code, "s"});
        }
        ASSERT_TRUE(gEdit.selection.active);
        const BlockRect r = selected();
        EXPECT_EQ(r.firstRow, c.expected.firstRow);
        EXPECT_EQ(r.lastRow, c.expected.lastRow);
        EXPECT_EQ(r.firstField, c.expected.firstField);
        EXPECT_EQ(r.lastField, c.expected.lastField);
        EXPECT_EQ(gEditor.currentRow, c.row);
        EXPECT_EQ(gEditor.currentChannel, c.channel);
        EXPECT_EQ(gEditor.cursorColumn, c.column);
    }
}

TEST_F(EditTest, CtrlAPicksTheChannelThenThePatternAndOldKeysClearIt) {
    keys({{Tab}, {Down}, {KeyA, "c"}});
    EXPECT_EQ(selected().firstField, 3);
    EXPECT_EQ(selected().lastField, 5);
    EXPECT_EQ(selected().lastRow, 63);
    press({KeyA, "C"});
    EXPECT_EQ(selected().firstField, 0);
    EXPECT_EQ(selected().lastField, 11);
    // Each key the editor had keeps its meaning and drops the selection.
    press(Key{Down});
    EXPECT_FALSE(gEdit.selection.active);
    EXPECT_EQ(gEditor.currentRow, 2);
    keys({{Down, "s"}, {KeyZ, "s"}});
    EXPECT_TRUE(gEdit.selection.active) << "a key that does nothing kept it";
    press(Key{KeyZ});
    EXPECT_FALSE(gEdit.selection.active);
    EXPECT_EQ(noteText(3, 1), "C-0") << "Z typed its note as always";
}

TEST_F(EditTest, TheSelectionShowsOnABlueBackground) {
    keys({{Down, "s"}, {Right, "s"}, {Right, "s"}});
    const TextCell* shown = platform.display();
    // Row 32 shows the cursor's row 1; row 31 shows row 0.
    for (int y : {31, 32}) {
        for (int x = 0; x <= 5; ++x) {
            EXPECT_EQ(shown[y * ScreenColumns + x].attribute >> 4, 1) << x << "," << y;
        }
        EXPECT_EQ(shown[y * ScreenColumns + 7].attribute >> 4, 0) << "the effect is not selected";
    }
    EXPECT_EQ(shown[30 * ScreenColumns + 0].attribute >> 4, 0);
    EXPECT_EQ(shown[33 * ScreenColumns + 0].attribute >> 4, 0);

    // A selection out to the effect's last digit covers the note, instrument
    // and all three effect digits (columns 0..9 of the channel), in the first
    // channel and the last alike, and stops before the channel's edge.
    for (const int channel : {0, 3}) {
        SCOPED_TRACE(channel);
        gEdit.selection = {};
        gEditor.currentChannel = channel;
        gEditor.cursorColumn = 0;
        keys(std::vector<Key>(6, Key{Right, "s"}));
        const int left = 11 * channel;
        for (int x = left; x <= left + 9; ++x) {
            EXPECT_EQ(shown[32 * ScreenColumns + x].attribute >> 4, 1) << "column " << x;
        }
        EXPECT_EQ(shown[32 * ScreenColumns + left + 10].attribute >> 4, 0) << "past the channel";
    }
}

// ---------------------------------------------------------------- clipboard

TEST_F(EditTest, CopyPasteAndCutMoveBlocksAndClipAtTheEdges) {
    keys({{KeyZ}, {KeyX}, {KeyC}, {Home}, {Down, "s"}, {Down, "s"}, {KeyC, "c"}});
    EXPECT_EQ(platform.clipboardText(), "Vorbix block: note\nC-0\nD-1\nE-1\n");
    keys({{End}, {Up}, {Tab}, {Tab}, {Tab}, {KeyV, "c"}});
    EXPECT_EQ(noteText(62, 3), "C-0");
    EXPECT_EQ(noteText(63, 3), "D-1") << "the third row lies past the pattern's end";
    EXPECT_EQ(selected().firstRow, 62);
    EXPECT_EQ(selected().lastRow, 63);

    // Two channels pasted into the last one: the second falls off the edge.
    keys({{Home}, {KeyA, "c"}, {KeyA, "c"}, {KeyC, "c"}, {Down}, {KeyV, "c"}});
    EXPECT_EQ(noteText(1, 3), "C-0");
    EXPECT_EQ(noteText(2, 3), "D-1");
    EXPECT_EQ(selected().lastField, 11);

    keys({{Home}, {Tab}, {Down, "s"}, {KeyX, "c"}});
    EXPECT_EQ(noteText(0, 0), "---");
    EXPECT_EQ(noteText(1, 0), "---");
    EXPECT_EQ(noteText(2, 0), "E-1");
    keys({{Home}, {End}, {KeyV, "c"}});
    EXPECT_EQ(noteText(63, 0), "C-0");
}

TEST_F(EditTest, MixPasteFillsOnlyEmptyFields) {
    cellAt(0, 0, 0) = {12, 0, 0, 1, 0xC, 0, 5};  // C-0 01 C05
    cellAt(0, 1, 0) = {4, 1, 0, 1, 0, 0, 0};     // E-1 01 ---
    cellAt(0, 0, 1) = {2, 1, 0, 2, 0, 0, 0};     // D-1 02 ---
    resetEditSession();
    keys({{KeyA, "c"}, {KeyC, "c"}, {Tab}, {KeyV, "cs"}});
    EXPECT_EQ(noteText(0, 1), "D-1");
    EXPECT_EQ(instrumentNumber(cellAt(0, 0, 1)), 2);
    EXPECT_EQ(cellAt(0, 0, 1).effect, 0xC) << "an empty effect field took the block's";
    EXPECT_EQ(cellAt(0, 0, 1).paramLow, 5);
    EXPECT_EQ(noteText(1, 1), "E-1");
    EXPECT_EQ(instrumentNumber(cellAt(0, 1, 1)), 1);
}

TEST_F(EditTest, ABlockTravelsAsTextBetweenWindows) {
    cellAt(0, 0, 0) = {12, 0, 0, 0xA, 0, 0, 0};  // C-0 0A ---
    cellAt(0, 0, 1) = {0, 0, 0, 0, 0xC, 3, 0};   // --- -- C30
    resetEditSession();
    keys({{KeyA, "c"}, {KeyA, "c"}, {KeyC, "c"}});
    const std::string text = platform.clipboardText();
    const size_t first = text.find('\n');
    EXPECT_EQ(text.substr(0, first),
              "Vorbix block: note instrument effect note instrument effect note instrument "
              "effect note instrument effect");
    EXPECT_EQ(text.substr(first + 1, text.find('\n', first + 1) - first - 1),
              "C-0 0A --- --- -- C30 --- -- --- --- -- ---");
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 65);

    // The second window: an empty song that finds the text on the clipboard.
    ASSERT_TRUE(resetProgramState());
    resetEditSession();
    HeadlessPlatform second;
    second.setClipboardText(text.c_str());
    gPlatform = &second;
    second.queueKey(KeyV, mods("c"));
    runIteration();
    EXPECT_EQ(noteText(0, 0), "C-0");
    EXPECT_EQ(instrumentNumber(cellAt(0, 0, 0)), 0xA);
    EXPECT_EQ(cellAt(0, 0, 1).effect, 0xC);
    EXPECT_EQ(cellAt(0, 0, 1).paramHigh, 3);
    gPlatform = &platform;
}

TEST(ClipboardTextTest, ReadsItsOwnFormAndRefusesAnythingElse) {
    ClipBlock block;
    ASSERT_TRUE(parseBlockText("Vorbix block: effect note\r\nF06 c#7\r\n--- ---\r\n\r\n", block));
    EXPECT_EQ(block.rows, 2);
    EXPECT_EQ(block.fieldCount, 2);
    EXPECT_EQ(block.firstKind, EffectField);
    EXPECT_EQ(block.cells[0].effect, 0xF);
    EXPECT_EQ(block.cells[0].paramLow, 6);
    EXPECT_EQ(block.cells[1].note, 1);
    EXPECT_EQ(block.cells[1].octave, 7);
    EXPECT_EQ(blockText(block), "Vorbix block: effect note\nF06 C#7\n--- ---\n");
    const char* refused[] = {
        "",
        "hello",
        "Vorbix block:\nC-1\n",
        "Vorbix block: note\n",
        "Vorbix block: note effect\nC-1 ---\n",
        "Vorbix block: note\nC-1 01\n",
        "Vorbix block: note\nC-8\n",
        "Vorbix block: note\nH-1\n",
        "Vorbix block: instrument\n20\n",
        "Vorbix block: effect\nG00\n",
        "Vorbix block: note instrument effect note instrument effect note instrument effect "
        "note instrument effect note\n--- -- --- --- -- --- --- -- --- --- -- --- ---\n",
    };
    for (const char* text : refused) {
        ClipBlock untouched = block;
        EXPECT_FALSE(parseBlockText(text, untouched)) << text;
        EXPECT_EQ(untouched.rows, 2);
    }
    // Cut and release notes and every effect digit travel as the view shows them.
    const std::string kinds =
        "Vorbix block: note instrument effect\n^^^ 03 437\n=== -- EC1\n--- -- B02\n";
    ASSERT_TRUE(parseBlockText(kinds, block));
    EXPECT_EQ(block.cells[0].note, NoteCut);
    EXPECT_EQ(instrumentNumber(block.cells[1]), 3);
    EXPECT_EQ(block.cells[2].effect, 4);
    EXPECT_EQ(block.cells[3].note, NoteRelease);
    EXPECT_EQ(block.cells[5].effect, 0xE);
    EXPECT_EQ(block.cells[8].effect, 0xB);
    EXPECT_EQ(blockText(block), kinds);
    for (const char* damaged :
         {"Vorbix block: note\n^^\n", "Vorbix block: note\n^^^1\n", "Vorbix block: note\n==-\n"}) {
        ClipBlock untouched = block;
        EXPECT_FALSE(parseBlockText(damaged, untouched)) << damaged;
    }
    std::string tooLong = "Vorbix block: note\n";
    for (int i = 0; i < 65; ++i) {
        tooLong += "---\n";
    }
    EXPECT_FALSE(parseBlockText(tooLong, block));
}

TEST(ClipboardTextTest, AnyTextFromOutsideIsReadSafelyAndWhatIsReadPastesWithinThePattern) {
    // Block texts of random shapes, then damaged a little, as another program
    // (or a hand in a text editor) might leave them on the clipboard.
    ASSERT_TRUE(resetProgramState());
    unsigned seed = 13;
    auto next = [&seed](unsigned below) {
        seed = seed * 1103515245u + 12345u;
        return static_cast<int>((seed >> 8) % below);
    };
    const char damage[] = "-#C7\n \r0Fxe";
    int accepted = 0, refused = 0;
    for (int i = 0; i < 3000; ++i) {
        ClipBlock made;
        made.rows = 1 + next(70);
        made.fieldCount = 1 + next(13);
        made.firstKind = next(3);
        for (int k = 0; k < made.rows * made.fieldCount; ++k) {
            made.cells.push_back(Cell{uint8_t(next(13)), uint8_t(next(8)), uint8_t(next(2)),
                                      uint8_t(next(16)), uint8_t(next(16)), uint8_t(next(16)),
                                      uint8_t(next(16))});
        }
        std::string text = blockText(made);
        for (int k = next(3); k > 0; --k) {
            const size_t at = static_cast<size_t>(next(static_cast<unsigned>(text.size())));
            switch (next(3)) {
                case 0:
                    text[at] = damage[next(sizeof damage - 1)];
                    break;
                case 1:
                    text.erase(at, 1);
                    break;
                default:
                    text.insert(at, 1, damage[next(sizeof damage - 1)]);
                    break;
            }
        }
        ClipBlock rows;
        TextProblem problem;
        // The same text without its header, as rows from another program.
        if (parseRowsText(text.substr(text.find('\n') + 1), rows, problem)) {
            ASSERT_LE(rows.rows, PatternRowCount) << text;
            ASSERT_EQ(rows.cells.size(), static_cast<size_t>(rows.rows * rows.fieldCount)) << text;
        } else {
            ASSERT_LE(problem.line.size(), 23u) << problem.line;
        }
        ClipBlock block;
        if (!parseBlockText(text, block)) {
            ++refused;
            continue;
        }
        ++accepted;
        ASSERT_GE(block.rows, 1) << text;
        ASSERT_LE(block.rows, PatternRowCount) << text;
        ASSERT_LE(block.fieldCount, RowFieldCount) << text;
        ASSERT_EQ(block.cells.size(), static_cast<size_t>(block.rows * block.fieldCount)) << text;
        ClipBlock again;
        ASSERT_TRUE(parseBlockText(blockText(block), again)) << text;
        EXPECT_EQ(blockText(again), blockText(block)) << text;
        BlockRect covered;
        if (pasteBlock(block, 0, next(PatternRowCount), next(ChannelCount), next(2) == 0,
                       covered)) {
            EXPECT_LE(covered.lastRow, PatternRowCount - 1);
            EXPECT_LE(covered.lastField, RowFieldCount - 1);
        }
    }
    EXPECT_GT(accepted, 100);
    EXPECT_GT(refused, 100);
}

// Text from another program: rows of fields from a note on, without the
// header line, in any case, spaces or tabs between them.
TEST(ClipboardTextTest, RowsFromAnotherProgramAreRead) {
    ClipBlock block;
    TextProblem problem;
    ASSERT_TRUE(parseRowsText("C-4 01 C20\td#5\n... .. f06 ---\n\r\n| c#7 | 1f --- e-1\r\n", block,
                              problem))
        << problem.whole;
    EXPECT_EQ(block.rows, 3);
    EXPECT_EQ(block.fieldCount, 4);
    EXPECT_EQ(block.firstKind, NoteField);
    EXPECT_EQ(blockText(block),
              "Vorbix block: note instrument effect note\n"
              "C-4 01 C20 D#5\n--- -- F06 ---\nC#7 1F --- E-1\n");
    struct Refused {
        const char* text;
        const char* line;  // the message line, at most 23 characters
        const char* whole;
    } refused[] = {
        {"some words from elsewhere", "line 1: bad note",
         "Cannot paste the clipboard's text: line 1: \"some\" is not a note such as C-4, c#4 or "
         "---"},
        {"C-4 01\n\nD-4 2G\n", "line 3: bad instrument", nullptr},
        {"C-4 01 C2\n", "line 1: bad effect", nullptr},
        {"C-4 01\nD-4\n", "line 2: field count", nullptr},
        {"C-4 01 --- C-4 01 --- C-4 01 --- C-4 01 --- C-4\n", "line 1: field count", nullptr},
        {"\n \t\n", "no rows to paste", nullptr},
    };
    for (const Refused& r : refused) {
        ClipBlock untouched;
        EXPECT_FALSE(parseRowsText(r.text, untouched, problem)) << r.text;
        EXPECT_EQ(problem.line, r.line) << r.text;
        EXPECT_LE(problem.line.size(), 23u) << r.text;
        if (r.whole != nullptr) {
            EXPECT_EQ(problem.whole, r.whole);
        }
        EXPECT_EQ(untouched.rows, 0);
    }
    std::string long65;
    for (int i = 0; i < 65; ++i) {
        long65 += "C-4\n";
    }
    EXPECT_FALSE(parseRowsText(long65, block, problem));
    EXPECT_EQ(problem.line, "more than 64 rows");
}

TEST_F(EditTest, ForeignTextPastesItsRowsOrSaysWhyAndNeverAnOlderBlock) {
    keys({{KeyZ}, {Home}, {Down, "s"}, {Up, "s"}, {KeyC, "c"}, {Tab}});
    platform.setClipboardText("some words from elsewhere");
    press({KeyV, "c"});
    EXPECT_EQ(noteText(0, 1), "---") << "the own block was pasted in place of the text";
    EXPECT_EQ(gFilesPanel.message, "line 1: bad note");
    EXPECT_NE(platform.consoleOutput().find("\"some\" is not a note"), std::string::npos);

    platform.setClipboardText("e-2\t03\tc10\n---\t--\tf03\n");
    press({KeyV, "c"});
    EXPECT_EQ(noteText(0, 1), "E-2");
    EXPECT_EQ(instrumentNumber(cellAt(0, 0, 1)), 3);
    EXPECT_EQ(cellAt(0, 1, 1).effect, 0xF);
    EXPECT_EQ(gFilesPanel.message, "");
    press({KeyZ, "c"});
    EXPECT_EQ(noteText(0, 1), "---") << "one undo step";

    // A clipboard another program holds but whose text cannot be fetched
    // (too large for the transfer) is said, and the own block stays unpasted.
    platform.setClipboardText("");
    platform.setClipboardHeldUnread(true);
    press({KeyV, "c"});
    platform.setClipboardHeldUnread(false);
    EXPECT_EQ(noteText(0, 1), "---") << "the own block was pasted in place of the clipboard";
    EXPECT_EQ(gFilesPanel.message, "Apa! clipboard too big");
    EXPECT_NE(platform.consoleOutput().find("no text could be read"), std::string::npos);
}

// ---------------------------------------------------------------- transpose

TEST_F(EditTest, TransposeKeepsNotesWithinTheEditorsRange) {
    struct Case {
        uint8_t note, octave;
        const char* chord;
        uint8_t key;
        const char* expected;
    };
    const Case cases[] = {
        {12, 3, "a", KeyQ, "C#4"},
        {1, 4, "a", KeyA, "C-3"},
        {5, 2, "as", KeyQ, "F-3"},
        {5, 2, "As", KeyA, "F-1"},
        {12, 7, "a", KeyQ, "C-7"},
        {11, 7, "a", KeyQ, "C-7"},
        {1, 0, "a", KeyA, "C#0"},
        {2, 0, "a", KeyA, "C#0"},
        {1, 7, "as", KeyQ, "C#7"},
        {12, 6, "as", KeyQ, "C-7"},
        {11, 0, "as", KeyA, "B-0"},
        {12, 0, "as", KeyA, "C-0"},
        // A cut and a release have no pitch to move: they stay.
        {NoteCut, 0, "a", KeyQ, "^^^"},
        {NoteRelease, 0, "as", KeyA, "==="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.chord) + " " + std::to_string(c.note) + "/" +
                     std::to_string(c.octave));
        cellAt(0, 0, 0) = {c.note, c.octave, 0, 1, 0, 0, 0};
        press({c.key, c.chord});
        EXPECT_EQ(noteText(0, 0), c.expected);
        EXPECT_EQ(instrumentNumber(cellAt(0, 0, 0)), 1);
    }
}

TEST_F(EditTest, TransposeAndSetInstrumentWorkOnTheSelectedNotesOnly) {
    keys({{Tab}, {KeyZ}, {KeyX}, {Home}, {Tab}, {Tab}, {Tab}, {KeyZ}, {KeyX}, {KeyC}, {Home}});
    keys({{Backslash}, {Backslash}});  // instrument 3
    // Channel 0 rows 0..1 and channel 1's notes beside them.
    keys({{Down, "s"},
          {Right, "s"},
          {Right, "s"},
          {Right, "s"},
          {Right, "s"},
          {Right, "s"},
          {Right, "s"},
          {Right, "s"}});
    keys({{KeyQ, "a"}, {KeyS, "a"}});
    EXPECT_EQ(noteText(0, 0), "C#1");
    EXPECT_EQ(noteText(1, 0), "D#1");
    EXPECT_EQ(noteText(2, 0), "E-1") << "row 2 is not selected";
    EXPECT_EQ(noteText(0, 1), "C#1");
    EXPECT_EQ(instrumentNumber(cellAt(0, 0, 0)), 3);
    EXPECT_EQ(instrumentNumber(cellAt(0, 1, 1)), 3);
    EXPECT_EQ(instrumentNumber(cellAt(0, 2, 0)), 1);
    EXPECT_EQ(cellAt(0, 5, 0).note, 0) << "set instrument gave an empty row a note";
    press({KeyZ, "c"});
    EXPECT_EQ(instrumentNumber(cellAt(0, 0, 0)), 1);
    EXPECT_EQ(noteText(0, 0), "C#1");
}

}  // namespace
}  // namespace vorbix
