// Sequence lines: what each good line reads as and writes back as, and where
// each bad line is refused.
#include "song/sequence_text.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace vorbix {
namespace {

constexpr uint8_t None = SequenceNoPoint;

// One line with all it should read as. mode is what the parser is given; the mode expected back is
// worked out in the test. loop and release are step indexes from 0, or None.
struct GoodLine {
    const char* text;
    SequenceKind kind;
    uint8_t mode;
    std::vector<int> steps;
    uint8_t loop, release;
    const char* written;  // what the formatter gives back
};

// An empty line expects 0 and not None for both points, because an empty sequence is all zero.
// Spaces are optional around the marks: 15|8/0 has its loop at step 1 and its release at step 2,
// and is written back with single spaces. Hex, plus signs and leading zeros come back as plain
// decimal.
const GoodLine GoodLines[] = {
    {"15 12 10 | 8 6 / 4 2 0",
     SequenceVolume,
     0,
     {15, 12, 10, 8, 6, 4, 2, 0},
     3,
     5,
     "15 12 10 | 8 6 / 4 2 0"},
    {"", SequenceVolume, 0, {}, 0, 0, ""},
    {"   ", SequencePitch, 0, {}, 0, 0, ""},
    {"15|8/0", SequenceVolume, 0, {15, 8, 0}, 1, 2, "15 | 8 / 0"},
    {"| 0 4 7", SequenceArpeggio, ArpeggioAbsolute, {0, 4, 7}, 0, None, "| 0 4 7"},
    {"$F $a $00", SequenceVolume, 0, {15, 10, 0}, None, None, "15 10 0"},
    {"-64 63 -$40 +5",
     SequenceArpeggio,
     ArpeggioRelative,
     {-64, 63, -64, 5},
     None,
     None,
     "-64 63 -64 5"},
    {"1 96 48", SequenceArpeggio, ArpeggioFixed, {1, 96, 48}, None, None, "1 96 48"},
    {"-128 127 $7F -$80",
     SequencePitch,
     0,
     {-128, 127, 127, -128},
     None,
     None,
     "-128 127 127 -128"},
    {"0 1 2 3", SequenceDuty, 0, {0, 1, 2, 3}, None, None, "0 1 2 3"},
    // A release before the loop: hold until the release, then loop its tail.
    {"15 / 12 | 8 4", SequenceVolume, 0, {15, 12, 8, 4}, 2, 1, "15 / 12 | 8 4"},
    // Both points on one step.
    {"15 12 / | 8 4", SequenceVolume, 0, {15, 12, 8, 4}, 2, 2, "15 12 | / 8 4"},
    {"\t3\t2 ", SequenceDuty, 0, {3, 2}, None, None, "3 2"},
    {"007 015", SequenceVolume, 0, {7, 15}, None, None, "7 15"},
};

TEST(SequenceText, GoodLinesReadAndWriteBack) {
    for (const GoodLine& line : GoodLines) {
        // Both this and the second sequence start zeroed, since the memcmp at the end compares the
        // whole struct, unused steps included.
        Sequence read = {};
        SequenceTextError error;
        ASSERT_TRUE(parseSequenceText(line.text, line.kind, line.mode, read, error))
            << "\"" << line.text << "\" refused: " << describeSequenceTextError(error);
        const std::vector<int> steps(read.steps, read.steps + read.length);
        EXPECT_EQ(steps, line.steps) << line.text;
        EXPECT_EQ(read.loop, line.loop) << line.text;
        EXPECT_EQ(read.release, line.release) << line.text;
        // Only an arpeggio with steps keeps the mode it was given; for the other kinds and for an
        // empty sequence it must be 0.
        EXPECT_EQ(read.mode, read.length == 0 || line.kind != SequenceArpeggio ? 0 : line.mode)
            << line.text;
        EXPECT_EQ(formatSequenceText(read), line.written) << line.text;
        Sequence again = {};
        // Reading the written text must give the same sequence again, even where the first text
        // was spelled differently.
        ASSERT_TRUE(parseSequenceText(formatSequenceText(read), line.kind, line.mode, again, error))
            << line.text;
        EXPECT_EQ(std::memcmp(&again, &read, sizeof read), 0) << "round trip of " << line.text;
    }
}

// One line that must be refused. The reason is matched as a piece of the message, while the column
// must match exactly.
struct BadLine {
    std::string text;
    SequenceKind kind;
    uint8_t mode;
    size_t column;       // from 0
    const char* reason;  // part of the reason
};

// Every step takes two columns, a digit and a space, so step n starts at column 2(n - 1). Step
// 253, the first one too many, is therefore expected at column 504.
std::string steps(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) {
        text += i == 0 ? "1" : " 1";
    }
    return text;
}

