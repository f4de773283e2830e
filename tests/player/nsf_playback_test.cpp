// The NSF export played by another player program than runnes: Game Music
// Emu's NSF player calls the init and play entry points as any NSF player
// does, so the notes it plays show that the file stands on its own.
#include <gme/gme.h>
#include <gtest/gtest.h>

#include <cmath>

#include "player_fixture.h"

namespace playertest {
namespace {

constexpr int Rate = 48000;

// Plays `path` from its first track for `seconds`; the left channel, -1 .. 1.
Sound playNsf(const std::string& path, double seconds) {
    Sound sound;
    sound.rate = Rate;
    Music_Emu* emu = nullptr;
    const char* error = gme_open_file(path.c_str(), &emu, Rate);
    if (error != nullptr) {
        ADD_FAILURE() << "the NSF player refused " << path << ": " << error;
        return sound;
    }
    error = gme_start_track(emu, 0);
    EXPECT_EQ(error, nullptr) << error;
    std::vector<short> stereo(2 * Rate / 10);
    for (double t = 0; t < seconds; t += 0.1) {
        gme_play(emu, static_cast<int>(stereo.size()), stereo.data());
        for (size_t i = 0; i < stereo.size(); i += 2) {
            sound.samples.push_back(stereo[i] / 32768.0);
        }
    }
    gme_delete(emu);
    return sound;
}

TEST(NsfPlayback, PlaysTheNotesAtTheirPitchesAndTheRowsAtTheSongSpeed) {
    SongBytes song;
    song.instruments = {packInstrument(InstrumentFields{})};
    song.set(0, 0, 0, {33, 1});
    song.set(0, 8, 0, {45, 1});
    const std::string dir = scratchDirectory();
    writeFile(dir + "/tune.vbx", song.bytes());
    ASSERT_EQ(runProgram({vbxtoolProgram(), "nsf", dir + "/tune.vbx", dir + "/tune.nsf"}), 0);

    const Sound nsf = playNsf(dir + "/tune.nsf", 2.0);
    ASSERT_FALSE(nsf.samples.empty());
    const std::vector<double> onsets = nsf.onsets(0, 2.0);
    ASSERT_FALSE(onsets.empty()) << "the NSF plays nothing";
    const double start = onsets.front();
    EXPECT_LT(start, 0.1) << "the first row starts late";

    // Eight rows of speed 6 later the second note takes over.
    const double rows8 = 8 * 6 / FrameRate;
    const double first = nsf.frequency(start + 0.1, start + rows8 - 0.1);
    const double second = nsf.frequency(start + rows8 + 0.1, start + rows8 + 0.6);
    EXPECT_NEAR(first, pulseFrequency(pulsePeriod(33)), 0.005 * first) << "first note";
    EXPECT_NEAR(second, pulseFrequency(pulsePeriod(45)), 0.005 * second) << "second note";

    // The same song through the cartridge image sounds the same notes.
    const Sound image = renderSong(song, 2.0);
    const double imageStart = image.onsets(0, 2.0).front();
    EXPECT_NEAR(image.frequency(imageStart + 0.1, imageStart + rows8 - 0.1), first, 0.005 * first);
}

}  // namespace
}  // namespace playertest
