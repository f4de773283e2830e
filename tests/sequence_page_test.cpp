// The sequence page, key by key through the main loop: building a sequence
// with the keys alone, its line typed, the arpeggio's mode, the instrument
// copied, undo, and the chords that do nothing there.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/process_state.h"
#include "core/program.h"
#include "edit/editor_state.h"
#include "edit/sequence_place.h"
#include "edit/session.h"
#include "platform/headless/headless.h"
#include "platform/scan_codes.h"
#include "preview/preview.h"
#include "screen/files_panel.h"
#include "song/sequence_edit.h"
#include "song/sequence_text.h"
#include "song/song.h"

namespace vorbix {
namespace {

// Each constant is named for the key it stands for, so the sequences of key() calls below read
// like the keystrokes themselves.
constexpr uint8_t E = scanCode("E"), C = scanCode("C"), V = scanCode("V"), A = scanCode("A"),
                  Q = scanCode("Q"), X = scanCode("X"), S = scanCode("S"), Z = scanCode("Z"),
                  Y = scanCode("Y");

// The zeroed struct leaves every other modifier up, so exactly one key is held. Left and right
// Ctrl are kept apart because the page answers them differently: left Ctrl + E opens it, right
// Ctrl + E does not.
ModifierState leftCtrl() {
    ModifierState mods = {};
    mods.leftCtrl = 1;
    return mods;
}
ModifierState rightCtrl() {
    ModifierState mods = {};
    mods.rightCtrl = 1;
    return mods;
}
ModifierState shift() {
    ModifierState mods = {};
    mods.leftShift = 1;
    return mods;
}
ModifierState alt() {
    ModifierState mods = {};
    mods.leftAlt = 1;
    return mods;
}

// Copies only the steps in use, so an empty sequence gives an empty vector and whatever lies
// beyond length is not compared. The steps become ints so that a failure prints numbers and not
// characters.
std::vector<int> stepsOf(const Sequence& sequence) {
    return std::vector<int>(sequence.steps, sequence.steps + sequence.length);
}

// Owns the headless platform for one test and lends it to the global pointer. Each test starts
// from a reset process state, so the order in which the tests run does not matter.
class SequencePageTest : public ::testing::Test {
protected:
    void SetUp() override {
        gPlatform = &platform;
        ASSERT_TRUE(resetProcessState());
        buildFrequencyTable();
    }
    // The platform is a member and dies with the fixture; clearing the pointer first leaves no
    // global pointing at a destroyed object.
    void TearDown() override { gPlatform = nullptr; }

    // Each queued key through one main-loop iteration, as the program runs.
    void run() {
        // key() only queues. Nothing reaches the editor until this loop drains the queue, so every
        // group of expectations needs a run() before it.
        while (platform.pending() > 0) {
            runIteration();
        }
    }
    void key(uint8_t code, ModifierState mods = {}) { platform.queueKey(code, mods); }
    // Instruments count from 1 here and from 0 in the array. The result is a reference into the
    // live song, so a test that keeps one sees later edits through it.
    Sequence& sequence(int instrument, SequenceKind kind) {
        return gSong.sequences[instrument - 1][kind];
    }

