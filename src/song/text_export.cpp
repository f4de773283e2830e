/*
 * Turns the Song into text in two passes. `Writer` first builds the whole text from gSong, reports
 * what the form has no words for, and leaves a marker where the carrier lines belong.
 * `carrierLines` then imports that text again, compares the result with the Song and writes the
 * differences as comments, which take the marker's place. Both passes cover the instruments up to
 * the last used one.
 */
#include "song/text_export.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "song/text_import.h"

namespace vorbix {

namespace {

constexpr const char* NoteNames[12] = {"C-", "C#", "D-", "D#", "E-", "F-",
                                       "F#", "G-", "G#", "A-", "A#", "B-"};
// Frames of the length counter by ActTimL, at two counts a frame.
constexpr uint8_t LengthTable[32] = {10, 254, 20,  2,  40, 4,  80, 6,  160, 8,  60,
                                     10, 14,  12,  26, 14, 12, 16, 24, 18,  48, 20,
                                     96, 22,  192, 24, 72, 26, 16, 28, 32,  30};

std::string hex2(int value) {
    char text[8];
    std::snprintf(text, sizeof text, "%02X", value & 0xFF);
    return text;
}

// The sweep effect of an instrument's sweep fields: H (the pitch rises,
// negate set) or I, period then shift; "..." without one.
std::string sweepText(const Instrument& fields) {
    // Either field at 0 means no sweep. `write` compares with this exact "..." to decide whether
    // the pulse channels need a second effect column. With hi2Lo set, period 3 and shift 2 give
    // "H32".
    if (fields.freqVar == 0 || fields.freqRng == 0) {
        return "...";
    }
    char text[8];
    std::snprintf(text, sizeof text, "%c%X%X", fields.hi2Lo != 0 ? 'H' : 'I', fields.freqCsp & 7,
                  fields.freqRng & 7);
    return text;
}

// A quote inside the text is doubled so that it does not end the string: a"b becomes "a""b".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    }
    return out + "\"";
}

// A text the form's strings can hold: no line ends or other control bytes.
bool sayable(const std::string& text) {
    // Without the cast, bytes from 0x80 up would be negative where char is signed, and accented
    // letters would count as control bytes.
    return std::none_of(text.begin(), text.end(),
                        [](char c) { return static_cast<unsigned char>(c) < 0x20; });
}

std::string sayableText(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20) {
            c = ' ';
        }
    }
    return out;
}

bool hasSequences(int instrument) {
    for (const Sequence& sequence : gSong.sequences[instrument - 1]) {
        if (sequence.length > 0) {
            return true;
        }
    }
    return false;
}

// Used means that the fields differ from those of an empty instrument or that a sequence has
// steps; whether a cell plays it is not looked at. `instrument` counts from 1.
bool instrumentIsUsed(int instrument) {
    static constexpr Instrument Empty = {};
    return std::memcmp(&gSong.instruments[instrument - 1], &Empty, sizeof Empty) != 0 ||
           hasSequences(instrument);
}

bool patternHasCells(int pattern) {
    for (int r = 0; r < PatternRowCount; ++r) {
        for (int c = 0; c < ChannelCount; ++c) {
            if (cellKey(cellAt(pattern, r, c)) != 0) {
                return true;
            }
        }
    }
    return false;
}

class Writer {
public:
    explicit Writer(TextReport& notSaid) : notSaid_(notSaid) {}
    std::string write();

private:
    TextReport& notSaid_;
    // Where the writing stands now. `write` sets it before each instrument and each cell, so that
    // `cannotSay` reports the right place.
    TextPlace place_;

    void cannotSay(const std::string& kind) { notSaid_.add("not said", kind, place_); }
    // `lowered`: the channel's volume may still be below full there (the
    // form's volume stays on a channel; ours ends at the next note).
    std::string cellText(const Cell& cell, int channel, bool& lowered);
    std::string effectText(const Cell& cell);
    std::string macroLine(int type, int index, const Sequence& sequence);
    Sequence fieldVolume(const Instrument& fields);
};

