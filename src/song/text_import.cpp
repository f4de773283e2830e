/*
 * Reads a text export into a SongImage and, through loadSongText, into the Song. importSongText
 * checks the first line, makes the text UTF-8, lets parseDocument collect the wanted track and the
 * shared definitions, and hands them to an Importer. A foreign track is walked row by row, frame
 * after frame, and cut into 64-row patterns, equal ones shared; our own export is read pattern by
 * pattern and completed from its carrier lines. The Importer carries speed, tempo, volumes and
 * instrument numbers from row to row, so the order of the walk matters. Losses go to the
 * TextReport; failures return false with a reason.
 */
#include "song/text_import.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <unordered_map>

#include "files/file_io.h"
#include "song/pitch.h"

namespace vorbix {

namespace {

// A text file as large as any song of the form could sensibly be.
constexpr size_t TextFileMaxBytes = 64u << 20;
// Also the bound for the row number of a ROW line, which limits how far one line can grow a
// pattern's row list.
constexpr int MaxRowsPerPattern = 256;
constexpr int MaxFrames = 256;
// Counted from 0 as in the ORDER and ROW lines: 0 to 3 become our channels, 4 is DPCM, and those
// above belong to expansion chips.
constexpr int DpcmChannel = 4;
constexpr int FullVolume = 15;

// ---- the file as text -------------------------------------------------------

// Well-formed UTF-8: no overlong forms, no surrogates, nothing past U+10FFFF.
bool isUtf8(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        if (lead < 0x80) {
            ++i;
            continue;
        }
        size_t extra = 0;
        uint32_t least = 0;
        // C0 and C1 are not accepted as leads because they could only begin overlong forms of
        // codes below 0x80; leads above F4 would pass U+10FFFF.
        if (lead >= 0xC2 && lead <= 0xDF) {
            extra = 1, least = 0x80;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            extra = 2, least = 0x800;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            extra = 3, least = 0x10000;
        } else {
            return false;
        }
        // What is left, lead byte included, must be more than `extra` bytes, or the loop below
        // would read past a sequence cut off at the end of the text.
        if (text.size() - i <= extra) {
            return false;
        }
        // The shifted mask leaves just the payload bits of the lead: five, four or three for one,
        // two or three following bytes. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
        uint32_t code = lead & (0x3F >> extra);
        for (size_t k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = code << 6 | (next & 0x3F);
        }
        // `least` catches overlong forms the lead alone does not show: E0 80 80 decodes to 0,
        // below the 0x800 that three bytes must reach.
        if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += extra + 1;
    }
    return true;
}

// Latin-1 bytes equal their code points, so each byte from 0x80 up becomes two: E9 turns into C3
// A9. No input can fail here.
std::string latin1ToUtf8(const std::string& text) {
    std::string out;
    out.reserve(text.size() + text.size() / 8);
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | byte >> 6);
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

// Whitespace-separated tokens; a token starting with a quote runs to the
// closing quote, "" standing for one quote inside.
std::vector<std::string> tokens(const std::string& line, size_t from = 0) {
    std::vector<std::string> out;
    size_t i = from;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) {
            ++i;
        }
        if (i >= line.size()) {
            break;
        }
        std::string token;
        if (line[i] == '"') {
            ++i;
            // A quote that is not closed runs to the end of the line and still gives a token.
            while (i < line.size()) {
                if (line[i] == '"') {
                    if (i + 1 < line.size() && line[i + 1] == '"') {
                        token += '"';
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                token += line[i++];
            }
            // Pushed even when empty, so that an empty quoted text keeps its place among the
            // arguments and the ones after it do not shift.
            out.push_back(token);
            continue;
        }
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            token += line[i++];
        }
        out.push_back(token);
    }
    return out;
}

