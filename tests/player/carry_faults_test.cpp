// Pitch moves right after what the chip still holds from before: a slide
// whose first high-bits carry comes just after a note whose instrument ran
// the sweep unit, and a triangle note with a length of its own slid across
// two high-bits steps. Heard on the emulator core, as the musician hears it.
#include <gtest/gtest.h>

#include <cmath>

#include "player_fixture.h"

namespace playertest {
namespace {

struct Heard {
    Sound sound;
    std::vector<double> frameTimes;
    size_t first = 0;  // the frame the song's first note sounds in

    double time(int frame) const { return frameTimes.at(first + size_t(frame)); }
    double frequency(int frame, int n) const {
        return sound.frequency(time(frame), time(frame + n));
    }
};

Heard hear(const SongBytes& song, int frames) {
    Console console(buildImage(song));
    Heard heard;
    if (!console.ok()) {
        return heard;
    }
    console.runFrames(frames + 8);
    heard.sound = console.sound();
    heard.frameTimes = console.frameTimes();
    const double onset = heard.sound.onsets(0, heard.sound.seconds()).at(0);
    while (heard.first + 1 < heard.frameTimes.size() &&
           heard.frameTimes[heard.first + 1] <= onset) {
        ++heard.first;
    }
    return heard;
}

// Instrument 2 runs the sweep (FreqVar ON, FreqCsp 2, FreqRng 7): its divider
// may still be counting when the next note's slide carries. Whatever the
// frame the next note comes on, A-2 slid by 204 across $100 on its first
// frame sounds at period 257.
TEST(CarryAfterASweepNote, TheSlidNoteSoundsAtItsPeriodWheneverItComes) {
    for (int delay = 3; delay <= 10; ++delay) {
        SongBytes song;
        song.speed = 1;
        song.instruments = {{0xBF, 0x00, 0x00}, {0xBC, 0xA7, 0x00}};
        song.set(0, 0, 0, {40, 2});
        song.set(0, delay, 0, {33, 1, 2, 0x04});
        song.set(0, delay + 1, 0, {0, 0, 2, 0x00});
        const Heard heard = hear(song, delay + 30);
        ASSERT_FALSE(heard.frameTimes.empty());
        const double expected = pulseFrequency(pulsePeriod(33) + 4);
        EXPECT_NEAR(heard.frequency(delay + 4, 20) / expected, 1.0, 0.01)
            << "the A-2 " << delay << " frames after the sweep note";
        EXPECT_GT(heard.sound.level(heard.time(delay + 4), heard.time(delay + 24)), 0.02)
            << "the A-2 sounds, " << delay << " frames after the sweep note";
    }
}

// Triangle, H-Note OFF, Volume F (32 frames), ActTimL 1: period $5F3 falling
// by 12 a frame crosses $500 near frame 20 (register 3 starts the note's
// length again there) and $400 near frame 41, while the note still sounds:
// the high bits follow, the pitch is the slide's.
TEST(TriangleLengthAcrossTwoSteps, TheSecondCarryStillMovesTheHighBits) {
    SongBytes song;
    song.speed = 4;
    song.instruments = {{0x0F, 0x00, 0x08}};
    song.set(0, 0, 2, {2, 1, 1, 0x0C});
    song.set(0, 20, 2, {0, 0, 1, 0x00});
    const Heard heard = hear(song, 64);
    ASSERT_FALSE(heard.frameTimes.empty());
    for (int frame : {42, 48, 54}) {
        const double period = pulsePeriod(2) - 12 * (frame + 4);  // the middle of 6 frames
        const double expected = pulseFrequency(int(period)) / 2;
        EXPECT_NEAR(heard.frequency(frame, 6) / expected, 1.0, 0.03) << "frame " << frame;
    }
}

}  // namespace
}  // namespace playertest