std::string Writer::effectText(const Cell& cell) {
    const int param = cell.paramHigh << 4 | cell.paramLow;
    const int x = cell.paramHigh, y = cell.paramLow;
    if (cell.effect == 0) {
        if (param != 0) {
            cannotSay("parameters kept without an effect");
        }
        return "...";
    }
    for (const EffectLetter& entry : EffectLetterTable) {
        if (entry.digit == cell.effect) {
            return entry.letter + hex2(param);
        }
    }
    switch (cell.effect) {
        case 0xC:
            return "...";  // in the volume column
        case 0xE:
            // The letter stands for the effect and its high digit together, so only the low digit
            // is left as parameter: EC3 gives the cut letter and "03".
            if (x == 0xC) {
                return NoteCutLetter + hex2(y);
            }
            if (x == 0xD) {
                return NoteDelayLetter + hex2(y);
            }
            if (x == 0x5) {
                return FinePitchLetter + hex2(FinePitchBase - y);
            }
            cannotSay("Ex effects without a letter there (E0x..E4x, E6x..EBx, EEx, EFx)");
            return "...";
        case 0xF:
            if (param == 0) {
                return HaltLetter + hex2(0);
            }
            // Below the split the parameter is a speed: F06 gives the speed letter and "06". The
            // limit has to agree with the SPLIT line that `write` puts in the text.
            if (param < DefaultSplit) {
                return SpeedLetter + hex2(param);
            }
            cannotSay("Fxx of 20 and more (a tempo there)");
            return "...";
        default:
            return "...";
    }
}

// Cells of a channel must be passed in row order within a pattern, because `lowered` carries the
// volume's state from one call to the next.
std::string Writer::cellText(const Cell& cell, int channel, bool& lowered) {
    std::string note = "...";
    if (cell.note == NoteCut) {
        note = "---";
    } else if (cell.note == NoteRelease) {
        note = "===";
    } else if (isPitchedNote(cell)) {
        const int pitch = pitchIndex(cell);
        if (channel == 3) {
            // Channel 3 has sixteen notes, named by one hex digit, so pitches wrap: 1 gives "0-#",
            // 16 gives "F-#" and 17 gives "0-#" again.
            note = std::string(1, "0123456789ABCDEF"[(pitch - 1) & 15]) + "-#";
        } else {
            int n = pitch + NoteIndexOffset;
            if (n > TextNoteIndexMax) {
                cannotSay("notes above B-7 (written an octave lower)");
                while (n > TextNoteIndexMax) {
                    n -= 12;
                }
            }
            // An index of 48 gives "C-4": 48 % 12 is 0 and 48 / 12 is 4.
            note = NoteNames[n % 12] + std::to_string(n / 12);
        }
    }
    const int instrument = instrumentNumber(cell);
    // The text counts instruments from 0, so our 1 is written "00", and our 0, no instrument, as
    // "..".
    const std::string instrumentText = instrument == 0 ? ".." : hex2(instrument - 1);
    std::string volume = ".";
    // After C08 the form's volume stays at 8, so the next note without a Cxx gets "F" and the ones
    // after it "." until the volume is lowered again. A note with its own Cxx has its value in
    // this column already.
    if (isPitchedNote(cell) && cell.effect != 0xC && lowered) {
        volume = "F";  // our note plays at full volume again
        lowered = false;
    }
    if (cell.effect == 0xC) {
        const int param = cell.paramHigh << 4 | cell.paramLow;
        if (param > 15) {
            cannotSay("Cxx above 0F (written as volume F)");
        }
        volume = std::string(1, "0123456789ABCDEF"[std::min(param, 15)]);
        lowered = param < 15;
    }
    return note + " " + instrumentText + " " + volume + " " + effectText(cell);
}

// The volume an instrument's fields give, frame by frame: its constant
// volume, or the hardware envelope's fall (one step every volume + 1
// quarter frames, over again when the note is held), cut to 0 where the
// length counter ends the note.
Sequence Writer::fieldVolume(const Instrument& fields) {
    Sequence sequence = {};
    sequence.loop = SequenceNoPoint;
    sequence.release = SequenceNoPoint;
    std::vector<int> steps;
    if (fields.envFix != 0) {
        steps.push_back(fields.volume);
    } else {
        cannotSay("hardware envelopes (written as a volume sequence)");
        const int period = fields.volume + 1;
        // With volume 3 the period is 4 and the level falls by one a frame, from 15 to 0. With
        // volume 0 it falls by four: 15, 11, 7, 3. A held note stops before the level would pass
        // below 0, so that the loop goes straight back to 15; a note that is not held ends on a 0,
        // which can be repeated for the rest of its length.
        for (int frame = 0;; ++frame) {
            const int fall = 4 * frame / period;
            if (fields.holdNote != 0) {
                if (fall >= 16) {
                    break;
                }
                steps.push_back(15 - fall);
            } else {
                steps.push_back(std::max(0, 15 - fall));
                if (fall >= 15) {
                    break;
                }
            }
        }
        if (fields.holdNote != 0) {
            sequence.loop = 0;
        }
    }
    if (fields.holdNote == 0) {
        cannotSay("note lengths of the length counter (written as a volume sequence)");
        // Halving turns counts into frames: actTimL 0 has 10 counts, so 5 frames.
        const size_t frames = std::max<size_t>(1, LengthTable[fields.actTimL & 31] / 2);
        if (sequence.loop == 0) {
            sequence.loop = SequenceNoPoint;
        }
        const std::vector<int> start = steps;
        steps.clear();
        // The levels are cut to the note's length, or the last one is repeated to fill it: a
        // constant 9 over 5 frames becomes 9 9 9 9 9 0.
        for (size_t i = 0; i < frames; ++i) {
            steps.push_back(i < start.size() ? start[i] : start.back());
        }
        steps.push_back(0);
    }
    sequence.length = static_cast<uint8_t>(std::min<size_t>(steps.size(), SequenceMaxSteps));
    for (size_t i = 0; i < sequence.length; ++i) {
        sequence.steps[i] = static_cast<int8_t>(steps[i]);
    }
    return sequence;
}

