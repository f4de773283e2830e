#include "screen/views.h"

#include <algorithm>

#include "edit/block.h"
#include "edit/editor_state.h"
#include "edit/session.h"
#include "playback/playback.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "screen/templates.h"
#include "song/song.h"

namespace vorbix {

const char HexDigits[17] = "0123456789ABCDEF";
const char NoteNames[13][3] = {"  ", "C#", "D-", "D#", "E-", "F-", "F#",
                               "G-", "G#", "A-", "A#", "B-", "C-"};
const char OnOffLabels[2][4] = {"OFF", "ON!"};
const uint8_t CursorColumnOffsets[7] = {0, 2, 4, 5, 7, 8, 9};

namespace {

constexpr int ChannelWidth = 11;
constexpr int ColumnGroups = 5;  // the four channels and the empty "PCM" group
constexpr int HorizontalLine = 196;
constexpr int TopJunction = 194;
constexpr int BottomJunction = 193;
constexpr int Black = 0;
constexpr int Blue = 1;
constexpr int Cyan = 3;
constexpr int LightGrey = 7;
constexpr int DarkGrey = 8;
constexpr int White = 15;
constexpr int SelectionBackground = Blue;

constexpr int OrderListFirstRow = 3;
constexpr int OrderListCursorRow = 7;
constexpr int OrderListLastRow = 12;
constexpr int InstrumentFirstRow = 20;
constexpr int InstrumentFootRow = 29;
constexpr int SequenceMarkColumn = 68;  // "SEQ" at 68..70, a letter a sequence at 72..75

constexpr int PlayingRowArrow = 17;  // the CP437 arrow pointing left
constexpr int PlayingRowArrowColumn = 44;
// "-S1-" and its kin sit at columns 3..6 of each channel's 11.
constexpr int HeadingColumn = 3;
constexpr char MutedHeading[] = "MUTE";

bool isBeatRow(int row) { return row != 0 && row % 8 == 0; }

void putHexPair(int x, int y, int value, int foreground, int background) {
    putCell(x, y, HexDigits[(value >> 4) & 15], foreground, background, 0);
    putCell(x + 1, y, HexDigits[value & 15], foreground, background, 0);
}

void putPlaceholders(int x, int y, int count, int foreground) {
    for (int i = 0; i < count; ++i) {
        putCell(x + i, y, '-', foreground, Black, 0);
    }
}

}  // namespace

void markSelection(int row, int y) {
    // Where each field of a channel starts and ends within its 11 columns.
    static constexpr int FieldStart[FieldsPerChannel] = {0, 4, 7};
    static constexpr int FieldEnd[FieldsPerChannel] = {2, 5, 9};
    const BlockSelection& selection = gEdit.selection;
    if (selection.active == 0) {
        return;
    }
    const BlockRect rect = rectOf(selection);
    if (row < rect.firstRow || row > rect.lastRow) {
        return;
    }
    for (int c = 0; c < ChannelCount; ++c) {
        const int first = std::max(rect.firstField, FieldsPerChannel * c);
        const int last = std::min(rect.lastField, FieldsPerChannel * c + FieldsPerChannel - 1);
        if (first > last) {
            continue;
        }
        const int from = ChannelWidth * c + FieldStart[first % FieldsPerChannel];
        const int to = ChannelWidth * c + FieldEnd[last % FieldsPerChannel];
        for (int x = from; x <= to; ++x) {
            TextCell& cell = gConsole.screenBuffer[y * ScreenColumns + x];
            int foreground = cell.attribute & 15;
            // The blue of empty fields would vanish into the blue.
            if (foreground == Blue) {
                foreground = LightGrey;
            }
            cell.attribute = static_cast<uint8_t>(SelectionBackground << 4 | foreground);
        }
    }
}

void drawPatternRow(int row, int y, const ColourScheme& scheme) {
    for (int c = 0; c < ChannelCount; ++c) {
        const int x = ChannelWidth * c;
        const Cell& cell = cellAt(gEditor.currentPattern, row, c);
        if (cell.note == NoteCut || cell.note == NoteRelease) {
            const char mark = cell.note == NoteCut ? '^' : '=';
            for (int i = 0; i < 3; ++i) {
                putCell(x + i, y, static_cast<uint8_t>(mark), scheme.note, Black, 0);
            }
        } else if (!isPitchedNote(cell)) {
            putPlaceholders(x, y, 3, scheme.placeholder);
        } else {
            putCell(x, y, NoteNames[cell.note][0], scheme.note, Black, 0);
            putCell(x + 1, y, NoteNames[cell.note][1], scheme.note, Black, 0);
            putCell(x + 2, y, HexDigits[cell.octave & 15], scheme.note, Black, 0);
        }
        // An empty note, a cut or a release never shows the instrument that
        // Space stored with it.
        if (!isPitchedNote(cell) || (cell.instrumentHigh == 0 && cell.instrumentLow == 0)) {
            putPlaceholders(x + 4, y, 2, scheme.placeholder);
        } else {
            putCell(x + 4, y, HexDigits[cell.instrumentHigh & 15], scheme.instrument, Black, 0);
            putCell(x + 5, y, HexDigits[cell.instrumentLow & 15], scheme.instrument, Black, 0);
        }
        if (cell.effect == 0) {
            putPlaceholders(x + 7, y, 3, scheme.placeholder);
        } else {
            putCell(x + 7, y, HexDigits[cell.effect & 15], scheme.note, Black, 0);
            putCell(x + 8, y, HexDigits[cell.paramHigh & 15], scheme.note, Black, 0);
            putCell(x + 9, y, HexDigits[cell.paramLow & 15], scheme.note, Black, 0);
        }
    }
}

void drawSeparatorRow(int y, int junction) {
    for (int g = 0; g < ColumnGroups; ++g) {
        const int x = ChannelWidth * g;
        for (int i = 0; i < ChannelWidth - 1; ++i) {
            putCell(x + i, y, HorizontalLine, LightGrey, Black, 0);
        }
        putCell(x + ChannelWidth - 1, y, junction, LightGrey, Black, 0);
    }
}

void drawBlankRow(int y) {
    for (int x = 0; x < ChannelWidth * ColumnGroups - 1; ++x) {
        putCell(x, y, ' ', White, Black, 0);
    }
}

void drawHeaderValues() {
    putHexPair(25, 2, gEditor.baseOctave, White, Black);
    putHexPair(25, 4, gEditor.currentPattern, White, Black);
    putHexPair(25, 6, gEditor.currentRow, White, Black);
    putHexPair(25, 8, gSong.speed, White, Black);
}

void drawOrderList() {
    // A loaded song may claim more entries than the list holds.
    const long long length = gSong.songLength < OrderListSize ? gSong.songLength : OrderListSize;
    for (int y = OrderListFirstRow; y <= OrderListLastRow; ++y) {
        const long long i = static_cast<long long>(gEditor.orderCursor) + y - OrderListCursorRow;
        if (i < 0 || i >= length) {
            continue;
        }
        const bool selected = y == OrderListCursorRow && gEditor.editMode == EditMode::OrderList;
        const int entry = gSong.orderList[i];
        putHexPair(9, y, static_cast<int>(i), selected ? White : LightGrey, Blue);
        putHexPair(12, y, entry, selected ? White : DarkGrey, Blue);
    }
}

void drawInstrumentPanel() {
    const int number = gEditor.currentInstrument;
    putHexPair(61, 19, number, White, Black);
    if (number < 1 || number > InstrumentCount) {
        return;
    }
    const Instrument& instrument = gSong.instruments[number - 1];
    for (int k = 0; k < InstrumentFieldCount; ++k) {
        const int y = InstrumentFirstRow + k;
        const int value = instrument.*InstrumentFieldTable[k].member;
        // An on/off field shows a label, the others two hex digits.
        if (InstrumentFieldTable[k].maximum == 1) {
            const char* label = OnOffLabels[value != 0 ? 1 : 0];
            for (int i = 0; i < 3; ++i) {
                putCell(76 + i, y, label[i], LightGrey, Cyan, 0);
            }
        } else {
            putHexPair(77, y, value, LightGrey, Cyan);
        }
    }
    // Which sequences the instrument has, on the panel's foot: nothing of
    // the foot changes for an instrument without any.
    static constexpr char SequenceLetters[] = "VAPD";
    bool anySequence = false;
    for (int k = 0; k < SequenceKindCount; ++k) {
        anySequence = anySequence || gSong.sequences[number - 1][k].length != 0;
    }
    if (anySequence) {
        for (int i = 0; i < 3; ++i) {
            putCell(SequenceMarkColumn + i, InstrumentFootRow, "SEQ"[i], White, Cyan, 0);
        }
        for (int k = 0; k < SequenceKindCount; ++k) {
            const bool has = gSong.sequences[number - 1][k].length != 0;
            putCell(SequenceMarkColumn + 4 + k, InstrumentFootRow, has ? SequenceLetters[k] : '-',
                    has ? White : LightGrey, Cyan, 0);
        }
    }
    if (gEditor.editMode == EditMode::Instrument && gEditor.instrumentField >= 0 &&
        gEditor.instrumentField < InstrumentFieldCount) {
        const int y = InstrumentFirstRow + gEditor.instrumentField;
        for (int x = 57; x <= 78; ++x) {
            setCellForeground(x, y, White, 0);
        }
    }
}

void showMainScreen() {
    copyMainTemplate(mainTemplate());
    composeFrame();
    waitVerticalRetrace();
    flipScreen();
}

void composeFrame() {
    gConsole.cursorHidden = gEditor.editMode == EditMode::Pattern ? 0 : 1;
    setCursor(CursorColumnOffsets[gEditor.cursorColumn] + ChannelWidth * gEditor.currentChannel,
              CursorScreenRow);
    drawInstrumentPanel();
    drawOrderList();
    drawHeaderValues();
    drawFilesPanel();
    for (int y = PatternAreaTop; y <= PatternAreaBottom; ++y) {
        const int n = gEditor.currentRow + y - CursorScreenRow;
        if (n < -1 || n > PatternRowCount) {
            drawBlankRow(y);
        } else if (n == -1) {
            drawSeparatorRow(y, TopJunction);
        } else if (n == PatternRowCount) {
            drawSeparatorRow(y, BottomJunction);
        } else {
            drawPatternRow(n, y, isBeatRow(n) ? BeatScheme : NormalScheme);
            markSelection(n, y);
            if (n == gPlayback.marks.row && gEditor.currentPattern == gPlayback.marks.pattern) {
                for (int x = 0; x < ChannelWidth * ChannelCount - 1; ++x) {
                    // The lines between the channels stay as they are.
                    if (x % ChannelWidth != ChannelWidth - 1) {
                        setCellForeground(x, y, PlayingRowColour, 0);
                    }
                }
                putCell(PlayingRowArrowColumn, y, PlayingRowArrow, PlayingRowColour, Black, 0);
            }
        }
    }
    for (int c = 0; c < ChannelCount; ++c) {
        if ((gPlayback.marks.mutedChannels >> c & 1) != 0) {
            for (int i = 0; i < 4; ++i) {
                putCell(ChannelWidth * c + HeadingColumn + i, ChannelHeadingRow, MutedHeading[i],
                        MutedHeadingColour, Black, 0);
            }
        }
    }
}

}  // namespace vorbix
