#include "edit/clipboard.h"

#include <algorithm>
#include <cctype>
#include <sstream>

#include "song/pitch.h"

namespace vorbix {

namespace {

constexpr const char* FieldKindNames[FieldsPerChannel] = {"note", "instrument", "effect"};
// The names the pattern view gives notes 1..12; entry 0 unused.
constexpr const char NoteTexts[13][3] = {"--", "C#", "D-", "D#", "E-", "F-", "F#",
                                         "G-", "G#", "A-", "A#", "B-", "C-"};
constexpr char Hex[] = "0123456789ABCDEF";
// A cut and a release as the pattern view shows them.
constexpr const char* CutText = "^^^";
constexpr const char* ReleaseText = "===";

int kindOf(int field) { return field % FieldsPerChannel; }

bool fieldIsEmpty(const Cell& cell, int kind) {
    switch (kind) {
        case NoteField:
            return cell.note == 0;
        case InstrumentField:
            return instrumentNumber(cell) == 0;
        default:
            return cell.effect == 0;
    }
}

void copyField(const Cell& from, Cell& to, int kind) {
    switch (kind) {
        case NoteField:
            to.note = from.note;
            to.octave = from.octave;
            break;
        case InstrumentField:
            to.instrumentHigh = from.instrumentHigh;
            to.instrumentLow = from.instrumentLow;
            break;
        default:
            to.effect = from.effect;
            to.paramHigh = from.paramHigh;
            to.paramLow = from.paramLow;
            break;
    }
}

Cell& patternCell(int pattern, int row, int field) {
    return cellAt(pattern, row, field / FieldsPerChannel);
}

std::string fieldText(const Cell& cell, int kind) {
    std::string text;
    switch (kind) {
        case NoteField:
            if (cell.note == NoteCut) {
                return CutText;
            }
            if (cell.note == NoteRelease) {
                return ReleaseText;
            }
            if (!isPitchedNote(cell)) {
                return "---";
            }
            text = NoteTexts[cell.note];
            text += Hex[cell.octave & 7];
            return text;
        case InstrumentField:
            if (instrumentNumber(cell) == 0) {
                return "--";
            }
            text += Hex[cell.instrumentHigh & 1];
            text += Hex[cell.instrumentLow & 15];
            return text;
        default:
            if (cell.effect == 0) {
                return "---";
            }
            text += Hex[cell.effect & 15];
            text += Hex[cell.paramHigh & 15];
            text += Hex[cell.paramLow & 15];
            return text;
    }
}

int hexValue(char c) {
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    for (int d = 0; d < 16; ++d) {
        if (Hex[d] == c) {
            return d;
        }
    }
    return -1;
}

bool parseField(const std::string& text, int kind, Cell& cell) {
    cell = Cell{};
    switch (kind) {
        case NoteField: {
            if (text == "---") {
                return true;
            }
            if (text == CutText || text == ReleaseText) {
                cell.note = text == CutText ? NoteCut : NoteRelease;
                return true;
            }
            if (text.size() != 3 || text[2] < '0' || text[2] > '7') {
                return false;
            }
            const std::string name = {static_cast<char>(std::toupper(text[0])), text[1]};
            for (int n = 1; n <= 12; ++n) {
                if (name == NoteTexts[n]) {
                    cell.note = static_cast<uint8_t>(n);
                    cell.octave = static_cast<uint8_t>(text[2] - '0');
                    return true;
                }
            }
            return false;
        }
        case InstrumentField: {
            if (text == "--") {
                return true;
            }
            if (text.size() != 2) {
                return false;
            }
            const int high = hexValue(text[0]), low = hexValue(text[1]);
            if (high < 0 || high > 1 || low < 0) {
                return false;
            }
            cell.instrumentHigh = static_cast<uint8_t>(high);
            cell.instrumentLow = static_cast<uint8_t>(low);
            return true;
        }
        default: {
            if (text == "---") {
                return true;
            }
            if (text.size() != 3) {
                return false;
            }
            const int effect = hexValue(text[0]), high = hexValue(text[1]), low = hexValue(text[2]);
            if (effect < 0 || high < 0 || low < 0) {
                return false;
            }
            // No effect carries no parameter, as when typed.
            if (effect != 0) {
                cell.effect = static_cast<uint8_t>(effect);
                cell.paramHigh = static_cast<uint8_t>(high);
                cell.paramLow = static_cast<uint8_t>(low);
            }
            return true;
        }
    }
}

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> out;
    std::string word;
    while (in >> word) {
        out.push_back(word);
    }
    return out;
}

}  // namespace

