// The NES trackers' text export, read and written: random songs go out and
// come back byte for byte; files written by hand from the form's help page
// come in with every construct mapped and what was lost reported; an
// exported tune reads line by line against the form's grammar; the load
// prompt and the Files panel take such files.
#include <gtest/gtest.h>

#include <map>
#include <random>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "commands/file_commands.h"
#include "core/process_state.h"
#include "edit/session.h"
#include "fixtures/song_test_support.h"
#include "platform/headless/headless.h"
#include "platform/scan_codes.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "song/song_codec.h"
#include "song/song_folder.h"
#include "song/song_io.h"
#include "song/text_export.h"
#include "song/text_import.h"

namespace vorbix {
namespace {

using testing::ScratchDir;

std::string fixture(const std::string& name) {
    const testing::Bytes bytes =
        testing::readBytes(std::string(VORBIX_TEST_FIXTURES) + "/text/" + name);
    return std::string(bytes.begin(), bytes.end());
}

void writeText(const std::string& path, const std::string& text) {
    testing::writeBytes(path, testing::Bytes(text.begin(), text.end()));
}

// ---- random songs ----------------------------------------------------------

struct RandomSong {
    std::mt19937 random;
    explicit RandomSong(unsigned seed) : random(seed) {}
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); }

    Sequence sequence(int kind) {
        Sequence s = {};
        s.length = static_cast<uint8_t>(pick(0, 3) == 0 ? SequenceMaxSteps : pick(1, 40));
        s.loop = pick(0, 2) == 0 ? SequenceNoPoint : static_cast<uint8_t>(pick(0, s.length - 1));
        s.release = pick(0, 2) == 0 ? SequenceNoPoint : static_cast<uint8_t>(pick(0, s.length - 1));
        s.mode = kind == SequenceArpeggio ? static_cast<uint8_t>(pick(0, 2)) : 0;
        for (int i = 0; i < s.length; ++i) {
            int v = 0;
            do {
                v = pick(-128, 127);
            } while (!sequenceStepFits(kind, s.mode, v));
            s.steps[i] = static_cast<int8_t>(v);
        }
        return s;
    }

    std::string text() {
        static const std::string Pieces[] = {
            "a", "Z", " ", "\"", "\"\"", "\xC3\xA9", "\xE2\x99\xAA", ":", "#", "|", "'", "vbx c"};
        std::string out;
        const int count = pick(0, 30);
        for (int i = 0; i < count; ++i) {
            const std::string& piece = Pieces[pick(0, 11)];
            if (out.size() + piece.size() <= SongTextMaxBytes) {
                out += piece;
            }
        }
        return out;
    }

    // Every effect digit with any parameter, notes of every pitch, cuts,
    // releases, instrument digits alone, and sequences of every kind.
    void fill() {
        for (Instrument& instrument : gSong.instruments) {
            if (pick(0, 3) == 0) {
                continue;
            }
            for (const auto& field : InstrumentFieldTable) {
                instrument.*field.member = static_cast<uint8_t>(pick(0, field.maximum));
            }
        }
        for (auto& kinds : gSong.sequences) {
            for (int k = 0; k < SequenceKindCount; ++k) {
                if (pick(0, 2) == 0) {
                    kinds[k] = sequence(k);
                }
            }
        }
        const int patterns = pick(1, PatternCount);
        for (int p = 0; p < patterns; ++p) {
            const int cells = pick(0, 120);
            for (int i = 0; i < cells; ++i) {
                Cell& cell = cellAt(p, pick(0, 63), pick(0, 3));
                const int kind = pick(0, 9);
                cell.note = kind == 0   ? NoteCut
                            : kind == 1 ? NoteRelease
                            : kind == 2 ? 0
                                        : static_cast<uint8_t>(pick(1, 12));
                cell.octave = isPitchedNote(cell) ? static_cast<uint8_t>(pick(0, 7)) : 0;
                const int instrument = pick(0, 31);
                cell.instrumentHigh = static_cast<uint8_t>(instrument >> 4);
                cell.instrumentLow = static_cast<uint8_t>(instrument & 15);
                cell.effect = static_cast<uint8_t>(pick(0, 15));
                cell.paramHigh = static_cast<uint8_t>(pick(0, 15));
                cell.paramLow = static_cast<uint8_t>(pick(0, 15));
            }
        }
        gSong.songLength = pick(1, MaxSongLength);
        for (int e = 0; e < gSong.songLength; ++e) {
            gSong.orderList[e] = static_cast<uint8_t>(pick(0, PatternCount - 1));
        }
        gSong.title = text();
        gSong.author = text();
        gSong.copyright = text();
    }
};

