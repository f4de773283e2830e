#include "screen/sequence_view.h"

#include <string>

#include "edit/editor_state.h"
#include "edit/sequence_place.h"
#include "platform/cp437.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "screen/page_text.h"
#include "song/sequence_text.h"
#include "song/song.h"

namespace vorbix {

// clang-format off
const SequenceBlockRows SequenceBlocks[SequenceKindCount] = {
    // heading, graph top, graph rows, marks, text
    {2,  3, 8, 11, 12},   // volume: 0..15, a level a half row
    {14, 15, 8, 23, 24},  // arpeggio: up and down from the middle
    {26, 27, 8, 35, 36},  // pitch: up and down from the middle
    {38, 39, 2, 41, 42},  // duty: 0..3
};
// clang-format on

namespace {

constexpr int Black = 0, Blue = 1, Green = 2, Cyan = 3, LightGrey = 7, DarkGrey = 8;
constexpr int LightGreen = 10, LightRed = 12, Yellow = 14, White = 15;
constexpr int FullBlock = 219, LowerHalf = 220, UpperHalf = 223, MiddleDot = 250;
constexpr int LeftPointer = 16;

const char* const SequenceTitles[SequenceKindCount] = {"Volume", "Arpeggio", "Pitch", "Duty"};
const char* const ArpeggioModeNames[3] = {"absolute", "fixed", "relative"};

bool isSigned(SequenceKind kind, const Sequence& sequence) {
    return kind == SequencePitch || (kind == SequenceArpeggio && sequence.mode != ArpeggioFixed);
}

// How much one half row of the graph stands for: the whole range over the
// graph's height, or for signed values the largest one there over half of it.
int valuePerHalfRow(SequenceKind kind, const Sequence& sequence, int rows) {
    if (!isSigned(kind, sequence)) {
        const int highest = stepRange(kind, sequence.mode).highest;
        return (highest + 2 * rows - 1) / (2 * rows);
    }
    int largest = 1;
    for (int i = 0; i < sequence.length; ++i) {
        const int v = sequence.steps[i] < 0 ? -sequence.steps[i] : sequence.steps[i];
        largest = v > largest ? v : largest;
    }
    return (largest + rows - 1) / rows;
}

std::string headingOf(SequenceKind kind, const Sequence& sequence, int step, int perHalfRow,
                      int rows) {
    std::string text = SequenceTitles[kind];
    text.resize(10, ' ');
    if (kind == SequenceArpeggio) {
        text += std::string(ArpeggioModeNames[sequence.length == 0 ? 0 : sequence.mode]) + " ";
    }
    if (sequence.length == 0) {
        return text + "none";
    }
    text += std::to_string(sequence.length) + (sequence.length == 1 ? " step" : " steps");
    if (sequence.loop != SequenceNoPoint) {
        text += "  loop at " + std::to_string(sequence.loop + 1);
    }
    if (sequence.release != SequenceNoPoint) {
        text += "  release at " + std::to_string(sequence.release + 1);
    }
    text += "  step " + std::to_string(step + 1) + ": " + std::to_string(sequence.steps[step]);
    if (isSigned(kind, sequence)) {
        text += "  graph +/-" + std::to_string(perHalfRow * rows);
    }
    return text;
}

// One step's bar in column x: h half rows up from the foot (unsigned), or up
// or down from the middle (signed, h negative downward).
void drawBar(int x, const SequenceBlockRows& block, bool fromMiddle, int h, int colour,
             int background) {
    const int bottom = block.graphTop + block.graphRows - 1;
    const int axis = fromMiddle ? block.graphTop + block.graphRows / 2 : bottom + 1;
    if (h == 0) {
        putCell(x, axis - 1, '_', DarkGrey, background, 0);
        return;
    }
    const int up = h > 0 ? h : -h;
    for (int j = 0; 2 * j < up; ++j) {
        const bool whole = up >= 2 * (j + 1);
        if (h > 0) {
            putCell(x, axis - 1 - j, whole ? FullBlock : LowerHalf, colour, background, 0);
        } else {
            putCell(x, axis + j, whole ? FullBlock : UpperHalf, colour, background, 0);
        }
    }
}

void drawSequence(int kind) {
    const SequenceBlockRows& block = SequenceBlocks[kind];
    const Sequence& sequence = currentSequence(kind);
    const SequenceKind k = static_cast<SequenceKind>(kind);
    const bool chosen = gSequencePlace.kind == kind;
    const int step = gSequencePlace.step[kind];
    const int first = gSequencePlace.first[kind];
    const int perHalfRow = valuePerHalfRow(k, sequence, block.graphRows);
    const bool fromMiddle = isSigned(k, sequence);

    fillPageRow(block.heading, chosen ? White : LightGrey, chosen ? Cyan : Black);
    if (chosen) {
        putCell(0, block.heading, LeftPointer, White, Cyan, 0);
    }
    putPageText(2, block.heading, headingOf(k, sequence, step, perHalfRow, block.graphRows),
                chosen ? White : LightGrey, chosen ? Cyan : Black);

    if (sequence.length == 0) {
        putPageText(2, block.graphTop + block.graphRows / 2 - (block.graphRows > 2 ? 1 : 0),
                    "no sequence: Insert adds a step, Enter types a line", DarkGrey, Black);
    }
    for (int column = 0; column < SequenceGraphColumns; ++column) {
        const int i = first + column;
        if (chosen && i == step) {
            for (int y = block.graphTop; y <= block.marks; ++y) {
                putCell(column, y, ' ', White, Blue, 0);
            }
        }
        if (i >= sequence.length) {
            continue;
        }
        const int background = chosen && i == step ? Blue : Black;
        const int value = sequence.steps[i];
        const int magnitude = value < 0 ? -value : value;
        int h = (magnitude + perHalfRow - 1) / perHalfRow;
        h = h > 2 * block.graphRows ? 2 * block.graphRows : h;
        drawBar(column, block, fromMiddle, value < 0 ? -h : h, chosen ? LightGreen : Green,
                background);
        const bool loop = sequence.loop == i, release = sequence.release == i;
        if (loop && release) {
            putCell(column, block.marks, '+', Yellow, background, 0);
        } else if (loop) {
            putCell(column, block.marks, '|', LightGreen, background, 0);
        } else if (release) {
            putCell(column, block.marks, '/', LightRed, background, 0);
        } else {
            putCell(column, block.marks, MiddleDot, DarkGrey, background, 0);
        }
    }

    // The line, from where the step under the cursor can be seen, that step
    // marked on the chosen sequence.
    std::string text;
    size_t stepAt = 0, stepEnd = 0;
    for (int i = 0; i < sequence.length; ++i) {
        text += i == 0 ? "" : " ";
        text += i == sequence.loop ? "| " : "";
        text += i == sequence.release ? "/ " : "";
        if (i == step) {
            stepAt = text.size();
        }
        text += std::to_string(sequence.steps[i]);
        if (i == step) {
            stepEnd = text.size();
        }
    }
    const size_t width = ScreenColumns;
    const size_t from = stepEnd > width ? stepEnd - width : 0;
    for (size_t i = from; i < text.size() && i - from < width; ++i) {
        const bool marked = chosen && i >= stepAt && i < stepEnd;
        putCell(static_cast<int>(i - from), block.text, static_cast<unsigned char>(text[i]),
                chosen ? White : LightGrey, marked ? Blue : Black, 0);
    }
}

// The line being typed on the message row, scrolled so that its cursor shows.
void drawTypedLine() {
    const SequencePlace& place = gSequencePlace;
    drawTypedPageLine(SequencePageMessageRow, std::string(SequenceTitles[place.kind]) + ": ",
                      place.line, place.lineCursor);
}

}  // namespace

void composeSequencePage() {
    for (int y = 0; y < ScreenRows; ++y) {
        fillPageRow(y, LightGrey, Black);
    }
    fillPageRow(SequencePageTitleRow, White, Blue);
    const int n = gEditor.currentInstrument;
    putPageText(1, SequencePageTitleRow,
                "Sequences of instrument " + std::string(1, "0123456789ABCDEF"[(n >> 4) & 15]) +
                    "0123456789ABCDEF"[n & 15],
                White, Blue);
    putPageText(52, SequencePageTitleRow, "left Ctrl+H: keys  Esc: back", LightGrey, Blue);
    for (int kind = 0; kind < SequenceKindCount; ++kind) {
        drawSequence(kind);
    }
    putPageText(0, SequencePageKeysRow,
                "Up/Down sequence  Left/Right step  Shift+Up/Down value  Insert/Delete a step",
                DarkGrey, Black);
    putPageText(0, SequencePageKeysRow + 1,
                "Enter type line  Tab arpeggio mode  notes play  \\ ' instrument  Ctrl+C/V copy",
                DarkGrey, Black);
    gConsole.cursorHidden = 1;
    setCursor(0, 0);
    if (gSequencePlace.typing) {
        drawTypedLine();
    }
    if (!gFilesPanel.message.empty()) {
        const int row = gSequencePlace.typing ? SequencePageMessageRow - 1 : SequencePageMessageRow;
        putPageText(0, row, utf8ToCp437(gFilesPanel.message), Yellow, Black);
    }
}

void showSequencePage() {
    composeSequencePage();
    waitVerticalRetrace();
    flipScreen();
}

}  // namespace vorbix