ClipBlock copyBlock(int pattern, const BlockRect& rect) {
    ClipBlock block;
    block.rows = rect.lastRow - rect.firstRow + 1;
    block.fieldCount = rect.lastField - rect.firstField + 1;
    block.firstKind = kindOf(rect.firstField);
    for (int row = rect.firstRow; row <= rect.lastRow; ++row) {
        for (int field = rect.firstField; field <= rect.lastField; ++field) {
            Cell cell{};
            copyField(patternCell(pattern, row, field), cell, kindOf(field));
            block.cells.push_back(cell);
        }
    }
    return block;
}

void clearBlock(int pattern, const BlockRect& rect) {
    static constexpr Cell Empty = {};
    for (int row = rect.firstRow; row <= rect.lastRow; ++row) {
        for (int field = rect.firstField; field <= rect.lastField; ++field) {
            copyField(Empty, patternCell(pattern, row, field), kindOf(field));
        }
    }
}

bool pasteBlock(const ClipBlock& block, int pattern, int row, int channel, bool mix,
                BlockRect& covered) {
    const int firstField = FieldsPerChannel * channel + block.firstKind;
    if (block.rows <= 0 || block.fieldCount <= 0 || row < 0 || row >= PatternRowCount ||
        firstField >= RowFieldCount) {
        return false;
    }
    const int rows = std::min(block.rows, PatternRowCount - row);
    const int fields = std::min(block.fieldCount, RowFieldCount - firstField);
    for (int r = 0; r < rows; ++r) {
        for (int f = 0; f < fields; ++f) {
            const int kind = kindOf(firstField + f);
            const Cell& from = block.cells[static_cast<size_t>(r * block.fieldCount + f)];
            Cell& to = patternCell(pattern, row + r, firstField + f);
            if (mix && (!fieldIsEmpty(to, kind) || fieldIsEmpty(from, kind))) {
                continue;
            }
            copyField(from, to, kind);
        }
    }
    covered = {row, row + rows - 1, firstField, firstField + fields - 1};
    return true;
}

std::string blockText(const ClipBlock& block) {
    std::string text = "Vorbix block:";
    for (int f = 0; f < block.fieldCount; ++f) {
        text += ' ';
        text += FieldKindNames[(block.firstKind + f) % FieldsPerChannel];
    }
    text += '\n';
    for (int r = 0; r < block.rows; ++r) {
        for (int f = 0; f < block.fieldCount; ++f) {
            if (f != 0) {
                text += ' ';
            }
            text += fieldText(block.cells[static_cast<size_t>(r * block.fieldCount + f)],
                              (block.firstKind + f) % FieldsPerChannel);
        }
        text += '\n';
    }
    return text;
}

bool parseBlockText(const std::string& text, ClipBlock& block) {
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) {
        return false;
    }
    const std::string header = "Vorbix block:";
    if (line.compare(0, header.size(), header) != 0) {
        return false;
    }
    const std::vector<std::string> kinds = words(line.substr(header.size()));
    if (kinds.empty() || kinds.size() > static_cast<size_t>(RowFieldCount)) {
        return false;
    }
    ClipBlock read;
    read.firstKind = -1;
    for (int k = 0; k < FieldsPerChannel; ++k) {
        if (kinds[0] == FieldKindNames[k]) {
            read.firstKind = k;
        }
    }
    if (read.firstKind < 0) {
        return false;
    }
    read.fieldCount = static_cast<int>(kinds.size());
    for (int f = 0; f < read.fieldCount; ++f) {
        if (kinds[f] != FieldKindNames[(read.firstKind + f) % FieldsPerChannel]) {
            return false;
        }
    }
    while (std::getline(in, line)) {
        const std::vector<std::string> fields = words(line);
        if (fields.empty()) {
            continue;  // a blank line, as at the end of a pasted text
        }
        if (fields.size() != kinds.size() || read.rows == PatternRowCount) {
            return false;
        }
        for (int f = 0; f < read.fieldCount; ++f) {
            Cell cell;
            if (!parseField(fields[f], (read.firstKind + f) % FieldsPerChannel, cell)) {
                return false;
            }
            read.cells.push_back(cell);
        }
        ++read.rows;
    }
    if (read.rows == 0) {
        return false;
    }
    block = std::move(read);
    return true;
}