std::vector<uint8_t> textRoundTrip(const std::string& text, TextReport& report) {
    SongImage song;
    std::string error;
    EXPECT_TRUE(importSongText(text, {}, song, report, error)) << error;
    EXPECT_TRUE(resetProcessState());
    putSongImage(song);
    return encodeSong();
}

TEST(TextSongTest, RandomSongsComeBackByteForByte) {
    constexpr int Songs = 400;
    int same = 0;
    for (int seed = 0; seed < Songs; ++seed) {
        ASSERT_TRUE(resetProcessState());
        RandomSong(static_cast<unsigned>(seed)).fill();
        const std::vector<uint8_t> before = encodeSong();
        TextReport notSaid, read;
        const std::string text = exportSongText(notSaid);
        const std::vector<uint8_t> after = textRoundTrip(text, read);
        EXPECT_EQ(before, after) << "song " << seed << " changed on its way through the text";
        EXPECT_TRUE(read.empty()) << "song " << seed << ": our own export reads back without "
                                  << "a report, yet: " << read.lines().front();
        same += before == after ? 1 : 0;
    }
    std::printf("text round trip: %d of %d random songs byte for byte\n", same, Songs);
}

// ---- files written by hand from the form's documentation -------------------

// The cell at order entry `entry`, as "note effect param" in our digits.
std::string cellOf(const SongImage& song, int entry, int row, int channel) {
    const Cell& cell = song.patterns[song.orderList[entry]].cells[row][channel];
    char text[32];
    const int pitch = isPitchedNote(cell) ? pitchIndex(cell) : 0;
    std::snprintf(text, sizeof text, "%s i%d %X%X%X",
                  cell.note == NoteCut       ? "cut"
                  : cell.note == NoteRelease ? "rel"
                  : pitch == 0               ? "..."
                                             : std::to_string(pitch).c_str(),
                  instrumentNumber(cell), cell.effect, cell.paramHigh, cell.paramLow);
    return text;
}

struct Read {
    SongImage song;
    TextReport report;
    std::string error;
    bool ok;
};

Read readFixture(const std::string& name) {
    Read read;
    read.ok = importSongText(fixture(name), {}, read.song, read.report, read.error);
    return read;
}

