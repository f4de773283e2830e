/*
 * Turns the typed text of a sequence into steps and points, and back again. The parser makes one
 * pass from left to right into a local sequence, checking each value against stepRange, and tests
 * the places of the points only when the number of steps is known. The caller's sequence is
 * replaced only after everything has passed. Errors carry a column counted from 0, which
 * describeSequenceTextError shows counted from 1.
 */
#include "song/sequence_text.h"

#include <cstring>

namespace vorbix {

namespace {

// Larger magnitudes than any range are only told apart as "too large".
constexpr int TooLarge = 100000;

bool isDigit(char c) { return c >= '0' && c <= '9'; }

int hexValue(char c) {
    if (isDigit(c)) {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    if (c >= 'A' && c <= 'F') {
        return c - 'A' + 10;
    }
    return -1;
}

bool isSpace(char c) { return c == ' ' || c == '\t'; }
// The point signs end a value too, so "3|4" needs no spaces.
bool endsValue(char c) { return isSpace(c) || c == '|' || c == '/'; }

// The character at `at` as typed: a whole UTF-8 sequence where one starts.
std::string characterAt(std::string_view text, size_t at) {
    // Bytes of the form 10xxxxxx continue a UTF-8 character; taking them along keeps half a
    // character out of the error message.
    size_t end = at + 1;
    while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) {
        ++end;
    }
    return std::string(text.substr(at, end - at));
}

std::string quoted(std::string_view text, size_t at) { return "'" + characterAt(text, at) + "'"; }

}  // namespace

// Each range fits in int8_t, which the casts to a step here and in the sequence edits rely on.
// Only the arpeggio's range depends on the mode.
StepRange stepRange(SequenceKind kind, uint8_t mode) {
    switch (kind) {
        case SequenceVolume:
            return {0, 15};
        case SequenceArpeggio:
            return mode == ArpeggioFixed ? StepRange{1, 96} : StepRange{-64, 63};
        case SequencePitch:
            return {-128, 127};
        case SequenceDuty:
            return {0, 3};
    }
    return {0, 0};
}

const char* sequenceKindName(SequenceKind kind) {
    switch (kind) {
        case SequenceVolume:
            return "volume";
        case SequenceArpeggio:
            return "arpeggio";
        case SequencePitch:
            return "pitch";
        case SequenceDuty:
            return "duty";
    }
    return "";
}

bool parseSequenceText(std::string_view text, SequenceKind kind, uint8_t mode, Sequence& out,
                       SequenceTextError& error) {
    const StepRange range = stepRange(kind, mode);
    Sequence read = {};
    read.loop = SequenceNoPoint;
    read.release = SequenceNoPoint;
    read.mode = kind == SequenceArpeggio ? mode : 0;
    size_t loopColumn = 0, releaseColumn = 0;
    int count = 0;
    // Returns false so that each error can leave the parser in one statement.
    const auto fail = [&error](size_t column, std::string reason) {
        error = {column, std::move(reason)};
        return false;
    };
    size_t i = 0;
    while (i < text.size()) {
        const char c = text[i];
        if (isSpace(c)) {
            ++i;
            continue;
        }
        if (c == '|') {
            if (read.loop != SequenceNoPoint) {
                return fail(i, "a second loop point |");
            }
            // The point takes the index of the step still to come. Whether one does come is
            // checked after the loop, which is why the column is kept.
            read.loop = static_cast<uint8_t>(count);
            loopColumn = i++;
            continue;
        }
        if (c == '/') {
            if (read.release != SequenceNoPoint) {
                return fail(i, "a second release point /");
            }
            read.release = static_cast<uint8_t>(count);
            releaseColumn = i++;
            continue;
        }
        if (!isDigit(c) && c != '$' && c != '-' && c != '+') {
            return fail(i, quoted(text, i) + " is not a value, | or /");
        }
        const size_t start = i;
        const bool negative = c == '-';
        if (c == '-' || c == '+') {
            ++i;
        }
        // The sign stands before the $, so "-$1F" is -31 and "$-1F" is an error.
        const bool hex = i < text.size() && text[i] == '$';
        if (hex) {
            ++i;
        }
        const size_t digitsAt = i;
        int magnitude = 0;
        while (i < text.size() && (hex ? hexValue(text[i]) >= 0 : isDigit(text[i]))) {
            magnitude = magnitude * (hex ? 16 : 10) + (hex ? hexValue(text[i]) : text[i] - '0');
            // Capping after each digit keeps a long run of digits from overflowing: the largest
            // value formed is 100000 * 16 + 15 = 1600015. The cap itself lies outside each range,
            // so the value is still refused.
            if (magnitude > TooLarge) {
                magnitude = TooLarge;
            }
            ++i;
        }
        // With "- 5" the value simply ends early and the error points at the sign; with "-x" it
        // points at the wrong character.
        if (i == digitsAt) {
            if (i == text.size() || endsValue(text[i])) {
                return fail(start, hex ? "no hex digit after $" : "no digit after the sign");
            }
            return fail(i, quoted(text, i) + (hex ? " is not a hex digit" : " is not a digit"));
        }
        // Catches "12a" or "3-4", where a second value would otherwise start without a gap.
        if (i < text.size() && !endsValue(text[i])) {
            return fail(i, quoted(text, i) + " cannot follow a value");
        }
        const int value = negative ? -magnitude : magnitude;
        const std::string shown(text.substr(start, i - start));
        if (value < range.lowest || value > range.highest) {
            std::string name = sequenceKindName(kind);
            if (kind == SequenceArpeggio && mode == ArpeggioFixed) {
                name = "fixed arpeggio";
            }
            return fail(start, shown + " is out of range: " + name + " steps are " +
                                   std::to_string(range.lowest) + ".." +
                                   std::to_string(range.highest));
        }
        // Tested before storing, so that `steps` is not written past its end.
        if (count == SequenceMaxSteps) {
            return fail(start, "step " + std::to_string(count + 1) + ": a sequence has " +
                                   std::to_string(SequenceMaxSteps) + " at most");
        }
        read.steps[count++] = static_cast<int8_t>(value);
    }
    // A point equal to the final count was set after the last value: in "1 2 |" both are 2.
    if (read.loop != SequenceNoPoint && read.loop == count) {
        return fail(loopColumn, "no step after the loop point |");
    }
    if (read.release != SequenceNoPoint && read.release == count) {
        return fail(releaseColumn, "no step after the release point /");
    }
    // Comes after the test above, so a lone "/" is reported as having no step after it, and "/ 1"
    // as having none before it.
    if (read.release == 0) {
        return fail(releaseColumn, "no step before the release point /");
    }
    read.length = static_cast<uint8_t>(count);
    // Reached only with blank or empty text, since a point without steps has failed above.
    // Clearing also removes the "no point" marks and the mode, as an empty sequence is all zero.
    if (count == 0) {
        read = {};  // no sequence, as a new Song has it
    }
    out = read;
    return true;
}

std::string formatSequenceText(const Sequence& sequence) {
    std::string text;
    // A length above the maximum is cut, so the loop stays inside `steps`.
    const int length = sequence.length <= SequenceMaxSteps ? sequence.length : SequenceMaxSteps;
    for (int i = 0; i < length; ++i) {
        if (!text.empty()) {
            text += ' ';
        }
        // When both points mark the same step, the loop sign comes first, as in "3 | / 5". The
        // parser takes them in either order and gives both the index 1.
        if (i == sequence.loop) {
            text += "| ";
        }
        if (i == sequence.release) {
            text += "/ ";
        }
        text += std::to_string(sequence.steps[i]);
    }
    return text;
}

std::string describeSequenceTextError(const SequenceTextError& error) {
    return "column " + std::to_string(error.column + 1) + ": " + error.reason;
}

}  // namespace vorbix
