// Instrument sequences as the NES plays them, measured from the sound frame
// by frame: a volume sequence's levels, its loop, a release note moving it on
// past the release point, the arpeggio's three modes, the pitch sequence's
// drift, the duty, and the sequences beside Cxx, 9xx and the triangle.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "player_fixture.h"

namespace playertest {
namespace {

constexpr int Note = 45;  // 440 Hz x 2

// One note of instrument 1 (held, constant volume 15, duty 2) on channel
// `channel` at row 0, with `sequences`, and `rows` more cells after it.
SongBytes oneNote(std::vector<TestSequence> sequences, int channel = 0,
                  std::vector<std::pair<int, TestCell>> rows = {}) {
    SongBytes song;
    song.speed = 8;
    song.instruments.push_back(packInstrument({}));
    song.set(0, 0, channel, {Note, 1});
    for (const auto& [row, cell] : rows) {
        song.set(0, row, channel, cell);
    }
    song.sequences = std::move(sequences);
    return song;
}

// What each of the first `frames` frames sounds like.
struct Frame {
    double level, frequency, high;
};

std::vector<Frame> playFrames(const SongBytes& song, int frames) {
    Console console(buildImage(song));
    console.runFrames(frames + 8);
    const Sound sound = console.sound();
    const std::vector<double>& at = console.frameTimes();
    std::vector<Frame> out;
    // From the frame the note is first heard in.
    int first = 0;
    while (first + 2 < static_cast<int>(at.size()) &&
           sound.level(at[first], at[first + 1]) < 0.01) {
        ++first;
    }
    for (int i = first; i < first + frames && i + 1 < static_cast<int>(at.size()); ++i) {
        const double t0 = at[i] + 0.002, t1 = at[i + 1];
        double high = 0;
        int count = 0;
        double lo = 1e9, hi = -1e9;
        const size_t a = static_cast<size_t>(t0 * sound.rate),
                     b = static_cast<size_t>(t1 * sound.rate);
        for (size_t k = a; k < b && k < sound.samples.size(); ++k) {
            lo = std::min(lo, sound.samples[k]);
            hi = std::max(hi, sound.samples[k]);
        }
        for (size_t k = a; k < b && k < sound.samples.size(); ++k) {
            high += sound.samples[k] > (lo + hi) / 2 ? 1 : 0;
            ++count;
        }
        out.push_back({sound.level(t0, t1), sound.frequency(t0, t1), count ? high / count : 0});
    }
    return out;
}

std::string levels(const std::vector<Frame>& frames) {
    std::string text;
    for (const Frame& f : frames) {
        text += std::to_string(static_cast<int>(f.level * 1000)) + " ";
    }
    return text;
}

// How loud a pulse channel at volume n is: the NES's mixer is not linear.
double pulseLoudness(int n) { return n == 0 ? 0 : 95.88 / (8128.0 / n + 100); }

// Step values as the frames play them, against the first frame's level:
// each frame nearer its own step's loudness than the steps beside it.
void expectVolumeSteps(const std::vector<Frame>& frames, const std::vector<int>& steps, int first) {
    ASSERT_GE(frames.size(), steps.size());
    const double unit = frames[0].level / pulseLoudness(first);
    for (size_t i = 0; i < steps.size(); ++i) {
        const double heard = frames[i].level / unit;
        const double gap = (pulseLoudness(steps[i] + 1) - pulseLoudness(steps[i])) / 2;
        EXPECT_NEAR(heard, pulseLoudness(steps[i]), gap)
            << "frame " << i << " step " << steps[i] << "; levels " << levels(frames);
    }
}

TEST(PlayerSequences, AVolumeSequenceSetsTheLevelFrameByFrameAndHoldsItsLast) {
    const auto frames = playFrames(oneNote({{1, 0, {15, 12, 9, 6, 3, 8}}}), 10);
    expectVolumeSteps(frames, {15, 12, 9, 6, 3, 8, 8, 8, 8, 8}, 15);
}

TEST(PlayerSequences, TheLoopGoesBackToItsStep) {
    const auto frames = playFrames(oneNote({{1, 0, {15, 12, 8, 4}, 2}}), 10);
    expectVolumeSteps(frames, {15, 12, 8, 4, 8, 4, 8, 4, 8, 4}, 15);
}

TEST(PlayerSequences, AReleaseNoteMovesPastTheReleasePoint) {
    // 15 12 | 10 8 / 5 2: the loop before the release, then the tail held.
    TestCell release;
    release.kind = NoteKind::Release;
    const auto frames =
        playFrames(oneNote({{1, 0, {15, 12, 10, 8, 5, 2}, 2, 4}}, 0, {{1, release}}), 14);
    expectVolumeSteps(frames, {15, 12, 10, 8, 10, 8, 10, 8, 5, 2, 2, 2, 2, 2}, 15);
}

TEST(PlayerSequences, AReleaseBeforeTheLoopHoldsThenLoopsItsTail) {
    // 15 / 12 | 8 4: held at 15 until the release, then 12 8 4 8 4 ...
    TestCell release;
    release.kind = NoteKind::Release;
    const auto frames = playFrames(oneNote({{1, 0, {15, 12, 8, 4}, 2, 1}}, 0, {{1, release}}), 14);
    expectVolumeSteps(frames, {15, 15, 15, 15, 15, 15, 15, 15, 12, 8, 4, 8, 4, 8}, 15);
}

TEST(PlayerSequences, CxxScalesTheVolumeSequence) {
    TestCell half{0, 0, 0xC, 0x08};
    SongBytes song = oneNote({{1, 0, {15, 15, 15, 15, 15, 15, 15, 15, 15, 10}}});
    song.set(0, 1, 0, half);
    const auto frames = playFrames(song, 10);
    // Frame 8 (the next row) at level 8: 15 x 8 / 15, then 10 x 8 / 15 = 5.
    const double unit = frames[0].level / pulseLoudness(15);
    EXPECT_NEAR(frames[8].level / unit, pulseLoudness(8), 0.004) << levels(frames);
    EXPECT_NEAR(frames[9].level / unit, pulseLoudness(5), 0.004) << levels(frames);
}

double semitones(double f, double reference) { return 12 * std::log2(f / reference); }

TEST(PlayerSequences, TremoloAndAVolumeSlideMoveTheSequencesLevel) {
    // A steady 15 step: 7xy makes it wobble, A0x makes it fall frame by frame.
    const std::vector<int> steady(40, 15);
    SongBytes tremolo = oneNote({{1, 0, steady}});
    tremolo.set(0, 0, 0, {Note, 1, 7, 0x8F});
    const auto wobbling = playFrames(tremolo, 24);
    double lowest = 1, highest = 0;
    for (const Frame& f : wobbling) {
        lowest = std::min(lowest, f.level);
        highest = std::max(highest, f.level);
    }
    EXPECT_LT(lowest, 0.7 * highest) << levels(wobbling);
    SongBytes slide = oneNote({{1, 0, steady}});
    slide.set(0, 0, 0, {Note, 1, 0xA, 0x04});
    const auto falling = playFrames(slide, 16);
    EXPECT_LT(falling[15].level, 0.8 * falling[0].level) << levels(falling);
    for (int i = 1; i < 16; ++i) {
        EXPECT_LE(falling[i].level, falling[i - 1].level + 0.002) << levels(falling);
    }
}

TEST(PlayerSequences, PortamentoGlidesUnderTheArpeggio) {
    // 3xx to a note an octave up while the arpeggio alternates 0 and 12:
    // the glide's base rises frame by frame, the arpeggio's octave on top.
    SongBytes song = oneNote({{1, 1, {0, 12}, 0}});
    song.set(0, 1, 0, {Note + 12, 1, 3, 0x04});
    const auto frames = playFrames(song, 24);
    const double base = pitchFrequency(Note);
    // The first row: the note and its octave in turn.
    EXPECT_NEAR(semitones(frames[0].frequency, base), 0, 0.3);
    EXPECT_NEAR(semitones(frames[1].frequency, base), 12, 0.3);
    // The next row's even frames: between the two notes, rising.
    double last = 0;
    for (int i = 8; i < 20; i += 2) {
        const double s = semitones(frames[i].frequency, base);
        EXPECT_GT(s, last - 0.05) << "frame " << i;
        EXPECT_LT(s, 12.3) << "frame " << i;
        last = s;
    }
    EXPECT_GT(last, 1) << "no glide";
}

TEST(PlayerSequences, TheArpeggiosThreeModesMoveThePitch) {
    const double base = pitchFrequency(Note);
    const struct {
        const char* name;
        TestSequence sequence;
        std::vector<double> expected;  // semitones from the note, frame by frame
    } cases[] = {
        {"absolute", {1, 1, {0, 4, 7}, 0, 0xFF, 0}, {0, 4, 7, 0, 4, 7}},
        {"fixed", {1, 1, {Note + 12, Note - 12}, 0, 0xFF, 1}, {12, -12, 12, -12, 12, -12}},
        {"relative", {1, 1, {2}, 0, 0xFF, 2}, {2, 4, 6, 8, 10, 12}},
    };
    for (const auto& c : cases) {
        const auto frames = playFrames(oneNote({c.sequence}), 6);
        for (size_t i = 0; i < c.expected.size(); ++i) {
            EXPECT_NEAR(semitones(frames[i].frequency, base), c.expected[i], 0.3)
                << c.name << " frame " << i;
        }
    }
}

TEST(PlayerSequences, An8xyStartedDuringANotePlaysFromTheNoteBesideAnySequence) {
    // The 8xy arrives on the second row, seven frames into the note: it
    // plays the note, + 4, + 7 from there whether the note has no sequence,
    // a pitch sequence that moves nothing, or an arpeggio that held at 0.
    const double base = pitchFrequency(Note);
    const struct {
        const char* name;
        std::vector<TestSequence> sequences;
    } cases[] = {
        {"no sequence", {}},
        {"pitch sequence of 0", {{1, 2, {0}}}},
        {"arpeggio held at 0", {{1, 1, {12, 0}}}},
    };
    for (const auto& c : cases) {
        SongBytes song = oneNote(c.sequences, 0, {{1, {0, 0, 8, 0x47}}});
        song.speed = 7;
        const auto frames = playFrames(song, 13);
        const double expected[] = {0, 4, 7, 0, 4, 7};
        for (int i = 0; i < 6; ++i) {
            EXPECT_NEAR(semitones(frames[7 + i].frequency, base), expected[i], 0.3)
                << c.name << " frame " << 7 + i;
        }
        EXPECT_NEAR(semitones(frames[3].frequency, base), 0, 0.3) << c.name;
    }
}

TEST(PlayerSequences, ThePitchSequenceDriftsTheNoteUpward) {
    // | 4: four period steps a frame, the pitch rising.
    const auto frames = playFrames(oneNote({{1, 2, {4}, 0}}), 8);
    const int period = pulsePeriod(Note);
    for (int i = 1; i < 8; ++i) {
        EXPECT_NEAR(frames[i].frequency, pulseFrequency(period - 4 * (i + 1)), 6) << "frame " << i;
    }
}

TEST(PlayerSequences, TheDutySequenceSetsTheDutyOver9xx) {
    SongBytes song = oneNote({{1, 3, {0, 1, 2, 3}}});
    song.set(0, 0, 0, {Note, 1, 9, 2});  // 9xx duty 2, overridden
    const auto frames = playFrames(song, 6);
    const double expected[] = {0.125, 0.25, 0.5, 0.75, 0.75, 0.75};
    for (int i = 0; i < 6; ++i) {
        // The output's polarity may be either way up.
        const double high = std::min(frames[i].high, 1 - frames[i].high);
        EXPECT_NEAR(high, std::min(expected[i], 1 - expected[i]), 0.05) << "frame " << i;
    }
}

TEST(PlayerSequences, TheTrianglesVolumeSequenceSilencesAtZero) {
    const auto frames = playFrames(oneNote({{1, 0, {15, 15, 15, 0, 0, 0, 9, 9}}}, 2), 8);
    for (int i : {1, 2}) {
        EXPECT_GT(frames[i].level, 0.05) << "frame " << i << ": " << levels(frames);
    }
    EXPECT_LT(frames[5].level, 0.02) << levels(frames);
    EXPECT_GT(frames[7].level, 0.05) << levels(frames);
}

}  // namespace
}  // namespace playertest