std::string upper(std::string text) {
    for (char& c : text) {
        c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    return text;
}

// Nine characters at most keep the result within a 32-bit int without an overflow test. A sign is
// accepted, as loop, release and macro numbers use -1 for none. On failure `value` is left as it
// was.
bool parseInt(const std::string& text, int& value) {
    if (text.empty() || text.size() > 9) {
        return false;
    }
    char* end = nullptr;
    const long v = std::strtol(text.c_str(), &end, 10);
    if (*end != '\0') {
        return false;
    }
    value = static_cast<int>(v);
    return true;
}

// Each character is tested first because strtol would also take a sign or a 0x prefix. The result
// is therefore not negative, and callers can check the upper bound alone. On failure `value` is
// left as it was.
bool parseHex(const std::string& text, int& value) {
    if (text.empty() || text.size() > 6) {
        return false;
    }
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    value = static_cast<int>(std::strtol(text.c_str(), nullptr, 16));
    return true;
}

// ---- the document -----------------------------------------------------------

struct CellText {
    // The fields stay as written here; what they mean depends on the channel and on whether the
    // file is our own export, which is settled later in mapCell.
    std::string note, instrument, volume;
    std::vector<std::string> effects;
};
using RowText = std::vector<CellText>;  // by channel

// loop and release are step numbers, -1 for none. `setting` matters for arpeggios, where it is the
// mode.
struct MacroText {
    int loop = -1, release = -1, setting = 0;
    std::vector<int> values;
};

// `macros` holds one sequence index for each MACRO type, -1 for none, and is read from the line
// for a plain instrument alone.
struct InstrumentText {
    bool plain = true;  // a 2A03 instrument; false for one of an expansion chip
    int macros[MacroKindCount] = {-1, -1, -1, -1, -1};
    std::string name;
};

// Both lists grow to the highest number named, so a frame or row left out remains as an empty
// list. run() refuses such a frame, while such a row reads as blank.
struct TrackText {
    int rows = 64, speed = 6, tempo = NeutralTempo;
    std::vector<std::vector<int>> order;                     // by frame, by channel
    std::unordered_map<int, std::vector<RowText>> patterns;  // by pattern number, by row
};

struct DocumentText {
    std::string title, author, copyright;
    std::vector<std::string> comments;
    int machine = 0, framerate = 0, expansion = 0, split = DefaultSplit;
    // Looked up when instruments are built, so a MACRO line may stand before or after the
    // instrument that names it.
    std::map<std::pair<int, int>, MacroText> macros;  // by (type, index)
    std::map<int, InstrumentText> instruments;
    int trackCount = 0;
    TrackText track;  // the one asked for
    // Counted for the report; the contents of these lines are not kept.
    int dpcmSamples = 0, dpcmKeys = 0, expansionMacros = 0;
    std::map<std::string, int> unknownCommands;
};

// Returns false so that a parse error can be stored and passed on in one return statement.
bool fail(std::string& error, int line, const std::string& what) {
    error = "line " + std::to_string(line) + ": " + what;
    return false;
}

// Splits "HEAD : a b : c d" at its colons.
std::vector<std::string> colonParts(const std::string& line) {
    // Empty parts are kept, so the number of parts is one more than the number of colons and
    // callers can check the shape of a line by it.
    std::vector<std::string> parts;
    size_t start = 0;
    for (;;) {
        const size_t colon = line.find(':', start);
        parts.push_back(line.substr(start, colon == std::string::npos ? colon : colon - start));
        if (colon == std::string::npos) {
            return parts;
        }
        start = colon + 1;
    }
}

// One pass over the lines, with state carried between them: TRACK decides whether the following
// ORDER and ROW lines are kept, and PATTERN names the pattern that the ROW lines fill. Macros and
// instruments belong to the whole file and are stored whichever track is wanted. The first
// malformed line ends the pass with its number in `error`, leaving `doc` partly filled.
bool parseDocument(const std::string& text, int wantedTrack, DocumentText& doc,
                   std::string& error) {
    size_t at = 0;
    int lineNumber = 0;
    int currentPattern = -1;
    bool inWantedTrack = false;
    while (at <= text.size()) {
        size_t end = text.find('\n', at);
        if (end == std::string::npos) {
            end = text.size();
        }
        std::string line = text.substr(at, end - at);
        // After a last line without a newline this is past text.size(), so the branches that
        // `continue` and miss the break at the bottom also end the loop.
        at = end + 1;
        ++lineNumber;
        // Files with CR LF line ends are split at the LF, which leaves the CR here.
        if (!line.empty() && line.back() == '\r') {
            line.pop_back();
        }
        size_t first = 0;
        while (first < line.size() && std::isspace(static_cast<unsigned char>(line[first]))) {
            ++first;
        }
        if (first >= line.size() || line[first] == '#') {
            continue;
        }
        // The word also ends at a colon, so a command written directly against one is still
        // recognised. Upper-casing below makes commands match in either case.
        size_t wordEnd = first;
        while (wordEnd < line.size() && !std::isspace(static_cast<unsigned char>(line[wordEnd])) &&
               line[wordEnd] != ':') {
            ++wordEnd;
        }
        const std::string command = upper(line.substr(first, wordEnd - first));
        const std::vector<std::string> args = tokens(line, wordEnd);
        const auto text1 = [&]() { return args.empty() ? std::string() : args[0]; };
        if (command == "TITLE") {
            doc.title = text1();
        } else if (command == "AUTHOR") {
            doc.author = text1();
        } else if (command == "COPYRIGHT") {
            doc.copyright = text1();
        } else if (command == "COMMENT") {
            doc.comments.push_back(text1());
        } else if (command == "MACHINE" || command == "FRAMERATE" || command == "EXPANSION" ||
                   command == "SPLIT") {
            int value = 0;
            if (args.empty() || !parseInt(args[0], value)) {
                return fail(error, lineNumber, command + " needs a number");
            }
            (command == "MACHINE"     ? doc.machine
             : command == "FRAMERATE" ? doc.framerate
             : command == "EXPANSION" ? doc.expansion
                                      : doc.split) = value;
        } else if (command == "MACRO") {
            const std::vector<std::string> parts = colonParts(line.substr(wordEnd));
            const std::vector<std::string> head = tokens(parts[0]);
            MacroText macro;
            int type = 0, index = 0;
            // "MACRO 0 2 -1 -1 0 : 15 12 8" is volume sequence 2 without loop or release, setting
            // 0, with three values. An empty value list passes here and later gives an empty
            // sequence.
            if (parts.size() != 2 || head.size() != 5 || !parseInt(head[0], type) ||
                !parseInt(head[1], index) || !parseInt(head[2], macro.loop) ||
                !parseInt(head[3], macro.release) || !parseInt(head[4], macro.setting) ||
                type < 0 || type >= MacroKindCount) {
                return fail(error, lineNumber,
                            "MACRO needs type index loop release setting : values");
            }
            for (const std::string& value : tokens(parts[1])) {
                int v = 0;
                if (!parseInt(value, v)) {
                    return fail(error, lineNumber, "a macro value is not a number: " + value);
                }
                macro.values.push_back(v);
            }
            // A later line with the same type and index replaces the earlier one.
            doc.macros[{type, index}] = macro;
        } else if (command.rfind("MACRO", 0) == 0) {
            // The exact word MACRO was taken by the branch above, so what arrives here is a longer
            // word for a chip's own sequences.
            ++doc.expansionMacros;
        } else if (command.rfind("INST", 0) == 0) {
            InstrumentText instrument;
            int index = 0;
            if (args.empty() || !parseInt(args[0], index)) {
                return fail(error, lineNumber, command + " needs an instrument index");
            }
            // An instrument of another chip is stored as well, without macros or name, so that
            // buildInstruments can tell "not plain" from "not defined".
            instrument.plain = command == "INST2A03";
            if (instrument.plain) {
                // Six arguments are the index and five macro numbers; the name is the seventh and
                // may be missing.
                if (args.size() < 6) {
                    return fail(error, lineNumber, "INST2A03 needs index and five macros");
                }
                for (int k = 0; k < MacroKindCount; ++k) {
                    if (!parseInt(args[static_cast<size_t>(k) + 1], instrument.macros[k])) {
                        return fail(error, lineNumber, "an INST2A03 macro is not a number");
                    }
                }
                instrument.name = args.size() > 6 ? args[6] : "";
            }
            doc.instruments[index] = instrument;
        } else if (command == "DPCMDEF") {
            ++doc.dpcmSamples;
        } else if (command == "KEYDPCM") {
            ++doc.dpcmKeys;
        } else if (command == "TRACK") {
            ++doc.trackCount;
            // Tracks are counted from 1 in the order of their TRACK lines. The numbers of a track
            // that is not wanted are not even parsed.
            inWantedTrack = doc.trackCount == wantedTrack;
            // Patterns belong to their track, so a ROW must not fall into the last pattern of the
            // track before.
            currentPattern = -1;
            if (inWantedTrack) {
                if (args.size() < 3 || !parseInt(args[0], doc.track.rows) ||
                    !parseInt(args[1], doc.track.speed) || !parseInt(args[2], doc.track.tempo) ||
                    doc.track.rows < 1 || doc.track.rows > MaxRowsPerPattern) {
                    return fail(error, lineNumber, "TRACK needs rows (1 to 256), speed and tempo");
                }
            }
        } else if (command == "ORDER") {
            if (doc.trackCount == 0) {
                return fail(error, lineNumber, "ORDER before any TRACK");
            }
            if (!inWantedTrack) {
                continue;
            }
            const std::vector<std::string> parts = colonParts(line.substr(wordEnd));
            const std::vector<std::string> head = tokens(parts[0]);
            int frame = 0;
            if (parts.size() != 2 || head.size() != 1 || !parseHex(head[0], frame) ||
                frame >= MaxFrames) {
                return fail(error, lineNumber, "ORDER needs a frame number : patterns");
            }
            std::vector<int> list;
            for (const std::string& value : tokens(parts[1])) {
                int v = 0;
                if (!parseHex(value, v) || v > 0xFF) {
                    return fail(error, lineNumber, "an ORDER pattern is not a hex number");
                }
                list.push_back(v);
            }
            // More columns than our four are kept: run() looks through DPCM and chip channels for
            // effects that steer the whole song and for what has to be reported.
            if (list.size() < static_cast<size_t>(ChannelCount)) {
                return fail(error, lineNumber, "ORDER names fewer than four channels");
            }
            // Frames may come in any order; a gap stays an empty list, which run() reports as a
            // missing ORDER line.
            if (doc.track.order.size() <= static_cast<size_t>(frame)) {
                doc.track.order.resize(static_cast<size_t>(frame) + 1);
            }
            doc.track.order[static_cast<size_t>(frame)] = list;
        } else if (command == "PATTERN") {
            if (doc.trackCount == 0) {
                return fail(error, lineNumber, "PATTERN before any TRACK");
            }
            if (args.empty() || !parseHex(args[0], currentPattern) || currentPattern > 0xFF) {
                return fail(error, lineNumber, "PATTERN needs a hex pattern number");
            }
        } else if (command == "ROW") {
            if (currentPattern < 0) {
                return fail(error, lineNumber, "ROW before any PATTERN");
            }
            if (!inWantedTrack) {
                continue;
            }
            const std::vector<std::string> parts = colonParts(line.substr(wordEnd));
            const std::vector<std::string> head = tokens(parts[0]);
            int row = 0;
            // Part 0 holds the row number and part c the cell of channel c - 1, so "ROW 10 : A-3
            // 00 F ... : ..." names row 16 and then its channels from 0 up.
            if (parts.size() < 2 || head.size() != 1 || !parseHex(head[0], row) ||
                row >= MaxRowsPerPattern) {
                return fail(error, lineNumber, "ROW needs a hex row number and channels");
            }
            RowText cells;
            for (size_t c = 1; c < parts.size(); ++c) {
                const std::vector<std::string> fields = tokens(parts[c]);
                if (fields.size() < 3) {
                    return fail(error, lineNumber,
                                "channel " + std::to_string(c - 1) +
                                    " needs note, instrument, volume and effects");
                }
                CellText cell{fields[0], fields[1], fields[2], {}};
                // However many effect columns a cell has, everything from the fourth field on is
                // an effect; the COLUMNS line is not needed for that.
                cell.effects.assign(fields.begin() + 3, fields.end());
                cells.push_back(std::move(cell));
            }
            std::vector<RowText>& rows = doc.track.patterns[currentPattern];
            if (rows.size() <= static_cast<size_t>(row)) {
                rows.resize(static_cast<size_t>(row) + 1);
            }
            rows[static_cast<size_t>(row)] = std::move(cells);
        } else if (command == "COLUMNS" || command == "VIBRATO" || command == "DPCM" ||
                   command == "N163CHANNELS" || command == "PLAYBACKRATE" || command == "TUNING") {
            // Effect columns are read as they come; the rest says nothing a
            // song of ours could keep, or is reported where it matters.
        } else {
            // An unknown line does not stop the import; it is counted by its command word and
            // reported.
            ++doc.unknownCommands[command];
        }
        if (end == text.size()) {
            break;
        }
    }
    return true;
}

// ---- cells -------------------------------------------------------------------

// What one channel's text says of one row, in our terms.
struct MappedCell {
    Cell cell = {};
    bool jumpHere = false;  // the cell's effect field is kept for the row's jump
    // Kept apart from the cell because ours has no volume column. mapCell turns it into effect C
    // once the effect columns have had their claim on the field.
    bool hasVolume = false;
    int volume = 0;
};

// One object is shared by all channels of a row, so a B in one and a D in another act together; a
// later value replaces an earlier one. -1 means none. A jump may be set while its channel stays
// -1, when its cell had no room or it came from the DPCM channel.
struct RowJump {
    int jump = -1, skip = -1;  // Bxx frame, Dxx row of the form
    int jumpChannel = -1, skipChannel = -1;
    std::vector<std::pair<uint8_t, uint8_t>> songEffects;  // placed where there is room
};

// Turns one parsed document into a SongImage. An object serves a single run, because the
// numbering, volumes and frame table below build up and are not reset. It holds references, so the
// document and the report must outlive it.
class Importer {
public:
    Importer(const DocumentText& doc, bool ownExport, TextReport& report)
        : doc_(doc), own_(ownExport), report_(report) {}

    bool run(SongImage& song, std::string& error);

private:
    const DocumentText& doc_;
    bool own_;
    TextReport& report_;
    // Where the walk stands, for report entries; it is set before each cell is mapped so that the
    // helpers need no place passed to them.
    TextPlace place_;
    // Both are kept in the form's own terms and changed by Fxx, so that a new speed can be scaled
    // by the running tempo and a new tempo applied to the running speed.
    int speed_ = 6, tempo_ = NeutralTempo;
    // The last volume column seen on each channel, for notes that come without one. It starts full
    // and is kept up for foreign files alone.
    int channelVolume_[ChannelCount] = {FullVolume, FullVolume, FullVolume, FullVolume};
    std::map<int, int> instrumentOf_;   // the form's index -> ours
    // Grows past InstrumentCount if the track names too many, so that the error can give the true
    // number.
    std::vector<int> instrumentOrder_;  // the form's indexes by our number - 1
    // Filled for all frames before the first row is mapped, since a jump may aim at a later frame.
    std::vector<int> firstEntryOfFrame_;
    int entryCount_ = 0;

    const CellText* cellText(int frame, int row, int channel) const;
    void mapNote(const std::string& note, int channel, Cell& cell);
    void mapInstrument(const std::string& text, Cell& cell);
    bool mapEffect(const std::string& text, int channel, uint8_t& digit, uint8_t& param,
                   RowJump& jump, MappedCell& mapped);
    MappedCell mapCell(const CellText& text, int channel, RowJump& jump);
    void finishRow(Cell (&row)[ChannelCount], MappedCell (&mapped)[ChannelCount], RowJump& jump,
                   int frame, int entry, int pieceRows, int rowInPiece);
    uint8_t scaledSpeed(int speed) const;
    Sequence sequenceOf(int type, int index, int instrument);
    void buildInstruments(SongImage& song);
    void applyCarrier(SongImage& song);
    bool runOwn(SongImage& song);
};

// Null stands for a blank cell, whichever part is absent: the channel in the order, the pattern,
// the row or the channel in the row. Each channel picks its own pattern: with "ORDER 00 : 01 02
// ..." channel 1 reads column 1 of pattern 02. The frame must exist; run() checks that beforehand.
const CellText* Importer::cellText(int frame, int row, int channel) const {
    const std::vector<int>& order = doc_.track.order[static_cast<size_t>(frame)];
    if (static_cast<size_t>(channel) >= order.size()) {
        return nullptr;
    }
    const auto found = doc_.track.patterns.find(order[static_cast<size_t>(channel)]);
    if (found == doc_.track.patterns.end() || static_cast<size_t>(row) >= found->second.size()) {
        return nullptr;
    }
    const RowText& cells = found->second[static_cast<size_t>(row)];
    return static_cast<size_t>(channel) < cells.size() ? &cells[static_cast<size_t>(channel)]
                                                       : nullptr;
}

// Dots in any number count as empty, so "...", ".." and "." need no cases of their own for note,
// instrument, volume and effect.
bool isEmptyField(const std::string& text) {
    return text.empty() || text.find_first_not_of('.') == std::string::npos;
}

void Importer::mapNote(const std::string& note, int channel, Cell& cell) {
    if (isEmptyField(note)) {
        return;
    }
    if (note == "---") {
        cell.note = NoteCut;
        return;
    }
    if (note == "===") {
        cell.note = NoteRelease;
        return;
    }
    int pitch = 0;
    const std::string name = upper(note);
    int digit = 0;
    // Tested before the ordinary names because "A-#" also starts with a note letter. The digit is
    // kept in the low four bits of pitch - 1: "A-#" gives 10 + 33 = 43, and 42 AND 15 is 10 again.
    if (channel == 3 && name.size() == 3 && name.substr(1) == "-#" &&
        parseHex(name.substr(0, 1), digit)) {
        pitch = digit + NoiseReadBase;
    } else {
        static constexpr int Semitones[7] = {9, 11, 0, 2, 4, 5, 7};  // A..G
        if (name.size() != 3 || name[0] < 'A' || name[0] > 'G' || !std::isdigit(name[2])) {
            report_.add("dropped", "notes the form does not name (" + note + ")|odd notes", place_);
            return;
        }
        int semitone = Semitones[name[0] - 'A'];
        const char accidental = note[1];
        if (accidental == '#' || accidental == '+') {
            ++semitone;
        } else if (accidental == 'b' || accidental == 'f' || accidental == 'B' ||
                   accidental == 'F') {
            --semitone;
        } else if (accidental != '-' && accidental != '.') {
            report_.add("dropped", "notes the form does not name (" + note + ")", place_);
            return;
        }
        // A-3 gives 12 x 3 + 9 - 12 = 33. An accidental may carry the semitone out of 0..11, which
        // the sum takes into the neighbouring octave by itself.
        pitch = 12 * (name[2] - '0') + semitone - NoteIndexOffset;
        // Pitch 0 means "no note" in a cell key, so the lowest notes move up by whole octaves and
        // keep their name: C-1 gives 0 and becomes 12.
        if (pitch < 1) {
            report_.add("changed", "notes below C#1 raised by an octave|low notes", place_);
            while (pitch < 1) {
                pitch += 12;
            }
        }
        // C-9 is 96 and still fits; C#9 would be 97, the key value of a note cut, and becomes 85.
        if (pitch > 96) {
            report_.add("changed", "notes above C-9 lowered by an octave|high notes", place_);
            while (pitch > 96) {
                pitch -= 12;
            }
        }
    }
    // The same split as in cellOfKey: 96 becomes note 12 of octave 7, where a plain division would
    // give octave 8.
    cell.note = static_cast<uint8_t>((pitch - 1) % 12 + 1);
    cell.octave = static_cast<uint8_t>((pitch - 1) / 12);
}

void Importer::mapInstrument(const std::string& text, Cell& cell) {
    int index = 0;
    if (isEmptyField(text)) {
        return;
    }
    if (!parseHex(text, index)) {
        report_.add("dropped", "instrument fields that are not hex numbers|odd instr.", place_);
        return;
    }
    int number = 0;
    if (own_) {
        // The form counts instruments from 0, while 0 in our cells means no instrument, so its 00
        // is our 1.
        number = index + 1;
        if (number > InstrumentCount) {
            report_.add("dropped", "instruments above 1E in our own export|instruments", place_);
            return;
        }
    } else {
        // A foreign file's instruments get our numbers in the order the cells first use them: if
        // 05 is met first and 02 next, they become 1 and 2. Unused ones take no number, so a file
        // with many instruments can still fit.
        const auto found = instrumentOf_.find(index);
        if (found != instrumentOf_.end()) {
            number = found->second;
        } else {
            instrumentOrder_.push_back(index);
            number = static_cast<int>(instrumentOrder_.size());
            instrumentOf_[index] = number;
        }
        if (number > InstrumentCount) {
            return;  // refused at the end, with the count
        }
    }
    // The number is split into two hex digits: 20 becomes high 1, low 4.
    cell.instrumentHigh = static_cast<uint8_t>(number >> 4);
    cell.instrumentLow = static_cast<uint8_t>(number & 15);
}

// Rows must last as long as they did in the form, rounded to whole frames: speed 6 at tempo 125 is
// 7.2 and gives 7, at tempo 180 it gives 5. A tempo of 0 or less counts as neutral, which also
// avoids dividing by it. The result stays at 1 or more because F with 0 is the halt.
uint8_t Importer::scaledSpeed(int speed) const {
    const int tempo = tempo_ > 0 ? tempo_ : NeutralTempo;
    const long frames = std::lround(static_cast<double>(speed) * NeutralTempo / tempo);
    return static_cast<uint8_t>(std::clamp<long>(frames, 1, 255));
}

// One effect column: our digit and parameter, or false (reported) when the
// letter has none; a Bxx or Dxx goes to `jump` to be aimed at its piece.
bool Importer::mapEffect(const std::string& text, int channel, uint8_t& digit, uint8_t& param,
                         RowJump& jump, MappedCell& mapped) {
    int value = 0;
    // The parameter is two hex digits, so `value` lies in 0..255 from here on.
    if (text.size() != 3 || !parseHex(text.substr(1), value)) {
        report_.add("dropped", "effects that are not a letter and two hex digits|odd effects",
                    place_);
        return false;
    }
    const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    param = static_cast<uint8_t>(value);
    for (const EffectLetter& entry : EffectLetterTable) {
        if (entry.letter != letter) {
            continue;
        }
        digit = entry.digit;
        // In our own export B and D already carry our order entries and rows, so they go straight
        // into the cell. A foreign file means its own frames and rows there, which finishRow must
        // convert once the whole row is known.
        if ((digit == 0xB || digit == 0xD) && !own_) {
            int& target = digit == 0xB ? jump.jump : jump.skip;
            int& from = digit == 0xB ? jump.jumpChannel : jump.skipChannel;
            target = value;
            // Reserves the cell's one effect field for the jump, so that later columns of the same
            // cell do not take it. A cell whose field is gone still sets the target, and finishRow
            // then looks for room elsewhere.
            if (mapped.cell.effect == 0 && !mapped.jumpHere) {
                mapped.jumpHere = true;
                from = channel;
            }
            return false;  // placed when the row is done
        }
        return true;
    }
    const auto clampTo15 = [&](const char* kind) {
        if (value > 15) {
            report_.add("changed", kind, place_);
            value = 15;
        }
    };
    switch (letter) {
        case HaltLetter:
            digit = 0xF;
            // Our F with parameter 0 stops the song, which is why scaledSpeed must not return 0.
            param = 0;
            return true;
        case SpeedLetter:
            digit = 0xF;
            if (value == 0) {
                report_.add("dropped", "F00 (does nothing there)|F00", place_);
                return false;
            }
            // SPLIT divides the F range: below it the value is a speed, from it on a tempo. With
            // speed 6 and the split at 32, F7D sets tempo 125 and gives our speed 7.
            if (value < doc_.split) {
                speed_ = value;
            } else {
                tempo_ = value;
                report_.add("changed",
                            "tempo effects (Fxx from SPLIT on) played as speeds|tempo Fxx", place_);
            }
            // Computed from the running speed and tempo together, so a speed that follows a tempo
            // change is scaled as well: F04 at tempo 125 is 4.8 and becomes 5.
            param = scaledSpeed(speed_);
            if (tempo_ != NeutralTempo && value < doc_.split) {
                report_.add("changed", "speed effects scaled by the tempo|speed Fxx", place_);
            }
            return true;
        case NoteCutLetter:
            clampTo15("Sxx above S0F held at EC F|Sxx");
            digit = 0xE;
            param = static_cast<uint8_t>(0xC0 | value);
            return true;
        case NoteDelayLetter:
            clampTo15("Gxx above G0F held at ED F|Gxx");
            digit = 0xE;
            param = static_cast<uint8_t>(0xD0 | value);
            return true;
        case FinePitchLetter: {
            // P82 gives 88 - 82 = 6 in hex, so E56, and P80, no shift, becomes E58. P70 gives 24
            // and is held at 15.
            int y = FinePitchBase - value;
            if (y < 0 || y > 15) {
                report_.add("changed", "Pxx beyond P79..P88 held at the nearest E5y|Pxx", place_);
                y = std::clamp(y, 0, 15);
            }
            digit = 0xE;
            param = static_cast<uint8_t>(0x50 | y);
            return true;
        }
        case 'E':  // the old volume effect
            clampTo15("Exx volumes above E0F held at C0F|Exx");
            digit = 0xC;
            param = static_cast<uint8_t>(value);
            return true;
        case 'H':
        case 'I':
            // Our own export writes an instrument's sweep so; the carried
            // fields hold it.
            if (!own_) {
                report_.add("dropped", "hardware sweeps (Hxy, Ixy)|sweeps", place_);
            }
            return false;
        case 'W':
        case 'X':
        case 'Y':
        case 'Z':
            report_.add("dropped", "DPCM effects (W, X, Y, Z)|DPCM Wxx..", place_);
            return false;
        default:
            report_.add(
                "dropped",
                std::string("effect letter ") + letter + " (no such effect here)|letter " + letter,
                place_);
            return false;
    }
}

// Our cell has one effect field, so the order is the priority: the first effect column we can play
// takes it, or a jump reserves it, and the volume gets it if it is still free. Jumps and surplus F
// effects leave through `jump` for finishRow to place.
MappedCell Importer::mapCell(const CellText& text, int channel, RowJump& jump) {
    MappedCell mapped;
    mapNote(text.note, channel, mapped.cell);
    mapInstrument(text.instrument, mapped.cell);
    for (const std::string& effect : text.effects) {
        if (isEmptyField(effect)) {
            continue;
        }
        uint8_t digit = 0, param = 0;
        if (!mapEffect(effect, channel, digit, param, jump, mapped)) {
            continue;
        }
        // Speed and halt act on the whole song, so unlike other effects they may move to another
        // channel of the row instead of being dropped.
        const bool songEffect = digit == 0xF;
        if (mapped.cell.effect == 0 && !mapped.jumpHere) {
            mapped.cell.effect = digit;
            mapped.cell.paramHigh = static_cast<uint8_t>(param >> 4);
            mapped.cell.paramLow = static_cast<uint8_t>(param & 15);
        } else if (songEffect) {
            jump.songEffects.push_back({digit, param});
        } else {
            report_.add("dropped", "effects after the first playable one of a cell|2nd effects",
                        place_);
        }
    }
    if (!isEmptyField(text.volume)) {
        int volume = 0;
        if (!parseHex(text.volume, volume) || volume > 15) {
            report_.add("dropped", "volume fields that are not one hex digit|odd volumes", place_);
        } else {
            mapped.hasVolume = true;
            mapped.volume = volume;
        }
    }
    if (channel < ChannelCount && !own_) {
        // The form's volume stays on the channel for the notes after it; ours
        // lasts to the next note, so it is written again on each of them.
        const bool note = isPitchedNote(mapped.cell);
        // Remembered also when the row holds no note, because the form applies a volume column
        // from its row on.
        if (mapped.hasVolume) {
            channelVolume_[channel] = mapped.volume;
        }
        // After a volume of 8, the next note without a volume column becomes a note with C08. At
        // full volume nothing is written, as a note without an effect already plays so. Our own
        // cells skip this whole block.
        if (!mapped.hasVolume && note && channelVolume_[channel] != FullVolume) {
            if (mapped.cell.effect == 0 && !mapped.jumpHere) {
                mapped.cell.effect = 0xC;
                mapped.cell.paramLow = static_cast<uint8_t>(channelVolume_[channel]);
                report_.add("changed",
                            "the channel's volume written again as Cxx on later notes|volume Cxx",
                            place_);
            } else {
                report_.add("changed",
                            "notes at full volume where the channel's volume was lower "
                            "(their effect field was taken)|full volume",
                            place_);
            }
        }
    }
    if (mapped.hasVolume) {
        // A volume column that was really written is kept even at F and even without a note; the
        // field just has to be free.
        if (mapped.cell.effect == 0 && !mapped.jumpHere) {
            mapped.cell.effect = 0xC;
            mapped.cell.paramHigh = 0;
            mapped.cell.paramLow = static_cast<uint8_t>(mapped.volume);
        } else if (!own_) {
            // Our own export writes F where our note plays at full volume
            // again, beside its effect; the carrier keeps that cell.
            report_.add("dropped", "volume column where the effect field was taken|volumes",
                        place_);
        }
    }
    // `cell` may still have an empty effect field with jumpHere set; finishRow must see that flag
    // before it hands the field to something else.
    return mapped;
}

// The jumps of a row aimed at the pieces they name, the song effects that
// found no room in their cell placed in a free one, and the end of a short
// frame marked with D00.
void Importer::finishRow(Cell (&row)[ChannelCount], MappedCell (&mapped)[ChannelCount],
                         RowJump& jump, int frame, int entry, int pieceRows, int rowInPiece) {
    // Returns a channel whose effect field can be written, or -1. The preferred channel is taken
    // even if reserved, as the reservation was made for this very jump; the search over the others
    // passes reserved fields by.
    const auto freeChannel = [&](int preferred) {
        if (preferred >= 0 && preferred < ChannelCount && row[preferred].effect == 0) {
            return preferred;
        }
        for (int c = 0; c < ChannelCount; ++c) {
            if (row[c].effect == 0 && !mapped[c].jumpHere) {
                return c;
            }
        }
        return -1;
    };
    const auto put = [&](int channel, uint8_t digit, int param) {
        row[channel].effect = digit;
        row[channel].paramHigh = static_cast<uint8_t>((param >> 4) & 15);
        row[channel].paramLow = static_cast<uint8_t>(param & 15);
        // The field now holds an effect, so the reservation has done its work.
        mapped[channel].jumpHere = false;
    };
    for (int c = 0; c < ChannelCount; ++c) {
        if (mapped[c].jumpHere) {
            row[c].effect = 0;  // kept free for the jump, taken back below
        }
    }
    const int frames = static_cast<int>(doc_.track.order.size());
    const int rows = doc_.track.rows;
    bool jumped = false;
    if (jump.jump >= 0 || jump.skip >= 0) {
        // A D without a B leads to the next frame, and from the last frame back to the first.
        int targetFrame = frame + 1 < frames ? frame + 1 : 0;
        if (jump.jump >= 0) {
            targetFrame = jump.jump;
            if (targetFrame >= frames) {
                report_.add("changed", "jumps past the last frame go to the first|Bxx past end",
                            place_);
                targetFrame = 0;
            }
        }
        // A B without a D starts its frame at row 0; with both, D gives the row within the frame B
        // names.
        int targetRow = jump.skip >= 0 ? jump.skip : 0;
        if (targetRow >= rows) {
            report_.add("changed", "Dxx past the frame's last row held at its last row|Dxx row",
                        place_);
            targetRow = rows - 1;
        }
        // A frame longer than 64 rows covers several order entries, so the target splits into an
        // entry and a row inside it. With 128 rows per frame, B02 and D50 mean frame 2, row 80:
        // entry 2 x 2 + 80 / 64 = 5, row 16, written as B05 and D10.
        const int targetEntry =
            firstEntryOfFrame_[static_cast<size_t>(targetFrame)] + targetRow / PatternRowCount;
        const int inPiece = targetRow % PatternRowCount;
        // A D alone is enough when the target is the very next entry, with the last one followed
        // by entry 0. In tracks of at most 64 rows that holds for every D without a B.
        const bool next = jump.jump < 0 && targetEntry == (entry + 1) % entryCount_;
        if (next) {
            const int c = freeChannel(jump.skipChannel);
            if (c < 0) {
                report_.add("dropped", "Dxx with no free effect field in its row|Dxx", place_);
            } else {
                put(c, 0xD, inPiece);
            }
        } else {
            // The entry to go to needs a B; where the row had a D alone, the B takes over the
            // field that D had reserved.
            const int b = freeChannel(jump.jumpChannel >= 0 ? jump.jumpChannel : jump.skipChannel);
            if (b < 0) {
                report_.add("dropped", "Bxx/Dxx with no free effect field in its row|Bxx/Dxx",
                            place_);
            } else {
                put(b, 0xB, targetEntry);
                if (inPiece != 0) {
                    // When B has just taken the D's own field, that one is no longer a choice and
                    // any other free field will do.
                    const int d = freeChannel(jump.skipChannel != b ? jump.skipChannel : -1);
                    if (d < 0) {
                        report_.add("changed",
                                    "Dxx aimed at a row of another piece went to its row 0 "
                                    "(no free effect field for the D of a B+D)|Dxx row",
                                    place_);
                    } else {
                        put(d, 0xD, inPiece);
                    }
                }
                if (jump.jump < 0 && !own_) {
                    report_.add(
                        "changed",
                        "Dxx inside a track longer than 64 rows written as Bxx (+Dxx)|Dxx as Bxx",
                        place_);
                }
            }
        }
        jumped = true;
    }
    // Placed after the jumps, so that a jump gets its field first when the row is crowded.
    for (const auto& [digit, param] : jump.songEffects) {
        const int c = freeChannel(-1);
        if (c < 0) {
            report_.add("dropped",
                        "speed and halt effects with no free effect field in their row|Fxx/Cxx",
                        place_);
        } else {
            put(c, digit, param);
        }
    }
    // Our patterns have 64 rows, so a shorter piece must be left early: a frame of 48 rows gets
    // D00 in row 47, and one of 100 rows in row 35 of its second piece. A row with a jump of its
    // own needs none.
    if (!jumped && pieceRows < PatternRowCount && rowInPiece == pieceRows - 1) {
        const int c = freeChannel(-1);
        if (c < 0) {
            report_.add("dropped",
                        "ends of short frames (D00) with no free effect field|frame ends", place_);
        } else {
            put(c, 0xD, 0);
        }
    }
}

// Converts one MACRO into a sequence of ours. A negative index, an undefined macro or an empty
// value list gives a sequence of length 0, the mark for "none"; of these the undefined macro alone
// is reported.
Sequence Importer::sequenceOf(int type, int index, int instrument) {
    Sequence sequence = {};
    sequence.loop = SequenceNoPoint;
    sequence.release = SequenceNoPoint;
    if (index < 0) {
        return sequence;
    }
    const auto found = doc_.macros.find({type, index});
    TextPlace where;
    where.detail = "instrument " + std::to_string(instrument);
    if (found == doc_.macros.end()) {
        report_.add("dropped", "sequences named but not defined|undef. seq.", where);
        return sequence;
    }
    const MacroText& macro = found->second;
    if (macro.values.empty()) {
        return sequence;
    }
    size_t length = macro.values.size();
    if (length > static_cast<size_t>(SequenceMaxSteps)) {
        report_.add("changed", "sequences cut to 252 steps|long seq.", where);
        length = SequenceMaxSteps;
    }
    // Volume keeps the 0..15 set here, while arpeggio, pitch and duty bring their own ranges.
    // Every step must fit the signed byte it is stored in.
    int low = 0, high = 15;
    if (type == 1) {
        low = -64, high = 63;
    } else if (type == 2) {
        low = -128, high = 127;
    } else if (type == 4) {
        high = 3;
    }
    bool clamped = false;
    for (size_t i = 0; i < length; ++i) {
        int v = macro.values[i];
        // Fixed arpeggio steps are notes instead of offsets, so they move by the same 12 as
        // written notes and must stay real pitches: 45, the form's A-3, becomes 33.
        if (type == 1 && macro.setting == ArpeggioFixed) {
            v -= NoteIndexOffset;  // a note index of the form: a pitch of ours
            low = 1;
            high = HighestPitch;
        } else if (type == 2) {
            // Turned around before the range check: 2 becomes -2, and -128 becomes 128, which is
            // then held at 127.
            v = -v;  // the form's pitch steps lower the pitch; ours raise it
        }
        // Clamped step by step but reported once for the sequence, through `clamped`.
        if (v < low || v > high) {
            clamped = true;
            v = std::clamp(v, low, high);
        }
        sequence.steps[i] = static_cast<int8_t>(v);
    }
    if (clamped) {
        report_.add("changed", "sequence values held within our ranges|seq. values", where);
    }
    sequence.length = static_cast<uint8_t>(length);
    // A loop point outside the length kept, perhaps because the sequence was cut, is left as "no
    // point".
    if (macro.loop >= 0 && macro.loop < static_cast<int>(length)) {
        sequence.loop = static_cast<uint8_t>(macro.loop);
    }
    // The form's release point is the last step played before the release;
    // ours is the first one after it.
    if (macro.release >= 0) {
        // With 8 steps, a release of 3 becomes 4; a release of 7 would point behind the last step
        // and is left out.
        if (macro.release + 1 < static_cast<int>(length)) {
            sequence.release = static_cast<uint8_t>(macro.release + 1);
        } else {
            report_.add("changed", "release points on a sequence's last step left out|releases",
                        where);
        }
    }
    if (type == 1) {
        if (macro.setting > ArpeggioRelative) {
            report_.add("changed", "arpeggio schemes read as absolute arpeggios|arp schemes",
                        where);
        } else {
            sequence.mode = static_cast<uint8_t>(macro.setting);
        }
    }
    return sequence;
}

// For a foreign file this must run after all rows are mapped, since instrumentOrder_ lists the
// instruments the cells turned out to use. Our own export keeps its numbers, so there each slot is
// looked up under its index, number - 1.
void Importer::buildInstruments(SongImage& song) {
    const int count = own_ ? InstrumentCount : static_cast<int>(instrumentOrder_.size());
    for (int number = 1; number <= count; ++number) {
        const int index = own_ ? number - 1 : instrumentOrder_[static_cast<size_t>(number) - 1];
        Instrument& fields = song.instruments[number - 1];
        const auto found = doc_.instruments.find(index);
        if (found == doc_.instruments.end()) {
            // A slot missing from our own export stays blank; in a foreign file a cell uses it, so
            // it gets the same fields as a defined plain one and can be heard.
            if (!own_) {
                TextPlace where;
                where.detail = "instrument " + std::to_string(number);
                report_.add("changed",
                            "instruments used but not defined (full volume)|undef. instr", where);
                fields = Instrument{0, 1, 1, FullVolume, 0, 0, 0, 0, 0};
            }
            continue;
        }
        const InstrumentText& instrument = found->second;
        // A plain instrument of the form: constant volume 15, held, duty 0
        // unless its sequences say otherwise.
        fields = own_ ? Instrument{} : Instrument{0, 1, 1, FullVolume, 0, 0, 0, 0, 0};
        if (!instrument.plain) {
            report_.add("dropped",
                        "instruments of expansion chips (played as plain ones)|chip instr.");
            // The fields of a plain instrument are already set; no macro numbers were read for a
            // chip's instrument, so it stays without sequences.
            continue;
        }
        // Our kinds 0 to 3 take the form's types 0, 1, 2 and 4. Type 3, hi-pitch, has no
        // counterpart and is reported below.
        for (int kind = 0; kind < SequenceKindCount; ++kind) {
            song.sequences[number - 1][kind] =
                sequenceOf(MacroOfSequence[kind], instrument.macros[MacroOfSequence[kind]], number);
        }
        if (instrument.macros[MacroHiPitch] >= 0) {
            report_.add("dropped", "hi-pitch sequences|hi-pitch");
        }
    }
}

// The carrier lines of our own export: instrument fields, the sequences and
// cells the text could not say. A carried cell is put back only where the
// text still holds what was written for it.
void Importer::applyCarrier(SongImage& song) {
    // Needs the patterns and instruments already read from the text, because these lines blank or
    // replace what is there. Lines are applied in file order, and one that does not parse is
    // passed over, leaving the text's own reading in place.
    for (const std::string& line : doc_.comments) {
        const std::vector<std::string> words = tokens(line);
        if (words.size() < 2 || words[0] != CarrierWord) {
            continue;
        }
        const std::string& kind = words[1];
        if (kind == "i" && words.size() == 5) {
            int number = 0, mask = 0;
            // Ten hex digits hold the fields in the order of InstrumentFieldTable, two digits for
            // a field whose maximum is above 15 and one for the others. A change to that table
            // changes this format.
            if (!parseInt(words[2], number) || number < 1 || number > InstrumentCount ||
                words[3].size() != 10 || !parseHex(words[4], mask)) {
                continue;
            }
            Instrument& fields = song.instruments[number - 1];
            size_t at = 0;
            for (const InstrumentField& field : InstrumentFieldTable) {
                const size_t width = field.maximum > 15 ? 2 : 1;
                int value = 0;
                parseHex(words[3].substr(at, width), value);
                // The AND keeps the value within the field's bits, whatever the digits say.
                fields.*field.member = static_cast<uint8_t>(value & field.maximum);
                at += width;
            }
            // A clear bit means the instrument has no sequence of that kind, whatever MACRO the
            // text had to name for it: mask 5 keeps kinds 0 and 2 and empties 1 and 3. An "s" line
            // for the same kind has to come after this one to last.
            for (int k = 0; k < SequenceKindCount; ++k) {
                if ((mask >> k & 1) == 0) {
                    song.sequences[number - 1][k] = Sequence{};
                }
            }
        } else if (kind == "s" && words.size() >= 8) {
            int number = 0, k = 0, length = 0, loop = 0, release = 0, mode = 0;
            if (!parseInt(words[2], number) || !parseInt(words[3], k) ||
                !parseInt(words[4], length) || !parseInt(words[5], loop) ||
                !parseInt(words[6], release) || !parseInt(words[7], mode) || number < 1 ||
                number > InstrumentCount || k < 0 || k >= SequenceKindCount || length < 0 ||
                length > SequenceMaxSteps || words.size() != 8 + static_cast<size_t>(length)) {
                continue;
            }
            Sequence sequence = {};
            sequence.length = static_cast<uint8_t>(length);
            // These numbers are in our own terms already: no shift of the release point and no
            // sign change of pitch steps, unlike in sequenceOf.
            sequence.loop = static_cast<uint8_t>(loop);
            sequence.release = static_cast<uint8_t>(release);
            sequence.mode = static_cast<uint8_t>(mode);
            for (int i = 0; i < length; ++i) {
                int v = 0;
                parseInt(words[8 + static_cast<size_t>(i)], v);
                sequence.steps[i] = static_cast<int8_t>(v);
            }
            song.sequences[number - 1][k] = sequence;
        } else if (kind == "c" && words.size() == 7) {
            int pattern = 0, row = 0, channel = 0, expected = 0, real = 0;
            if (!parseHex(words[2], pattern) || !parseHex(words[3], row) ||
                !parseInt(words[4], channel) || words[5].size() != 8 || words[6].size() != 8 ||
                pattern >= PatternCount || row >= PatternRowCount || channel >= ChannelCount) {
                continue;
            }
            // The first key is the cell as the text reads back, the second the cell as the song
            // really had it.
            const uint32_t expectedKey = static_cast<uint32_t>(std::stoul(words[5], nullptr, 16));
            const uint32_t realKey = static_cast<uint32_t>(std::stoul(words[6], nullptr, 16));
            (void)expected;
            (void)real;
            Cell& cell = song.patterns[static_cast<size_t>(pattern)].cells[row][channel];
            // A difference shows that the row was changed in the text after the export; the edit
            // wins and the carried cell is left out.
            if (cellKey(cell) != expectedKey) {
                TextPlace where;
                where.frame = -1;
                where.row = row;
                where.channel = channel;
                report_.add("changed",
                            "carried cells whose text was edited since (the text kept; pattern " +
                                words[2] + ")|edited cells",
                            where);
                continue;
            }
            cell = cellOfKey(realKey);
        } else if (kind == "t" && words.size() == 4) {
            std::string value;
            // Two hex digits make one byte, so "4F4B" gives "OK". This form can hold bytes that a
            // quoted text line could not.
            for (size_t i = 0; i + 1 < words[3].size(); i += 2) {
                int byte = 0;
                parseHex(words[3].substr(i, 2), byte);
                value += static_cast<char>(byte);
            }
            (words[2] == "title"    ? song.title
             : words[2] == "author" ? song.author
                                    : song.copyright) = value;
        }
    }
}

// Checks the shape of the track before any row is mapped, then builds the song. On failure `song`
// may be partly filled and must not be used; a caller should look at the returned value first.
bool Importer::run(SongImage& song, std::string& error) {
    const TrackText& track = doc_.track;
    const int frames = static_cast<int>(track.order.size());
    if (frames == 0) {
        error = "the track has no ORDER lines";
        return false;
    }
    for (int f = 0; f < frames; ++f) {
        if (track.order[static_cast<size_t>(f)].empty()) {
            error = "frame " + std::to_string(f) + " has no ORDER line";
            return false;
        }
    }
    place_.track = 1;
    // Rounded up, as a frame longer than 64 rows needs several patterns: 64 rows make one piece,
    // 100 rows make two.
    const int piecesPerFrame = (track.rows + PatternRowCount - 1) / PatternRowCount;
    entryCount_ = frames * piecesPerFrame;
    for (int f = 0; f < frames; ++f) {
        firstEntryOfFrame_.push_back(f * piecesPerFrame);
    }
    // Tested before the rows are read, so that every entry number a B is given fits the order
    // list.
    if (entryCount_ > MaxSongLength) {
        error = "the track needs " + std::to_string(entryCount_) + " order entries (" +
                std::to_string(frames) + " frames of " + std::to_string(track.rows) +
                " rows), at most " + std::to_string(MaxSongLength);
        return false;
    }
    // These must be set before scaledSpeed is called below, which reads the running tempo.
    speed_ = track.speed;
    tempo_ = track.tempo;
    if (!own_ && (doc_.machine != 0 || doc_.framerate != 0)) {
        report_.add("changed",
                    doc_.machine != 0
                        ? "timing: a PAL song played at the NTSC frame rate (rows keep "
                          "their length; frame effects and sequences run 6/5 as fast)|PAL timing"
                        : "timing: a song at its own frame rate played at 60 Hz|frame rate");
    }
    const uint8_t firstSpeed = scaledSpeed(track.speed);
    if (!own_ && (track.tempo != NeutralTempo)) {
        report_.add("changed", "timing: tempo " + std::to_string(track.tempo) + " speed " +
                                   std::to_string(track.speed) + " played at speed " +
                                   std::to_string(firstSpeed) + "|tempo");
    }
    // Our own export needs no cutting or sharing of patterns, since carrierFits accepted it with
    // 64 rows and our pattern numbers.
    if (own_) {
        return runOwn(song);
    }
    // Keyed by the packed cells of a whole piece, so pieces that come out equal share one pattern
    // even if the form gave them different numbers.
    std::map<std::vector<uint8_t>, int> patternOfPiece;
    std::vector<int> entryPattern;
    bool expansionNotes = false, dpcmNotes = false;
    for (int f = 0; f < frames; ++f) {
        for (int k = 0; k < piecesPerFrame; ++k) {
            const int entry = f * piecesPerFrame + k;
            // With 100 rows the pieces have 64 and 36 rows; the rest of the last pattern stays
            // blank behind the D00 that finishRow puts there.
            const int pieceRows = std::min(PatternRowCount, track.rows - k * PatternRowCount);
            Pattern pattern = {};
            for (int r = 0; r < pieceRows; ++r) {
                const int sourceRow = k * PatternRowCount + r;
                place_.frame = f;
                place_.row = sourceRow;
                // Fresh for each row, and handed to all its channels before finishRow uses it.
                RowJump jump;
                MappedCell mapped[ChannelCount];
                for (int c = 0; c < ChannelCount; ++c) {
                    place_.channel = c;
                    if (const CellText* text = cellText(f, sourceRow, c)) {
                        mapped[c] = mapCell(*text, c, jump);
                    }
                }
                const std::vector<int>& order = track.order[static_cast<size_t>(f)];
                // These channels have no place in our song, but B, D and F in them still steer it,
                // so the DPCM column is searched for those three.
                for (int c = DpcmChannel; c < static_cast<int>(order.size()); ++c) {
                    const CellText* text = cellText(f, sourceRow, c);
                    if (text == nullptr) {
                        continue;
                    }
                    place_.channel = c;
                    const bool sound = !isEmptyField(text->note) || !isEmptyField(text->volume);
                    if (c == DpcmChannel) {
                        dpcmNotes = dpcmNotes || sound;
                        for (const std::string& effect : text->effects) {
                            const char letter = effect.empty()
                                                    ? '.'
                                                    : static_cast<char>(std::toupper(
                                                          static_cast<unsigned char>(effect[0])));
                            if (letter != 'B' && letter != 'D' && letter != 'F') {
                                if (!isEmptyField(effect)) {
                                    report_.add(
                                        "dropped",
                                        "DPCM channel effects other than B, D, F|DPCM effects",
                                        place_);
                                }
                                continue;
                            }
                            MappedCell scratch;
                            // With this flag set, mapEffect records the jump's target but no
                            // channel, so finishRow picks a free field among our four.
                            scratch.jumpHere = true;  // never takes a place of its own
                            uint8_t digit = 0, param = 0;
                            if (mapEffect(effect, c, digit, param, jump, scratch)) {
                                // An F effect of the DPCM channel joins the surplus ones and is
                                // placed in any free field of the row.
                                jump.songEffects.push_back({digit, param});
                            }
                        }
                    } else {
                        bool any = sound;
                        for (const std::string& effect : text->effects) {
                            any = any || !isEmptyField(effect);
                        }
                        // Reported once for the whole track, with the first place where a chip
                        // channel holds anything.
                        if (any && !expansionNotes) {
                            report_.add("dropped", "expansion chip channels|chip channels", place_);
                            expansionNotes = true;
                        }
                    }
                }
                place_.channel = -1;
                Cell row[ChannelCount];
                for (int c = 0; c < ChannelCount; ++c) {
                    row[c] = mapped[c].cell;
                }
                // The song image has no field for a starting speed, so one other than 6 has to
                // stand as an effect in the very first row. If that row already sets the speed,
                // its own effect is the one that counts.
                if (entry == 0 && r == 0 && firstSpeed != 6) {
                    bool hasSpeed = false;
                    for (const Cell& cell : row) {
                        hasSpeed = hasSpeed || cell.effect == 0xF;
                    }
                    for (const auto& effect : jump.songEffects) {
                        hasSpeed = hasSpeed || effect.first == 0xF;
                    }
                    if (!hasSpeed) {
                        // Put in front of the others so that it gets a field first if the row is
                        // nearly full.
                        jump.songEffects.insert(jump.songEffects.begin(), {0xF, firstSpeed});
                    }
                }
                // Called once per row after all channels are read, because a jump or a moved speed
                // needs to know which fields are still free.
                finishRow(row, mapped, jump, f, entry, pieceRows, r);
                for (int c = 0; c < ChannelCount; ++c) {
                    pattern.cells[r][c] = row[c];
                }
            }
            // Four bytes for each cell, 64 x 4 x 4 = 1024 in all, so two keys are equal exactly
            // when all cells pack alike.
            std::vector<uint8_t> key(PatternRowCount * ChannelCount * 4);
            size_t at = 0;
            for (const auto& rowCells : pattern.cells) {
                for (const Cell& cell : rowCells) {
                    const uint32_t k32 = cellKey(cell);
                    for (int b = 3; b >= 0; --b) {
                        key[at++] = static_cast<uint8_t>(k32 >> (8 * b));
                    }
                }
            }
            auto found = patternOfPiece.find(key);
            if (found == patternOfPiece.end()) {
                // Numbers follow the first appearance in the order. Counting goes on past
                // PatternCount without storing, so that the error below can say how many patterns
                // the track would need.
                const int number = static_cast<int>(patternOfPiece.size());
                found = patternOfPiece.emplace(std::move(key), number).first;
                if (number < PatternCount) {
                    song.patterns[static_cast<size_t>(number)] = pattern;
                }
            }
            entryPattern.push_back(found->second);
        }
    }
    if (dpcmNotes) {
        report_.add("dropped", "DPCM channel notes|DPCM notes");
    }
    {
        const int patterns = static_cast<int>(patternOfPiece.size());
        if (patterns > PatternCount) {
            error = "the track needs " + std::to_string(patterns) +
                    " different patterns of 64 rows, at most " + std::to_string(PatternCount);
            return false;
        }
        song.songLength = entryCount_;
        for (int e = 0; e < entryCount_; ++e) {
            song.orderList[e] = static_cast<uint8_t>(entryPattern[static_cast<size_t>(e)]);
        }
    }
    // mapInstrument stopped writing numbers once they ran past InstrumentCount, so the song would
    // be incomplete; the whole import is refused here.
    if (instrumentOrder_.size() > static_cast<size_t>(InstrumentCount)) {
        error = "the track uses " + std::to_string(instrumentOrder_.size()) +
                " instruments, at most " + std::to_string(InstrumentCount);
        return false;
    }
    buildInstruments(song);
    int unused = 0;
    // An instrument is unused when no cell ever asked mapInstrument for it.
    for (const auto& [index, instrument] : doc_.instruments) {
        unused += instrumentOf_.count(index) == 0 ? 1 : 0;
    }
    if (unused > 0) {
        report_.add("dropped", "instruments the track never uses|unused instr", {}, unused);
    }
    return true;
}

// Our own export: the form's pattern numbers are ours, the order is channel
// 0's, and each pattern's cells are read as they stand; then the carrier.
bool Importer::runOwn(SongImage& song) {
    const TrackText& track = doc_.track;
    const int frames = static_cast<int>(track.order.size());
    for (const auto& [number, rows] : track.patterns) {
        // A pattern can be defined without being in the order, and carrierFits checks the order
        // alone, so numbers beyond ours are passed over here.
        if (number >= PatternCount) {
            continue;
        }
        Pattern& pattern = song.patterns[static_cast<size_t>(number)];
        pattern = Pattern{};
        for (int r = 0; r < PatternRowCount && r < static_cast<int>(rows.size()); ++r) {
            const RowText& cells = rows[static_cast<size_t>(r)];
            place_.row = r;
            for (int c = 0; c < ChannelCount && c < static_cast<int>(cells.size()); ++c) {
                place_.channel = c;
                RowJump jump;
                // Jumps went straight into the cell for our own file, so finishRow has no part in
                // this, and the RowJump is thrown away.
                pattern.cells[r][c] = mapCell(cells[static_cast<size_t>(c)], c, jump).cell;
            }
        }
    }
    song.songLength = frames;
    for (int f = 0; f < frames; ++f) {
        // Column 0 stands for all, as carrierFits made sure that every channel of a frame names
        // the same pattern.
        song.orderList[f] = static_cast<uint8_t>(track.order[static_cast<size_t>(f)][0]);
    }
    // The carrier comes last: it replaces sequences built here and compares its keys with the
    // cells read above.
    buildInstruments(song);
    applyCarrier(song);
    return true;
}

// Texts of at most 255 bytes, cut at a character boundary, without control
// characters (a song's texts hold none).
std::string songText(const std::string& given, const char* which, TextReport& report) {
    std::string text = given;
    // A control character becomes one space, so the length in bytes stays the same and can be
    // checked afterwards.
    for (char& c : text) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
            c = ' ';
            report.add("changed", "control characters in texts written as spaces|text spaces");
        }
    }
    if (text.size() <= SongTextMaxBytes) {
        return text;
    }
    size_t cut = SongTextMaxBytes;
    // text[cut] is the first byte to go. If it continues a character, the cut moves back to that
    // character's lead: a two-byte character in bytes 254 and 255 is dropped whole and 254 bytes
    // remain.
    while (cut > 0 && (static_cast<unsigned char>(text[cut]) >> 6) == 2) {
        --cut;
    }
    report.add("changed", std::string(which) + " cut to 255 bytes|long texts");
    return text.substr(0, cut);
}