std::string Writer::macroLine(int type, int index, const Sequence& sequence) {
    const int loop =
        sequence.loop == SequenceNoPoint || sequence.loop >= sequence.length ? -1 : sequence.loop;
    int release = -1;
    if (sequence.release != SequenceNoPoint && sequence.release < sequence.length) {
        // The form's release point is one step before ours, so 4 is written as 3. A release at 0
        // would come out as -1, which means none there, and is therefore reported.
        release = sequence.release - 1;
        if (release < 0) {
            cannotSay("release points before a sequence's first step");
        }
    }
    const int setting = type == 1 ? sequence.mode : 0;
    char head[64];
    std::snprintf(head, sizeof head, "MACRO %3d %3d %3d %3d %3d :", type, index, loop, release,
                  setting);
    std::string line = head;
    for (int i = 0; i < sequence.length; ++i) {
        int v = sequence.steps[i];
        if (type == 1 && sequence.mode == ArpeggioFixed) {
            v += NoteIndexOffset;
            if (v > TextNoteIndexMax) {
                cannotSay("fixed arpeggio notes above B-7");
                v = TextNoteIndexMax;
            }
        } else if (type == 2) {
            if (v == -128) {
                cannotSay("pitch sequence steps of -128");
            }
            // Pitch steps have the opposite sign in the text: 5 is written as -5. Turning -128
            // round gives 128, which is more than a step can hold, so 127 is written.
            v = std::min(127, -v);
        }
        line += " " + std::to_string(v);
    }
    return line + "\n";
}