TEST(TextSongTest, EveryEffectLetterNoteAndColumnOfTheFormComesToItsDigit) {
    const Read read = readFixture("constructs.txt");
    ASSERT_TRUE(read.ok) << read.error;
    struct Case {
        int row, channel;
        const char* cell;
        const char* what;
    };
    // clang-format off
    const Case cases[] = {
        {0, 0, "33 i1 8C7", "A-3 is 440 Hz: pitch 33; 0xy arpeggio is 8xy; instrument 05 first used: 1"},
        {0, 1, "36 i2 C08", "C-4 is pitch 36; the volume column is Cxx"},
        {0, 2, "16 i2 F08", "E-2; the DPCM column's F08 goes to the row's first free field"},
        {0, 3, "38 i2 000", "noise 5-#: the rate digit 5"},
        {1, 0, "... i0 104", "1xx"}, {1, 1, "... i0 203", "2xx"}, {1, 2, "... i0 310", "3xx"},
        {1, 3, "... i0 412", "4xy"},
        {2, 0, "... i0 734", "7xy"}, {2, 1, "... i0 A02", "Axy"}, {2, 2, "... i0 531", "Qxy"},
        {2, 3, "... i0 642", "Rxy"},
        {3, 0, "... i0 ED3", "Gxx note delay"}, {3, 1, "... i0 EC2", "Sxx note cut"},
        {3, 2, "... i0 E57", "P81: a period one step lower, E5 (8 - 1)"},
        {3, 3, "... i0 901", "Vxx"},
        {4, 0, "cut i0 A30", "--- is a cut; the sweep dropped, the second column kept"},
        {4, 1, "rel i0 000", "=== is a release; Ixy dropped"},
        {4, 2, "... i0 C05", "the old Exx volume"},
        {5, 0, "24 i2 902", "the effect column wins over the volume column"},
        {6, 0, "26 i2 C04", "the channel's volume 4 stays for its next note"},
        {7, 0, "... i0 100", "the first playable of two effect columns"},
        {8, 1, "... i0 F00", "Cxx halt is F00"},
        {16, 0, "... i0 D20", "the DPCM column's D20"},
    };
    // clang-format on
    for (const Case& c : cases) {
        EXPECT_EQ(cellOf(read.song, 0, c.row, c.channel), c.cell) << c.what;
    }
    EXPECT_EQ(read.song.title, "Constructs");
    EXPECT_EQ(read.song.author, "A \"quoted\" author");
    // Instrument 05 (first used) is 1; its hi-pitch is dropped, its duty
    // sequence 7 is not defined. Instrument 00 is 2, with every sequence.
    const Sequence* lead = read.song.sequences[1];
    EXPECT_EQ(lead[SequenceVolume].length, 8);
    EXPECT_EQ(lead[SequenceVolume].loop, 2);
    EXPECT_EQ(lead[SequenceVolume].release, 5) << "the form's release step 4 is the last before";
    EXPECT_EQ(lead[SequenceArpeggio].mode, ArpeggioFixed);
    EXPECT_EQ(lead[SequenceArpeggio].steps[0], 33) << "fixed note A-3: pitch 33";
    EXPECT_EQ(lead[SequencePitch].steps[0], -1) << "the form's +1 lowers the pitch; ours raises it";
    EXPECT_EQ(lead[SequenceDuty].loop, 1);
    EXPECT_EQ(read.song.sequences[0][SequenceDuty].length, 0);
    EXPECT_EQ(read.song.instruments[0].volume, 15) << "a plain instrument: constant volume 15";
    EXPECT_EQ(read.song.instruments[0].envFix, 1);
    EXPECT_EQ(read.song.instruments[0].holdNote, 1);
    const std::vector<std::string> expected = {
        "dropped: DPCM samples: 1",
        "dropped: comment lines: 1",
        "dropped: hardware sweeps (Hxy, Ixy): 2 (first at track 1, frame 00, row 04, channel 0)",
        "dropped: DPCM effects (W, X, Y, Z): 1 (first at track 1, frame 00, row 04, channel 3)",
        "dropped: volume column where the effect field was taken: 1 (first at track 1, frame 00, "
        "row 05, channel 0)",
        "dropped: effect letter M (no such effect here): 1 (first at track 1, frame 00, row 05, "
        "channel 3)",
        "changed: the channel's volume written again as Cxx on later notes: 1 (first at track 1, "
        "frame 00, row 06, channel 0)",
        "dropped: effects after the first playable one of a cell: 1 (first at track 1, frame 00, "
        "row 07, channel 0)",
        "dropped: DPCM channel notes: 1",
        "dropped: sequences named but not defined: 1 (first at instrument 1)",
        "dropped: hi-pitch sequences: 1",
        "dropped: instruments the track never uses: 1",
    };
    EXPECT_EQ(read.report.lines(), expected);
    for (const std::string& line : read.report.shortLines()) {
        EXPECT_LE(line.size(), 23u) << "too long for the message line: " << line;
    }
}