// Our own export, and still as we wrote it: one pattern number for every
// channel of a frame, 64 rows, patterns within ours.
bool carrierFits(const DocumentText& doc) {
    // The version line has to be present with exactly our version; another version is read like
    // any other tracker's file.
    bool marked = false;
    for (const std::string& line : doc.comments) {
        const std::vector<std::string> words = tokens(line);
        marked = marked || (words.size() >= 2 && words[0] == CarrierWord &&
                            words[1] == std::to_string(CarrierVersion));
    }
    if (!marked || doc.track.rows != PatternRowCount ||
        doc.track.order.size() > static_cast<size_t>(MaxSongLength)) {
        return false;
    }
    // Another tracker may have given the channels patterns of their own; then our numbering no
    // longer holds and the carried cells could land in the wrong place.
    for (const std::vector<int>& frame : doc.track.order) {
        for (size_t c = 0; c < frame.size(); ++c) {
            if (frame[c] != frame[0] || frame[c] >= PatternCount) {
                return false;
            }
        }
    }
    return true;
}

// Looser than carrierFits on purpose: the two answers together let importSongText tell a file that
// was once ours from one that never was.
bool hasCarrier(const DocumentText& doc) {
    for (const std::string& line : doc.comments) {
        if (line.rfind(std::string(CarrierWord) + " ", 0) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace

// Reads the text into `song` without touching the global Song. `song` keeps its old content when
// the header, the parse or the track number fails, as it is reset after those checks. `report` is
// added to and not cleared here.
bool importSongText(const std::string& fileText, const TextImportOptions& options, SongImage& song,
                    TextReport& report, std::string& error) {
    std::string text = fileText;
    if (text.size() >= 3 && text.compare(0, 3, "\xEF\xBB\xBF") == 0) {
        text.erase(0, 3);
    }
    if (!looksLikeSongText(text.data(), std::min<size_t>(text.size(), 256))) {
        error =
            "not a text export: its first line is not \"" + std::string(TextExportHeader) + "\"";
        return false;
    }
    // Done for the whole text at once before it is parsed, so titles and comments reach the song
    // as UTF-8. One malformed sequence anywhere makes all of it Latin-1.
    if (!isUtf8(text)) {
        text = latin1ToUtf8(text);
        report.add("changed", "text that is not UTF-8 read as Latin-1|Latin-1 text");
    }
    DocumentText doc;
    if (!parseDocument(text, options.track, doc, error)) {
        return false;
    }
    if (doc.trackCount == 0) {
        error = "the file has no TRACK";
        return false;
    }
    // Can be checked only now, because parseDocument counts the tracks as it goes; a track number
    // that does not exist leaves doc.track at its defaults.
    if (options.track < 1 || options.track > doc.trackCount) {
        error = "there is no track " + std::to_string(options.track) + ": the file has " +
                std::to_string(doc.trackCount);
        return false;
    }
    const bool carried = hasCarrier(doc);
    // Our export writes a single track, so the carrier cannot speak for any track but the first.
    const bool own = carried && carrierFits(doc) && options.track == 1;
    // Without useCarrier the caller wants the bare reading, and the note about the carrier would
    // be out of place.
    if (carried && !own && options.useCarrier) {
        report.add(
            "changed",
            "our carried lines no longer fit the track; read as another tracker's file|carrier");
    }
    if (doc.trackCount > 1) {
        report.add("dropped", "other tracks of the file (one track is one song)|other tracks", {},
                   doc.trackCount - 1);
    }
    if (doc.expansion != 0) {
        report.add("dropped",
                   "expansion chips (EXPANSION " + std::to_string(doc.expansion) + ")|chips");
    }
    if (doc.dpcmSamples > 0) {
        report.add("dropped", "DPCM samples|DPCM samples", {}, doc.dpcmSamples);
    }
    if (doc.expansionMacros > 0) {
        report.add("dropped", "sequences of expansion chip instruments|chip seq.", {},
                   doc.expansionMacros);
    }
    for (const auto& [command, count] : doc.unknownCommands) {
        report.add("dropped", "lines of unknown kind " + command + "|odd lines", {}, count);
    }
    // Carrier lines are not counted as lost comments, and neither are empty ones, which hold
    // nothing to lose.
    int foreignComments = 0;
    for (const std::string& line : doc.comments) {
        const bool ours = line.rfind(std::string(CarrierWord) + " ", 0) == 0;
        foreignComments += !ours && !line.empty() ? 1 : 0;
    }
    if (foreignComments > 0) {
        report.add("dropped", "comment lines|comments", {}, foreignComments);
    }
    song = SongImage{};
    song.title = songText(doc.title, "title", report);
    song.author = songText(doc.author, "author", report);
    song.copyright = songText(doc.copyright, "copyright", report);
    DocumentText& reading = doc;
    if (!options.useCarrier && own) {
        // The exporter's own check: the text as it reads without the carrier.
        std::vector<std::string> kept;
        // The version line has two words and stays; the lines that carry data have more and go.
        // `own` was settled before this, so the patterns are still read as ours.
        for (const std::string& line : reading.comments) {
            const std::vector<std::string> words = tokens(line);
            if (words.size() == 2 && words[0] == CarrierWord) {
                kept.push_back(line);
            }
        }
        reading.comments = kept;
    }
    Importer importer(reading, own, report);
    return importer.run(song, error);
}

// The Song is replaced in one step after the whole import has succeeded; on a failure it stays as
// it was and `reason` says why.
bool loadSongText(const char* path, int track, TextReport& report, std::string& reason) {
    std::vector<uint8_t> bytes;
    std::string why;
    if (!readWholeFile(path, TextFileMaxBytes, bytes, why)) {
        reason = why;
        return false;
    }
    const std::string text(bytes.begin(), bytes.end());
    SongImage song;
    // Cleared after the file was read, so a file that cannot be opened leaves the previous report
    // in place.
    report = TextReport{};
    TextImportOptions options;
    options.track = track;
    if (!importSongText(text, options, song, report, reason)) {
        return false;
    }
    putSongImage(song);
    return true;
}

bool isSongTextFile(const char* path) {
    // With O_NONBLOCK, opening a named pipe returns at once instead of waiting for a writer, so
    // checking a file that turns out to be one does not hang the program.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    char head[128];
    const ssize_t got = ::read(fd, head, sizeof head);
    ::close(fd);
    // A read error gives -1 and an empty file 0; both count as "no", and the test comes before the
    // cast to an unsigned size.
    return got > 0 && looksLikeSongText(head, static_cast<size_t>(got));
}

}  // namespace vorbix
