// The sequence page: the current instrument's four sequences one under
// another (volume, arpeggio, pitch, duty), each as a bar graph of its steps
// with its loop and release points marked under it and its line of text,
// the keys at the foot and the message line (or the line being typed) last.
// Drawn from the Song, the EditorState and the SequencePlace alone.
#pragma once

namespace vorbix {

// Screen rows of each sequence's parts, by SequenceKind.
struct SequenceBlockRows {
    int heading;    // name, mode, length, points, the step under the cursor
    int graphTop;   // the bar graph's first row
    int graphRows;  // its height; each row shows two levels (half blocks)
    int marks;      // the loop and release points, under their steps
    int text;       // the sequence's line
};
extern const SequenceBlockRows SequenceBlocks[4];

constexpr int SequencePageTitleRow = 0;
constexpr int SequencePageKeysRow = 45;     // two rows of keys
constexpr int SequencePageMessageRow = 48;  // the message, or the line being typed

// Every cell of the page into the ScreenBuffer; the hardware cursor on the
// line being typed, hidden otherwise.
void composeSequencePage();
// composeSequencePage, the retrace wait and the flip.
void showSequencePage();

}  // namespace vorbix