TEST(TextSongTest, LongFramesAreCutIntoPiecesAndTheirJumpsFollow) {
    const Read read = readFixture("long_track.txt");
    ASSERT_TRUE(read.ok) << read.error;
    // Four frames of 128 rows: eight entries; frames 0, 2 and 3 are the same,
    // so four patterns in all.
    ASSERT_EQ(read.song.songLength, 8);
    const std::vector<int> order(read.song.orderList, read.song.orderList + 8);
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 0, 1, 0, 1}));
    EXPECT_EQ(cellOf(read.song, 1, 0, 0), "26 i1 000") << "row 40 starts the second piece";
    EXPECT_EQ(cellOf(read.song, 2, 0x10, 0), "... i0 B05")
        << "D50 in frame 1 aims at frame 2's second piece (entry 5): a jump there";
    EXPECT_EQ(cellOf(read.song, 2, 0x10, 1), "... i0 D10") << "...at its row 10, beside it";
    EXPECT_EQ(cellOf(read.song, 3, 0x10, 0), "... i0 B00") << "B00: frame 0 is entry 0";
    EXPECT_EQ(cellOf(read.song, 3, 0x20, 0), "... i0 D30")
        << "D30 at the end of frame 1 goes to the next entry as it is";
    EXPECT_EQ(read.report.lines(),
              std::vector<std::string>{
                  "changed: Dxx inside a track longer than 64 rows written as Bxx (+Dxx): 1 "
                  "(first at track 1, frame 01, row 10)"});
}

TEST(TextSongTest, ShortPalFramesWithLatin1TextsAndCrlfLines) {
    const Read read = readFixture("short_pal_latin1.txt");
    ASSERT_TRUE(read.ok) << read.error;
    EXPECT_EQ(read.song.title, "Caf\xC3\xA9 au lait") << "Latin-1 read as such, kept as UTF-8";
    EXPECT_EQ(read.song.author, "Ren\xC3\xA9");
    EXPECT_EQ(cellOf(read.song, 0, 0, 0), "43 i1 F07")
        << "speed 6 at tempo 125 is 7.2 frames a row: F07 at the start";
    EXPECT_EQ(cellOf(read.song, 0, 8, 0), "... i0 F08") << "F78 is tempo 120: 7.5 frames, F08";
    EXPECT_EQ(cellOf(read.song, 0, 0x1F, 0), "... i0 D00") << "32 rows: the frame ends there";
    EXPECT_EQ(read.song.songLength, 2);
    const std::vector<std::string> expected = {
        "changed: text that is not UTF-8 read as Latin-1: 1",
        "changed: timing: a PAL song played at the NTSC frame rate (rows keep their length; "
        "frame effects and sequences run 6/5 as fast): 1",
        "changed: timing: tempo 125 speed 6 played at speed 7: 1",
        "changed: tempo effects (Fxx from SPLIT on) played as speeds: 1 (first at track 1, frame "
        "00, row 08, channel 0)",
        "dropped: ends of short frames (D00) with no free effect field: 1 (first at track 1, "
        "frame 01, row 1F)",
    };
    EXPECT_EQ(read.report.lines(), expected);
}

// A track of `frames` frames, frame f playing pattern f % `patterns` with a
// note of instrument f % `instruments` on its first row.
std::string generatedTrack(int frames, int patterns, int instruments, int rows = 64) {
    std::ostringstream out;
    out << TextExportHeader << "\n";
    for (int i = 0; i < instruments; ++i) {
        out << "INST2A03 " << i << " -1 -1 -1 -1 -1 \"\"\n";
    }
    out << "TRACK " << rows << " 6 150 \"\"\nCOLUMNS : 1 1 1 1 1\n";
    char line[160];
    for (int f = 0; f < frames; ++f) {
        const int p = f % patterns;
        std::snprintf(line, sizeof line, "ORDER %02X : %02X %02X %02X %02X %02X\n", f, p, p, p, p,
                      p);
        out << line;
    }
    for (int p = 0; p < patterns; ++p) {
        std::snprintf(line, sizeof line,
                      "PATTERN %02X\nROW 00 : C-3 %02X . %03X : ... .. . ... : ... .. . ... : "
                      "... .. . ... : ... .. . ...\n",
                      p, p % instruments, 0x100 + p);
        out << line;
    }
    return out.str();
}