std::string Writer::write() {
    std::string out = std::string(TextExportHeader) + "\n\n# Song information\n";
    out += "TITLE           " + quoted(sayableText(gSong.title)) + "\n";
    out += "AUTHOR          " + quoted(sayableText(gSong.author)) + "\n";
    out += "COPYRIGHT       " + quoted(sayableText(gSong.copyright)) + "\n\n";
    out += "# Song comment\n";
    out += "COMMENT \"" + std::string(CarrierWord) + " " + std::to_string(CarrierVersion) +
           " (written by vorbix: these lines carry what the form cannot say)\"\n";
    // Keeps the place of the carrier lines, which can't be worked out before the text is complete.
    // `exportSongText` looks for these same characters.
    out += "@CARRIER@";
    out +=
        "\n# Global settings\nMACHINE         0\nFRAMERATE       0\nEXPANSION       0\n"
        "VIBRATO         1\nSPLIT           32\n\n";

    // The highest used number, not a count: with 1 and 4 in use, 2 and 3 are written too, so that
    // the text has no gaps in its instrument numbers.
    int instruments = 0;
    for (int n = 1; n <= InstrumentCount; ++n) {
        instruments = instrumentIsUsed(n) ? n : instruments;
    }
    // Each instrument's sequences under its own index; a volume or duty the
    // fields give where it has no sequence of that kind.
    out += "# Macros\n";
    int macroIndex[InstrumentCount][MacroKindCount];
    for (auto& row : macroIndex) {
        // -1 in an INST2A03 line means no sequence of that type. Type 3 has no counterpart among
        // our kinds and keeps it throughout.
        std::fill(std::begin(row), std::end(row), -1);
    }
    for (int type = 0; type < MacroKindCount; ++type) {
        for (int n = 1; n <= instruments; ++n) {
            const Instrument& fields = gSong.instruments[n - 1];
            place_ = {};
            place_.detail = "instrument " + std::to_string(n);
            const int kind = type == 0   ? SequenceVolume
                             : type == 1 ? SequenceArpeggio
                             : type == 2 ? SequencePitch
                             : type == 4 ? SequenceDuty
                                         : -1;
            if (kind < 0) {
                continue;
            }
            Sequence sequence = gSong.sequences[n - 1][kind];
            if (sequence.length == 0 && kind == SequenceVolume) {
                sequence = fieldVolume(fields);
            } else if (sequence.length == 0 && kind == SequenceDuty) {
                sequence = {};
                sequence.length = 1;
                sequence.loop = sequence.release = SequenceNoPoint;
                sequence.steps[0] = static_cast<int8_t>(fields.dutyCycle);
            }
            if (sequence.length == 0) {
                continue;
            }
            macroIndex[n - 1][type] = n - 1;
            out += macroLine(type, n - 1, sequence);
        }
    }
    out += "\n# DPCM samples\n\n# Instruments\n";
    for (int n = 1; n <= instruments; ++n) {
        const Instrument& fields = gSong.instruments[n - 1];
        place_ = {};
        place_.detail = "instrument " + std::to_string(n);
        if (fields.freqVar != 0) {
            cannotSay("hardware sweeps (written as Hxy/Ixy on the pulse notes that use them)");
        }
        char line[96];
        const int* m = macroIndex[n - 1];
        std::snprintf(line, sizeof line, "INST2A03 %3d %3d %3d %3d %3d %3d \"%02X\"\n", n - 1, m[0],
                      m[1], m[2], m[3], m[4], n);
        out += line;
    }
    // An instrument's sweep is an effect there: Hxy (up) or Ixy (down) on
    // each pulse note that plays it, in a second effect column.
    bool sweeps = false;
    for (int n = 1; n <= instruments; ++n) {
        sweeps = sweeps || sweepText(gSong.instruments[n - 1]) != "...";
    }
    out += "\n# Tracks\n\n";
    // The column counts must match the ROW lines: once one instrument sweeps, both pulse channels
    // have a second effect on every row, "..." where nothing sweeps.
    out += "TRACK  64 " + std::to_string(gSong.speed) + " " + std::to_string(NeutralTempo) +
           " \"\"\nCOLUMNS : " + (sweeps ? "2 2" : "1 1") + " 1 1 1\n\n";
    for (int e = 0; e < gSong.songLength; ++e) {
        // The form has a pattern number for each of its five channels; ours has one for all, so it
        // is repeated.
        const std::string p = hex2(gSong.orderList[e]);
        out += "ORDER " + hex2(e) + " : " + p + " " + p + " " + p + " " + p + " " + p + "\n";
    }
    out += "\n";
    // Where a channel ever plays below full volume, a pattern may start so.
    bool volumeUsed[ChannelCount] = {};
    // All patterns are searched before the first is written, since the order list may enter a
    // pattern from a later one that left the volume low.
    for (int k = 0; k < PatternCount; ++k) {
        for (int r = 0; r < PatternRowCount; ++r) {
            for (int c = 0; c < ChannelCount; ++c) {
                const Cell& cell = cellAt(k, r, c);
                volumeUsed[c] = volumeUsed[c] ||
                                (cell.effect == 0xC && (cell.paramHigh << 4 | cell.paramLow) < 15);
            }
        }
    }
    for (int k = 0; k < PatternCount; ++k) {
        if (!patternHasCells(k)) {
            continue;
        }
        out += "PATTERN " + hex2(k) + "\n";
        int playing[2] = {0, 0};  // the pulse channels' instruments, from the pattern's top
        bool lowered[ChannelCount];
        // On a channel marked so, the first note without a Cxx in each pattern gets "F", whatever
        // was played before it.
        std::copy(std::begin(volumeUsed), std::end(volumeUsed), std::begin(lowered));
        for (int r = 0; r < PatternRowCount; ++r) {
            out += "ROW " + hex2(r);
            for (int c = 0; c < ChannelCount; ++c) {
                place_ = {};
                place_.detail =
                    "pattern " + hex2(k) + ", row " + hex2(r) + ", channel " + std::to_string(c);
                const Cell& cell = cellAt(k, r, c);
                out += " : " + cellText(cell, c, lowered[c]);
                if (sweeps && c < 2) {
                    // A row without an instrument number goes on with the last one named in this
                    // pattern. Until one is named the value is 0 and a note gets no sweep.
                    playing[c] = instrumentNumber(cell) != 0 ? instrumentNumber(cell) : playing[c];
                    const bool swept = isPitchedNote(cell) && playing[c] != 0;
                    out += " " + (swept ? sweepText(gSong.instruments[playing[c] - 1])
                                        : std::string("..."));
                }
            }
            // The form's fifth channel has no counterpart in the Song and stays empty on every
            // row.
            out += " : ... .. . ...\n";
        }
        out += "\n";
    }
    out += "# End of export\n";
    return out;
}