    HeadlessPlatform platform;
};

TEST_F(SequencePageTest, KeysAloneBuildAVolumeSequence) {
    key(E, leftCtrl());
    key(KeyInsert);  // a first step: full volume
    key(KeyInsert);  // a copy after it, the cursor on the copy
    // Three presses take the copy from 15 to 12. The next Insert copies that 12, one press makes
    // the new step 11, and Left then Up turns the 12 into 13: 15 13 11 with the cursor on step 1.
    key(KeyDown, shift());
    key(KeyDown, shift());
    key(KeyDown, shift());
    key(KeyInsert);
    key(KeyDown, shift());
    key(KeyLeft);
    key(KeyUp, shift());
    run();
    ASSERT_TRUE(gSequencePlace.open);
    EXPECT_EQ(stepsOf(sequence(1, SequenceVolume)), (std::vector<int>{15, 13, 11}));
    EXPECT_EQ(gSequencePlace.step[SequenceVolume], 1);
    // Step 1 goes from 13 through 14 to 15. End then moves to the 11 and Delete removes it, which
    // leaves 15 15.
    key(KeyUp, shift());
    key(KeyUp, shift());  // held at 15
    key(KeyEnd);
    key(KeyDelete);
    key(KeyDown);  // the arpeggio
    // An arpeggio's first step is 0, where a volume's is 15, so one press down gives -1.
    key(KeyInsert);
    key(KeyDown, shift());
    run();
    EXPECT_EQ(stepsOf(sequence(1, SequenceVolume)), (std::vector<int>{15, 15}));
    EXPECT_EQ(stepsOf(sequence(1, SequenceArpeggio)), (std::vector<int>{-1}));
    EXPECT_EQ(sequence(1, SequenceArpeggio).mode, ArpeggioAbsolute);
    EXPECT_EQ(gSequencePlace.kind, SequenceArpeggio);
    // Esc goes back to the main screen, not to the exit prompt.
    key(KeyEsc);
    // Had Esc opened the exit prompt, this Y would have answered it and exitRequested would no
    // longer be 0.
    key(Y);
    run();
    EXPECT_FALSE(gSequencePlace.open);
    EXPECT_EQ(gEditor.exitRequested, 0);
    key(E, leftCtrl());
    key(E, leftCtrl());
    run();
    EXPECT_FALSE(gSequencePlace.open) << "left Ctrl + E opens and closes the page";
    key(E, rightCtrl());
    run();
    EXPECT_FALSE(gSequencePlace.open) << "right Ctrl + E is no key of the page";
}

TEST_F(SequencePageTest, TheLineIsTakenOrRefusedWithWhere) {
    key(E, leftCtrl());
    key(KeyEnter);
    platform.queueType("15 12 10 | 8 6 / 4 2 0");
    run();
    const Sequence& volume = sequence(1, SequenceVolume);
    EXPECT_EQ(formatSequenceText(volume), "15 12 10 | 8 6 / 4 2 0");
    // A point is stored as the index, from 0, of the step its mark stands before: three values
    // precede | and five precede /.
    EXPECT_EQ(volume.loop, 3);
    EXPECT_EQ(volume.release, 5);
    // A copy by value, since volume refers to the live sequence and would always equal itself. The
    // memcmp below also covers the points, the mode and the unused steps.
    const Sequence before = volume;
    // The line opens with its text; a bad line leaves the sequence as it was,
    // says where, and the line stays open to be mended or abandoned.
    key(KeyEnter, leftCtrl());
    key(KeyEnd);
    // The text is 22 characters long, so the added space is column 23 and the refused 16 starts at
    // column 24, counted from 1 as the message does.
    platform.queueType(" 16");
    key(KeyEsc);
    run();
    EXPECT_EQ(std::memcmp(&volume, &before, sizeof before), 0);
    EXPECT_NE(platform.consoleOutput().find("column 24: 16 is out of range"), std::string::npos)
        << platform.consoleOutput();
    // Esc ends only the typing; the page behind the line stays open.
    EXPECT_TRUE(gSequencePlace.open);
    EXPECT_FALSE(gSequencePlace.typing);
    // Mended: the 6 taken out with Backspace, the line taken.
    key(KeyEnter, shift());
    // The line opened again with the sequence's own text, not the refused one. Two Backspaces drop
    // the last 0 and the space before it, so seven steps remain and both points stay where they
    // were.
    key(KeyBackspace);
    key(KeyBackspace);
    key(KeyEnter);
    run();
    EXPECT_EQ(formatSequenceText(volume), "15 12 10 | 8 6 / 4 2");
    EXPECT_EQ(gEditor.exitRequested, 0);
}

TEST_F(SequencePageTest, TabCyclesTheArpeggiosModeWithinItsRange) {
    key(E, leftCtrl());
    key(KeyDown);
    key(KeyEnter);
    platform.queueType("0 4 7 -12");
    // Tab goes from absolute to fixed, whose steps are 1..96. The 0 and the -12 are raised to 1
    // while 4 and 7 stay, hence two steps held.
    key(KeyTab);
    run();
    const Sequence& arpeggio = sequence(1, SequenceArpeggio);
    EXPECT_EQ(arpeggio.mode, ArpeggioFixed);
    EXPECT_EQ(stepsOf(arpeggio), (std::vector<int>{1, 4, 7, 1}));
    EXPECT_NE(platform.consoleOutput().find("arpeggio fixed: 2 steps held in its range"),
              std::string::npos)
        << platform.consoleOutput();
    key(KeyTab);
    run();
    EXPECT_EQ(arpeggio.mode, ArpeggioRelative);
    // From relative this Tab wraps round to absolute. Up then moves to the volume row, and the
    // next Tab still changes the arpeggio, to fixed.
    key(KeyTab);
    key(KeyUp);  // Tab acts on the arpeggio from any sequence's row
    key(KeyTab);
    run();
    EXPECT_EQ(arpeggio.mode, ArpeggioFixed);
    // Emptied and made anew, an arpeggio starts absolute.
    for (int i = 0; i < 4; ++i) {
        key(KeyDelete);
    }
    key(KeyDown);
    for (int i = 0; i < 4; ++i) {
        key(KeyDelete);
    }
    key(KeyEnter);
    // -5 lies outside the fixed range, so it can only be taken if the emptied arpeggio has dropped
    // its fixed mode.
    platform.queueType("-5");
    run();
    EXPECT_EQ(arpeggio.mode, ArpeggioAbsolute);
    EXPECT_EQ(stepsOf(arpeggio), (std::vector<int>{-5}));
}

TEST_F(SequencePageTest, CopyAndPasteTakeTheWholeInstrumentToAnotherNumber) {
    gSong.instruments[0] = Instrument{2, 1, 0, 9, 0, 3, 1, 4, 7};
    sequence(1, SequenceDuty) = emptySequence();
    SequenceTextError error;
    ASSERT_TRUE(parseSequenceText("2 1 | 0", SequenceDuty, 0, sequence(1, SequenceDuty), error));
    // The fixed mode is not the default one, so the comparison below also shows that the mode
    // travels with the steps.
    ASSERT_TRUE(parseSequenceText("1 12", SequenceArpeggio, ArpeggioFixed,
                                  sequence(1, SequenceArpeggio), error));
    platform.setClipboardText("other program's text");
    key(E, leftCtrl());
    key(C, leftCtrl());
    // Each Backslash moves on one instrument, from 1 through 2 to 3. Copying with left Ctrl and
    // pasting with right Ctrl tries both sides.
    key(scanCode("Backslash"));
    key(scanCode("Backslash"));
    key(V, rightCtrl());
    run();
    EXPECT_EQ(gEditor.currentInstrument, 3);
    EXPECT_EQ(std::memcmp(&gSong.instruments[2], &gSong.instruments[0], sizeof(Instrument)), 0);
    for (int k = 0; k < SequenceKindCount; ++k) {
        EXPECT_EQ(std::memcmp(&gSong.sequences[2][k], &gSong.sequences[0][k], sizeof(Sequence)), 0)
            << "sequence " << k;
    }
    EXPECT_EQ(gSong.instruments[1].volume, 0) << "instrument 2 was passed over";
    EXPECT_EQ(platform.clipboardText(), "other program's text");
    EXPECT_EQ(gEdit.clipboard.rows, 0) << "the block clipboard took the instrument";
    // Undone in one step: instrument 3 empty again.
    key(Z, leftCtrl());
    run();
    EXPECT_EQ(gSong.instruments[2].volume, 0);
    EXPECT_EQ(gSong.sequences[2][SequenceDuty].length, 0);
}

TEST_F(SequencePageTest, EverySequenceEditIsUndoneAndRedone) {
    key(E, leftCtrl());
    key(KeyInsert);
    key(KeyInsert);
    key(KeyDown, shift());
    key(KeyDown);
    key(KeyDown);
    // The line is typed on the pitch row, two rows below volume. It is the fourth edit, after two
    // Inserts and one step lowered; moving the cursor records nothing.
    key(KeyEnter);
    platform.queueType("5 | -3 / 1");
    run();
    const Sequence& volume = sequence(1, SequenceVolume);
    const Sequence& pitch = sequence(1, SequencePitch);
    EXPECT_EQ(stepsOf(volume), (std::vector<int>{15, 14}));
    EXPECT_EQ(stepsOf(pitch), (std::vector<int>{5, -3, 1}));
    key(Z, leftCtrl());
    run();
    EXPECT_EQ(pitch.length, 0) << "the typed line is one step";
    key(Z, leftCtrl());
    run();
    EXPECT_EQ(stepsOf(volume), (std::vector<int>{15, 15}));
    // These two undo the copied step and then the first one, which leaves the volume sequence
    // empty.
    key(Z, leftCtrl());
    key(Z, leftCtrl());
    run();
    EXPECT_EQ(volume.length, 0);
    key(Y, leftCtrl());
    key(Y, leftCtrl());
    key(Y, leftCtrl());
    key(Z, rightCtrl());
    run();
    EXPECT_TRUE(gSequencePlace.open) << "undo keeps the page";
}

TEST_F(SequencePageTest, OtherChordsDoNothingThere) {
    key(E, leftCtrl());
    // Gives the song one edit, so that a chord wrongly taken as undo, cut or delete would have
    // something to remove and the snapshot would differ.
    key(KeyInsert);
    run();
    const std::vector<uint8_t> before = songSnapshot();
    const Sequence volume = sequence(1, SequenceVolume);
    ModifierState ctrlAlt = leftCtrl();
    // Adds Alt to the undo chord: Ctrl + Alt + Z must not pass for Ctrl + Z just because Ctrl is
    // down.
    ctrlAlt.leftAlt = 1;
    const struct {
        uint8_t code;
        ModifierState mods;
    } chords[] = {{A, leftCtrl()},   {X, leftCtrl()},      {Q, alt()},
                  {A, alt()},        {S, alt()},           {S, leftCtrl()},
                  {Z, ctrlAlt},      {KeyInsert, shift()}, {KeyDelete, leftCtrl()},
                  {KeyTab, shift()}, {KeyLeft, alt()},     {KeyEsc, shift()}};
    for (const auto& chord : chords) {
        key(chord.code, chord.mods);
    }
    key(scanCode("Z"));  // a note key: heard, nothing stored
    run();
    EXPECT_EQ(songSnapshot(), before);
    EXPECT_EQ(std::memcmp(&sequence(1, SequenceVolume), &volume, sizeof volume), 0);
    EXPECT_TRUE(gSequencePlace.open);
    EXPECT_EQ(gEditor.exitRequested, 0);
    EXPECT_EQ(gFilesPanel.promptLabel, nullptr) << "left Ctrl + S opened the save prompt";
}

}  // namespace
}  // namespace vorbix