TEST(TextSongTest, SongsBeyondOurLimitsAreRefusedWithTheirCounts) {
    struct Case {
        std::string text;
        const char* error;
    };
    const Case cases[] = {
        {generatedTrack(40, 33, 1), "the track needs 33 different patterns of 64 rows, at most 32"},
        {generatedTrack(128, 4, 1),
         "the track needs 128 order entries (128 frames of 64 rows), "
         "at most 127"},
        {generatedTrack(64, 2, 1, 256),
         "the track needs 256 order entries (64 frames of 256 "
         "rows), at most 127"},
        {generatedTrack(32, 32, 32), "the track uses 32 instruments, at most 31"},
        {"# FamiTracker text export 0.4.2\nTRACK 64 6 150 \"\"\nROW 00 : ... .. . ...\n",
         "line 3: ROW before any PATTERN"},
        {"hello\n", "not a text export: its first line is not \"# FamiTracker text export 0.4.2\""},
    };
    for (const Case& c : cases) {
        SongImage song;
        TextReport report;
        std::string error;
        EXPECT_FALSE(importSongText(c.text, {}, song, report, error));
        EXPECT_EQ(error, c.error);
    }
    SongImage song;
    TextReport report;
    std::string error;
    EXPECT_TRUE(importSongText(generatedTrack(127, 32, 31), {}, song, report, error)) << error;
}

// ---- our own export against the form's grammar ------------------------------

// The form's grammar, line by line, as the help page gives it.
bool lineFitsGrammar(const std::string& line, std::string& kind) {
    static const std::string Int = "-?[0-9]+", Hex = "[0-9A-F]+", Str = "\"([^\"]|\"\")*\"";
    static const std::string Note = "([A-G][-#b][0-7]|[0-9A-F]-#|\\.\\.\\.|---|===)";
    static const std::string Channel =
        " (" + Note +
        ") ([0-3][0-9A-F]|\\.\\.) ([0-9A-F]|\\.)( ([0-9A-Z][0-9A-F]{2}|\\.\\.\\.)){1,4}";
    static const std::vector<std::pair<const char*, std::regex>> Grammar = {
        {"comment", std::regex("(# .*|#)")},
        {"blank", std::regex("")},
        {"text", std::regex("(TITLE|AUTHOR|COPYRIGHT) +" + Str)},
        {"COMMENT", std::regex("COMMENT " + Str)},
        {"setting", std::regex("(MACHINE|FRAMERATE|EXPANSION|VIBRATO|SPLIT) +" + Int)},
        {"MACRO", std::regex("MACRO +[0-4] +" + Int + " +" + Int + " +" + Int + " +" + Int +
                             " :( " + Int + ")+")},
        {"INST2A03", std::regex("INST2A03( +" + Int + "){6} +" + Str)},
        {"TRACK", std::regex("TRACK +" + Int + " +" + Int + " +" + Int + " +" + Str)},
        {"COLUMNS", std::regex("COLUMNS :( [1-4]){5}")},
        {"ORDER", std::regex("ORDER " + Hex + " :( " + Hex + "){5}")},
        {"PATTERN", std::regex("PATTERN " + Hex)},
        {"ROW", std::regex("ROW " + Hex + "( :" + Channel + "){5}")},
    };
    for (const auto& [name, pattern] : Grammar) {
        if (std::regex_match(line, pattern)) {
            kind = name;
            return true;
        }
    }
    return false;
}