// The column is that of the first character at fault. A value out of range is reported at its
// start, so 15 16 3 gives 3, while a character that cannot follow a value is reported at itself,
// so 12a gives 2. A point with no step beside it is reported at its mark.
const BadLine BadLines[] = {
    {"15 16 3", SequenceVolume, 0, 3, "16 is out of range: volume steps are 0..15"},
    {"-1", SequenceVolume, 0, 0, "out of range"},
    {"0 4 64", SequenceArpeggio, ArpeggioAbsolute, 4, "63"},
    {"0 4 7", SequenceArpeggio, ArpeggioFixed, 0, "fixed arpeggio steps are 1..96"},
    {"1 97", SequenceArpeggio, ArpeggioFixed, 2, "out of range"},
    {"-129", SequencePitch, 0, 0, "-128..127"},
    {"$80", SequencePitch, 0, 0, "$80 is out of range"},
    {"0 4", SequenceDuty, 0, 2, "0..3"},
    {"99999999999", SequencePitch, 0, 0, "out of range"},
    {steps(253), SequenceVolume, 0, 504, "step 253: a sequence has 252 at most"},
    {"1 | 2 | 3", SequenceVolume, 0, 6, "a second loop point"},
    {"1 / 2 / 3", SequenceVolume, 0, 6, "a second release point"},
    {"1 2 |", SequenceVolume, 0, 4, "no step after the loop point"},
    {"1 2 /", SequenceVolume, 0, 4, "no step after the release point"},
    {"/ 15 | 8", SequenceVolume, 0, 0, "no step before the release point"},
    {"|", SequenceVolume, 0, 0, "no step after the loop point"},
    {"1 2 x", SequenceVolume, 0, 4, "'x' is not a value, | or /"},
    {"1,2", SequenceVolume, 0, 1, "',' cannot follow a value"},
    {"12a", SequenceVolume, 0, 2, "'a' cannot follow a value"},
    {"$G", SequenceVolume, 0, 1, "'G' is not a hex digit"},
    {"3 $", SequenceVolume, 0, 2, "no hex digit after $"},
    {"3 - 4", SequenceVolume, 0, 2, "no digit after the sign"},
    {"1 \xC3\xA4", SequenceVolume, 0, 2, "'\xC3\xA4' is not a value"},
};

TEST(SequenceText, BadLinesAreRefusedWhereTheyCannotBeRead) {
    for (const BadLine& line : BadLines) {
        // The target holds a sequence beforehand, so a parser that stored anything before finding
        // the error would show up in the memcmp below.
        Sequence kept = {};
        kept.length = 2;
        kept.steps[0] = 9;
        kept.loop = 1;
        kept.release = None;
        const Sequence before = kept;
        SequenceTextError error;
        EXPECT_FALSE(parseSequenceText(line.text, line.kind, line.mode, kept, error))
            << "\"" << line.text << "\" was taken";
        EXPECT_EQ(error.column, line.column) << line.text << ": " << error.reason;
        EXPECT_NE(error.reason.find(line.reason), std::string::npos)
            << line.text << ": " << error.reason;
        EXPECT_EQ(std::memcmp(&kept, &before, sizeof kept), 0) << line.text << " changed it";
    }
}

TEST(SequenceText, TheLongestSequenceIsTaken) {
    Sequence read = {};
    SequenceTextError error;
    // 251 steps and one more after the mark make exactly 252. The loop lands on the last index,
    // 251, the highest a loop can have.
    ASSERT_TRUE(
        parseSequenceText(steps(SequenceMaxSteps - 1) + " | 2", SequenceVolume, 0, read, error))
        << describeSequenceTextError(error);
    EXPECT_EQ(read.length, SequenceMaxSteps);
    EXPECT_EQ(read.loop, SequenceMaxSteps - 1);
}

// Errors hold the column from 0 and the message adds one, so 4 is shown as column 5.
TEST(SequenceText, TheMessageCountsColumnsFromOne) {
    EXPECT_EQ(describeSequenceTextError({4, "'x' is not a value, | or /"}),
              "column 5: 'x' is not a value, | or /");
}

}  // namespace
}  // namespace vorbix
