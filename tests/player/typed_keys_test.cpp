// From typed keys to sound: the editor, driven by a key script, shapes an
// instrument, types a melody and presses Enter; a runnes placed first on the
// PATH renders the image it is given to a WAV file, and the notes heard are
// the notes typed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "player_fixture.h"

namespace playertest {
namespace {

// Instrument 1 made a held, constant full-volume, 50 % pulse in the
// instrument editor (key 86 switches the edit mode), then back to the
// pattern editor, octave 1, and the melody Z C B Q N into channel 0.
constexpr const char* Script =
    "key 86\n"
    "key Right\nkey Right\n"  // dutyCycle 2
    "key Down\nkey Right\n"   // holdNote on
    "key Down\nkey Right\n"   // envFix on
    "key Down\n"
    "key Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
    "key Right\nkey Right\nkey Right\nkey Right\nkey Right\n"
    "key Right\nkey Right\nkey Right\nkey Right\nkey Right\n"  // volume 15
    "key 86\nkey 86\n"
    "key F2\n"
    "key Z\nwait 8\nkey C\nwait 8\nkey B\nwait 8\nkey Q\nwait 8\nkey N\nwait 8\n"
    "key Enter\n"
    "wait 2\n";

// Z: C- at offset 0, C: E- at 1, B: G- at 1, Q: C- at 1, N: A- at 1; with
// octave 1 that is 12 x 1 + 12, 12 x 2 + 4, ... as pitch indexes.
constexpr int Typed[] = {24, 28, 31, 36, 33};

constexpr double RenderSeconds = 1.2;

TEST(TypedKeys, TheNotesHeardAreTheNotesTyped) {
    const std::string dir = scratchDirectory();
    const std::string bin = dir + "/bin";
    ASSERT_EQ(::mkdir(bin.c_str(), 0755), 0);
    const std::string fake =
        "#!/bin/sh\n"
        "# Plays nothing: renders the image the editor passes to heard.wav.\n"
        "exec '" +
        runnesProgram() + "' --wav heard.wav --seconds " + std::to_string(RenderSeconds) +
        " \"$1\"\n";
    writeFile(bin + "/runnes", std::vector<uint8_t>(fake.begin(), fake.end()));
    ASSERT_EQ(::chmod((bin + "/runnes").c_str(), 0755), 0);
    const std::string script(Script);
    writeFile(dir + "/melody.script", std::vector<uint8_t>(script.begin(), script.end()));

    const std::string command = "cd '" + dir + "' && PATH='" + bin + "':\"$PATH\" '" +
                                VORBIX_REPLAY + "' melody.script > stdout.txt 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << "vorbix-replay failed; see " << dir;

    const Sound sound = readWav(dir + "/heard.wav");
    ASSERT_GT(sound.seconds(), 1.0) << "the runnes on PATH was not run with the image";
    const std::vector<double> onsets = sound.onsets(0, 0.3);
    ASSERT_FALSE(onsets.empty()) << "the melody is not heard";
    const double row = 6 / FrameRate;
    for (size_t i = 0; i < std::size(Typed); ++i) {
        const double t0 = onsets.front() + i * row + 0.01;
        const double heard = sound.frequency(t0, t0 + row - 0.02);
        const double wanted = pulseFrequency(pulsePeriod(Typed[i]));
        EXPECT_NEAR(heard / wanted, 1.0, 0.005)
            << "row " << i << ": heard " << heard << " Hz, typed pitch " << Typed[i] << " ("
            << pitchFrequency(Typed[i]) << " Hz)";
    }
}

}  // namespace
}  // namespace playertest