TEST(TextSongTest, AnExportedTuneReadsLineByLineAsTheFormsGrammarHasIt) {
    ASSERT_TRUE(resetProcessState());
    ASSERT_TRUE(loadSong((std::string(VORBIX_TEST_FIXTURES) + "/demo.vbx").c_str()));
    // Every effect digit, a cut and a release, and a sequence of each kind.
    for (int digit = 0; digit < 16; ++digit) {
        cellAt(1, digit, 1) = Cell{5, 3, 0, 1, static_cast<uint8_t>(digit), 0xC, 3};
    }
    cellAt(1, 20, 0) = Cell{NoteCut, 0, 0, 0, 0, 0, 0};
    cellAt(1, 21, 0) = Cell{NoteRelease, 0, 0, 0, 0, 0, 0};
    for (int k = 0; k < SequenceKindCount; ++k) {
        Sequence& s = gSong.sequences[1][k];
        s = Sequence{3, 1, 2, 0, {1, 2, 3}};
    }
    gSong.title = "A \"demo\"";
    gSong.instruments[0].freqVar = 1;  // a sweep: a second effect column for the pulses
    gSong.instruments[0].freqRng = 3;
    TextReport notSaid;
    const std::string text = exportSongText(notSaid);
    std::istringstream lines(text);
    std::string line, kind;
    std::map<std::string, int> kinds;
    int number = 0;
    std::vector<int> columns;
    while (std::getline(lines, line)) {
        ++number;
        EXPECT_TRUE(lineFitsGrammar(line, kind)) << "line " << number << ": " << line;
        ++kinds[kind];
        std::istringstream words(line);
        std::string word;
        if (kind == "COLUMNS") {
            words >> word >> word;
            for (int count = 0; words >> count;) {
                columns.push_back(count);
            }
        }
        if (kind == "ROW") {
            // As many effects in each channel as COLUMNS says.
            std::vector<int> effects;
            while (words >> word) {
                if (word == ":") {
                    effects.push_back(-3);  // note, instrument and volume come first
                } else if (!effects.empty()) {
                    ++effects.back();
                }
            }
            EXPECT_EQ(effects, columns) << "line " << number << ": " << line;
        }
    }
    EXPECT_EQ(text.substr(0, text.find('\n')), TextExportHeader);
    EXPECT_EQ(kinds["TRACK"], 1);
    EXPECT_EQ(kinds["ORDER"], gSong.songLength);
    EXPECT_EQ(kinds["ROW"] % 64, 0);
    EXPECT_GE(kinds["MACRO"], 4);
    EXPECT_NE(text.find("COLUMNS : 2 2 1 1 1"), std::string::npos);
    EXPECT_NE(text.find(" I03"), std::string::npos) << "the sweep down, shift 3, on a note";
    const std::vector<std::string> said = notSaid.lines();
    EXPECT_FALSE(said.empty());
    for (const std::string& l : said) {
        EXPECT_EQ(l.rfind("not said: ", 0), 0u) << l;
    }
}