namespace {

bool emptyFieldText(const std::string& word) {
    return word == "---" || word == "--" || word == "..." || word == "..";
}

// `word` as a field of `kind` in the text form's spelling: an empty field,
// or upper case.
std::string asFieldText(const std::string& word, int kind) {
    if (emptyFieldText(word)) {
        return kind == InstrumentField ? "--" : "---";
    }
    std::string upper = word;
    for (char& c : upper) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return upper;
}

}  // namespace

bool parseRowsText(const std::string& text, ClipBlock& block, TextProblem& problem) {
    static constexpr const char* KindWords[FieldsPerChannel] = {"note", "instrument", "effect"};
    static constexpr const char* KindExamples[FieldsPerChannel] = {
        "a note such as C-4, c#4 or ---", "an instrument 01..1F or --",
        "an effect digit and parameter such as C20 or ---"};
    std::istringstream in(text);
    std::string line;
    ClipBlock read;
    read.firstKind = NoteField;
    int lineNumber = 0;
    const auto fail = [&problem, &lineNumber](const std::string& shortWhy, const std::string& why) {
        const std::string at = "line " + std::to_string(lineNumber);
        problem = {at + ": " + shortWhy, "Cannot paste the clipboard's text: " + at + ": " + why};
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        std::vector<std::string> fields;
        for (const std::string& word : words(line)) {
            if (word != "|") {
                fields.push_back(word);
            }
        }
        if (fields.empty()) {
            continue;
        }
        if (read.rows == 0) {
            if (fields.size() > static_cast<size_t>(RowFieldCount)) {
                return fail("field count", std::to_string(fields.size()) +
                                               " fields; a row has at most 12 (four channels)");
            }
            read.fieldCount = static_cast<int>(fields.size());
        } else if (fields.size() != static_cast<size_t>(read.fieldCount)) {
            return fail("field count", std::to_string(fields.size()) +
                                           " fields where the first row has " +
                                           std::to_string(read.fieldCount));
        }
        if (read.rows == PatternRowCount) {
            problem = {"more than 64 rows",
                       "Cannot paste the clipboard's text: more than 64 rows, a pattern's length"};
            return false;
        }
        for (int f = 0; f < read.fieldCount; ++f) {
            const int kind = f % FieldsPerChannel;
            Cell cell;
            if (!parseField(asFieldText(fields[f], kind), kind, cell)) {
                return fail(std::string("bad ") + KindWords[kind],
                            "\"" + fields[f] + "\" is not " + KindExamples[kind]);
            }
            read.cells.push_back(cell);
        }
        ++read.rows;
    }
    if (read.rows == 0) {
        problem = {"no rows to paste", "Cannot paste the clipboard's text: it holds no rows"};
        return false;
    }
    block = std::move(read);
    return true;
}

int transposeBlock(int pattern, const BlockRect& rect, int semitones) {
    int moved = 0;
    for (int row = rect.firstRow; row <= rect.lastRow; ++row) {
        for (int channel = 0; channel < ChannelCount; ++channel) {
            const int field = FieldsPerChannel * channel + NoteField;
            Cell& cell = cellAt(pattern, row, channel);
            if (field < rect.firstField || field > rect.lastField || !isPitchedNote(cell)) {
                continue;
            }
            const int pitch = pitchIndex(cell) + semitones;
            if (pitch < 1 || pitch > HighestPitch) {
                continue;
            }
            cell.note = static_cast<uint8_t>((pitch - 1) % 12 + 1);
            cell.octave = static_cast<uint8_t>((pitch - 1) / 12);
            ++moved;
        }
    }
    return moved;
}

int setBlockInstrument(int pattern, const BlockRect& rect, int instrument) {
    int changed = 0;
    for (int row = rect.firstRow; row <= rect.lastRow; ++row) {
        for (int channel = 0; channel < ChannelCount; ++channel) {
            const int noteField = FieldsPerChannel * channel + NoteField;
            const int instrumentField = FieldsPerChannel * channel + InstrumentField;
            Cell& cell = cellAt(pattern, row, channel);
            const bool selected =
                (noteField >= rect.firstField && noteField <= rect.lastField) ||
                (instrumentField >= rect.firstField && instrumentField <= rect.lastField);
            if (!selected || !isPitchedNote(cell)) {
                continue;
            }
            cell.instrumentHigh = static_cast<uint8_t>((instrument >> 4) & 1);
            cell.instrumentLow = static_cast<uint8_t>(instrument & 15);
            ++changed;
        }
    }
    return changed;
}

}  // namespace vorbix