// The digits follow each other in table order without separators, so reading them back takes the
// same table: two digits for a field whose maximum is above 15, one for the others.
std::string fieldsText(const Instrument& fields) {
    std::string out;
    for (const InstrumentField& field : InstrumentFieldTable) {
        char text[4];
        std::snprintf(text, sizeof text, field.maximum > 15 ? "%02X" : "%X", fields.*field.member);
        out += text;
    }
    return out;
}

std::string comment(const std::string& words) { return "COMMENT \"" + words + "\"\n"; }

// What our own import makes of the text, against the Song: every
// difference becomes a carrier line.
std::string carrierLines(const std::string& text) {
    SongImage read;
    TextReport ignored;
    std::string error;
    TextImportOptions options;
    options.useCarrier = false;
    // A text that can't be read back still gets exported, with the error as its only carrier line.
    if (!importSongText(text, options, read, ignored, error)) {
        return comment(std::string(CarrierWord) + " error " + sayableText(error));
    }
    const SongImage real = songImageOfSong();
    std::string out;
    const std::string word = CarrierWord;
    int instruments = 0;
    for (int n = 1; n <= InstrumentCount; ++n) {
        instruments = instrumentIsUsed(n) ? n : instruments;
    }
    for (int n = 1; n <= instruments; ++n) {
        int mask = 0;
        for (int k = 0; k < SequenceKindCount; ++k) {
            // Bit k is set when the Song has a sequence of kind k: kinds 0 and 2 give 5. This
            // tells the Song's own sequences from the volume and duty ones that `write` made out
            // of the fields.
            mask |= real.sequences[n - 1][k].length > 0 ? 1 << k : 0;
        }
        // Written without a comparison, because the INST2A03 lines hold only sequence indexes and
        // a name, not the fields.
        out += comment(word + " i " + std::to_string(n) + " " +
                       fieldsText(real.instruments[n - 1]) + " " + hex2(mask).substr(1));
        for (int k = 0; k < SequenceKindCount; ++k) {
            const Sequence& want = real.sequences[n - 1][k];
            // An empty sequence needs no line, since its bit in the mask is already clear.
            if (want.length == 0 || sameSequence(want, read.sequences[n - 1][k])) {
                continue;
            }
            std::string line = word + " s " + std::to_string(n) + " " + std::to_string(k) + " " +
                               std::to_string(want.length) + " " + std::to_string(want.loop) + " " +
                               std::to_string(want.release) + " " + std::to_string(want.mode);
            for (int i = 0; i < want.length; ++i) {
                line += " " + std::to_string(want.steps[i]);
            }
            out += comment(line);
        }
    }
    for (int k = 0; k < PatternCount; ++k) {
        for (int r = 0; r < PatternRowCount; ++r) {
            for (int c = 0; c < ChannelCount; ++c) {
                const uint32_t got = cellKey(read.patterns[static_cast<size_t>(k)].cells[r][c]);
                const uint32_t want = cellKey(real.patterns[static_cast<size_t>(k)].cells[r][c]);
                if (got == want) {
                    continue;
                }
                char line[64];
                std::snprintf(line, sizeof line, "%s c %02X %02X %d %08X %08X", CarrierWord, k, r,
                              c, got, want);
                out += comment(line);
            }
        }
    }
    const std::pair<const char*, const std::string*> texts[] = {
        {"title", &real.title}, {"author", &real.author}, {"copyright", &real.copyright}};
    for (const auto& [name, value] : texts) {
        // Only a text that `sayableText` had to change needs its bytes here: A, a line feed and B
        // give 410A42.
        if (sayable(*value)) {
            continue;
        }
        std::string bytes;
        for (char c : *value) {
            bytes += hex2(static_cast<unsigned char>(c));
        }
        out += comment(word + " t " + name + " " + bytes);
    }
    return out;
}

}  // namespace

std::string exportSongText(TextReport& notSaid) {
    Writer writer(notSaid);
    std::string text = writer.write();
    const size_t mark = text.find("@CARRIER@");
    // The import must see the text as it reads without carrier lines, so the marker, nine
    // characters long, is cut from a copy and replaced in the original.
    std::string withoutMark = text;
    withoutMark.erase(mark, 9);
    text.replace(mark, 9, carrierLines(withoutMark));
    return text;
}

}  // namespace vorbix