// The text plays as our song does in the other tracker: each case's cells
// and instrument, and the line the text must hold for them.
TEST(TextSongTest, WhatOurCellsAndInstrumentsMeanIsWrittenAsTheFormSaysIt) {
    struct Case {
        std::vector<Cell> rows;  // rows 0.. of channel 0
        Instrument instrument;
        const char* line;
        const char* what;
    };
    const Cell none = {};
    const Case cases[] = {
        {{Cell{10, 2, 0, 1, 0xC, 0, 5}, none, Cell{12, 2, 0, 1, 0, 0, 0}},
         {},
         "ROW 02 : C-4 00 F ...",
         "our Cxx ends at the next note; the form's volume stays: F on it"},
        {{Cell{9, 2, 0, 1, 0xE, 5, 0xA}}, {}, "ROW 00 : A-3 00 . P7E", "E5A: two steps up, P7E"},
        {{Cell{9, 2, 0, 1, 0xF, 0, 0}}, {}, "ROW 00 : A-3 00 . C00", "F00 stops: the form's halt"},
        {{Cell{9, 2, 0, 1, 0x8, 3, 7}}, {}, "ROW 00 : A-3 00 . 037", "8xy is 0xy"},
        {{Cell{9, 2, 0, 1, 0, 0, 0}},
         Instrument{2, 1, 1, 9, 1, 3, 1, 2, 0},
         "ROW 00 : A-3 00 . ... H32",
         "a sweep with negate: H, period 3, shift 2, in a second column"},
        {{},
         Instrument{1, 1, 1, 9, 0, 0, 0, 0, 0},
         "MACRO   0   0  -1  -1   0 : 9",
         "constant volume 9: a one-value volume macro"},
        {{}, Instrument{1, 1, 1, 9, 0, 0, 0, 0, 0}, "MACRO   4   0  -1  -1   0 : 1", "duty 1"},
        {{},
         Instrument{0, 1, 0, 3, 0, 0, 0, 0, 0},
         "MACRO   0   0   0  -1   0 : 15 14 13 12 11 10 9 8 7 6 5 4 3 2 1 0",
         "the looping envelope of period 3: one step a frame, over again"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(resetProcessState());
        for (size_t r = 0; r < c.rows.size(); ++r) {
            cellAt(0, static_cast<int>(r), 0) = c.rows[r];
        }
        gSong.instruments[0] = c.instrument;
        if (c.rows.empty()) {
            cellAt(0, 0, 0) = Cell{1, 1, 0, 1, 0, 0, 0};
        }
        TextReport notSaid;
        const std::string text = exportSongText(notSaid);
        EXPECT_NE(text.find(c.line), std::string::npos) << c.what << "\n" << text;
        TextReport read;
        const std::vector<uint8_t> before = encodeSong();
        EXPECT_EQ(textRoundTrip(text, read), before) << c.what;
    }
}

TEST(TextSongTest, ACellEditedInAnotherTrackerKeepsItsTextAndSaysSo) {
    ASSERT_TRUE(resetProcessState());
    cellAt(0, 0, 0) = Cell{10, 2, 0, 1, 0xF, 2, 0};  // F20: not said, carried
    cellAt(0, 1, 0) = Cell{10, 2, 0, 1, 0xF, 2, 1};
    TextReport notSaid;
    std::string text = exportSongText(notSaid);
    EXPECT_EQ(notSaid.lines(), std::vector<std::string>{"not said: Fxx of 20 and more (a tempo "
                                                        "there): 2 (first at pattern 00, row 00, "
                                                        "channel 0)"});
    const std::string row1 = "ROW 01 : A#3 00 . ...";
    const size_t at = text.find(row1);
    ASSERT_NE(at, std::string::npos) << text;
    text.replace(at, row1.size(), "ROW 01 : B-3 00 . ...");
    SongImage song;
    TextReport report;
    std::string error;
    ASSERT_TRUE(importSongText(text, {}, song, report, error)) << error;
    EXPECT_EQ(cellOf(song, 0, 0, 0), "34 i1 F20") << "the carried cell comes back";
    EXPECT_EQ(cellOf(song, 0, 1, 0), "35 i1 000") << "the edited one keeps its new text";
    EXPECT_EQ(report.lines(),
              std::vector<std::string>{"changed: carried cells whose text was edited since (the "
                                       "text kept; pattern 00): 1 (first at row 01, channel 0)"});
}

// ---- the editor -------------------------------------------------------------

TEST(TextSongTest, TheFilesPanelListsTextExportsAndTheLoadPromptReadsThem) {
    ScratchDir dir;
    writeText(dir.file("tune.txt"), fixture("long_track.txt"));
    writeText(dir.file("notes.txt"), "# just some notes\n");
    SongFolder folder;
    folder.path = dir.path();
    readSongFolder(folder);
    std::vector<std::string> names;
    for (const FolderEntry& entry : folder.entries) {
        names.push_back(entry.name);
    }
    EXPECT_EQ(names, (std::vector<std::string>{"..", "tune.txt"}));

    HeadlessPlatform platform;
    gPlatform = &platform;
    ASSERT_TRUE(resetProcessState());
    ASSERT_TRUE(allocateScreenBuffer());
    resetFilesPanel();
    gFilesPanel.folder.path = dir.path();
    platform.queueType("tune.txt");
    platform.queueKey(KeyN);  // goes on past the report's line, not acted on
    runFileCommand(FileCommand::Load, loadSong);
    EXPECT_EQ(gSong.songLength, 8) << "read by its form, whatever the prompt's operation";
    EXPECT_EQ(gSong.title, "Long frames");
    EXPECT_EQ(gFilesPanel.message, "loaded tune.txt");
    EXPECT_EQ(windowTitle(), "Vorbix - (no file name) - Long frames - pattern")
        << "no name of its own: a quick save never writes a song file over the text";
    EXPECT_NE(platform.consoleOutput().find(
                  "changed: Dxx inside a track longer than 64 rows written as Bxx (+Dxx): 1"),
              std::string::npos)
        << platform.consoleOutput();
    resetFilesPanel();
    gPlatform = nullptr;
}

}  // namespace
}  // namespace vorbix
