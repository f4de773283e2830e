// runnes as the editor and the other tools use it: the real program run on a
// cartridge assembled from tones.s, its WAV measured here.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "../support/start_program.h"
#include "scope.h"
#include "tone_analysis.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Outcome {
    int status = -1;  // exit status, or -1 when it did not exit on its own
    std::string err;
    double seconds = 0;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            end = text.size();
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

// Runs runnes with `args`, the test's environment plus `env` (an empty value
// removes the variable), no standard input; sent SIGINT once `interruptWhen`
// (when given) returns true of its process, killed after `limit` seconds.
Outcome runRunnes(const std::vector<std::string>& args,
                  const std::map<std::string, std::string>& env = {}, double limit = 30,
                  const std::function<bool(pid_t)>& interruptWhen = nullptr) {
    testsupport::ProgramSetup setup;
    for (const auto& [key, value] : env) {
        // An empty value takes the variable away.
        setup.environment.push_back(value.empty() ? key : key + "=" + value);
    }
    std::vector<std::string> argv = args;
    argv.insert(argv.begin(), RUNNES_PROGRAM);

    char errPath[] = "/tmp/runnes-test-stderr-XXXXXX";
    int errFd = mkstemp(errPath);
    const int devNull = open("/dev/null", O_RDWR | O_CLOEXEC);
    setup.stdoutFd = devNull;
    setup.stderrFd = errFd;
    Outcome outcome;
    const auto started = std::chrono::steady_clock::now();
    const pid_t pid = testsupport::startProgram(argv, setup);
    close(devNull);
    int status = 0;
    bool interrupted = false;
    for (;;) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            break;
        }
        const double elapsed =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
        if (interruptWhen && !interrupted && interruptWhen(pid)) {
            kill(pid, SIGINT);
            interrupted = true;
        }
        if (elapsed > limit) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            status = -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    outcome.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count();
    if (status != -1 && WIFEXITED(status)) {
        outcome.status = WEXITSTATUS(status);
    }
    std::ifstream in(errPath);
    outcome.err.assign(std::istreambuf_iterator<char>(in), {});
    close(errFd);
    unlink(errPath);
    return outcome;
}

std::vector<uint8_t> tonesImage() {
    std::ifstream in(RUNNES_TONES_IMAGE, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class RunnesTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/runnes-test-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override {
        fs::permissions(dir, fs::perms::owner_all, fs::perm_options::add);
        for (auto& entry : fs::directory_iterator(dir)) {
            fs::permissions(entry.path(), fs::perms::owner_all, fs::perm_options::add);
        }
        fs::remove_all(dir);
    }
    std::string file(const std::string& name) const { return (dir / name).string(); }
    std::string write(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream out(file(name), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return file(name);
    }
    // Renders `seconds` of `image` and reads the WAV back.
    WavSound render(const std::string& image, const std::string& seconds) {
        const std::string out = file("out.wav");
        Outcome run = runRunnes({"--wav", out, "--seconds", seconds, image});
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(run.err, "") << "a good render prints nothing";
        WavSound sound;
        std::string error;
        EXPECT_TRUE(readWav(out, sound, error)) << error;
        return sound;
    }
    fs::path dir;
};

// The window's scope, fed the loudest pair the cartridge plays (pulse 1 at
// volume 15 with the triangle, NMI 150..180), as the window draws it: each
// stretch of 1024 frames less its mean stays inside the scope, and shows.
TEST_F(RunnesTest, TheScopeHoldsTheLoudestPulseWithTheTriangle) {
    WavSound sound = render(RUNNES_TONES_IMAGE, "3.6");
    const std::vector<ToneRun> runs = findTones(sound.channel[0], sound.rate);
    ASSERT_FALSE(runs.empty());
    const double nmi0 = runs[0].start - 30.0 / 60;
    const size_t from = size_t((nmi0 + 155.0 / 60) * sound.rate);
    const size_t to = size_t((nmi0 + 178.0 / 60) * sound.rate);
    int highest = 0, lowest = 0;
    for (size_t at = from; at + 1024 <= to; at += 1024) {
        float mean = 0;
        for (size_t f = at; f < at + 1024; ++f) {
            mean += (sound.channel[0][f] + sound.channel[1][f]) / 65536.0f;
        }
        mean /= 1024;
        for (size_t f = at; f < at + 1024; ++f) {
            const int offset =
                runnes::scopeOffset((sound.channel[0][f] + sound.channel[1][f]) / 65536.0f - mean);
            highest = std::max(highest, offset);
            lowest = std::min(lowest, offset);
        }
    }
    EXPECT_LT(highest, runnes::ScopeHeight / 2) << "cut off at the top";
    EXPECT_GT(lowest, -runnes::ScopeHeight / 2) << "cut off at the bottom";
    EXPECT_GT(highest - lowest, runnes::ScopeHeight / 4) << "too small to see";
}

// The cartridge: 440.4 Hz on pulse 1 from NMI 30, 220.2 Hz on the triangle
// from NMI 60, 880.8 Hz on pulse 2 from NMI 90, silence from NMI 120.
TEST_F(RunnesTest, RendersTheTonesAtTheirPitchesAndTimes) {
    WavSound sound = render(RUNNES_TONES_IMAGE, "2.5");
    ASSERT_EQ(sound.channels, 2u);
    ASSERT_EQ(sound.rate, 48000u) << "the core's own rate";
    ASSERT_EQ(sound.channel[0].size(), 120000u);
    EXPECT_TRUE(sound.channel[0] == sound.channel[1]) << "both channels carry the same sound";

    const std::vector<ToneRun> runs = findTones(sound.channel[0], sound.rate);
    ASSERT_EQ(runs.size(), 3u) << "three tones, nothing else";
    const double cpu = 1789773;
    const double expectedHz[3] = {cpu / 16 / 254, cpu / 32 / 254, cpu / 16 / 127};
    // Times are measured from the first onset, a clean step out of silence.
    // A start after another tone is found late by up to two of its periods,
    // while the averaging window leaves the old tone; ends are sharp.
    const double frame = 1.0 / 60;
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE("tone " + std::to_string(i));
        EXPECT_NEAR(runs[i].hz, expectedHz[i], expectedHz[i] * 0.002);
        EXPECT_NEAR(runs[i].start - runs[0].start, 30 * frame * i, 0.012);
        EXPECT_NEAR(runs[i].end - runs[0].start, 30 * frame * (i + 1), 0.006)
            << "each tone lasts 30 frames";
    }
    // Two waits for vertical blank, then 30 interrupts.
    EXPECT_GT(runs[0].start, 31 * frame);
    EXPECT_LT(runs[0].start, 36 * frame);

    // Before the first tone the output is still; after the last only the
    // output filter's settling remains.
    const auto& left = sound.channel[0];
    const size_t firstOnset = size_t(runs[0].start * sound.rate) - 48;
    for (size_t i = 0; i < firstOnset; ++i) {
        ASSERT_EQ(left[i], left[0]) << "at sample " << i;
    }
    const size_t afterLast = size_t((runs[2].end + 0.01) * sound.rate);
    for (size_t i = afterLast + 1; i < left.size(); ++i) {
        ASSERT_LE(std::abs(left[i] - left[i - 1]), 40) << "at sample " << i;
    }
}

TEST_F(RunnesTest, WavHoldsTheRoundedNumberOfSampleFrames) {
    struct Case {
        const char* seconds;
        size_t frames;
    } cases[] = {
        {"0.001", 48}, {"0.0104", 499}, {"0.016666667", 800}, {"1", 48000}, {"1.25", 60000}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("--seconds ") + c.seconds);
        WavSound sound = render(RUNNES_TONES_IMAGE, c.seconds);
        EXPECT_EQ(sound.channel.at(0).size(), c.frames);
        EXPECT_EQ(sound.declaredDataBytes, c.frames * 4);
    }
}

TEST_F(RunnesTest, SameImageGivesTheSameSound) {
    render(RUNNES_TONES_IMAGE, "1.5");
    fs::rename(file("out.wav"), file("first.wav"));
    render(RUNNES_TONES_IMAGE, "1.5");
    std::ifstream a(file("first.wav"), std::ios::binary), b(file("out.wav"), std::ios::binary);
    std::string first(std::istreambuf_iterator<char>(a), {}),
        second(std::istreambuf_iterator<char>(b), {});
    EXPECT_EQ(first.size(), 44u + 72000u * 4);
    EXPECT_TRUE(first == second);
}

TEST_F(RunnesTest, BadCommandLinesGetUsageAndStatusTwo) {
    const std::string img = RUNNES_TONES_IMAGE, out = file("out.wav");
    struct Case {
        std::vector<std::string> args;
        const char* says;
    } cases[] = {
        {{}, "no image to play"},
        {{"--wav", out, img}, "--wav needs --seconds"},
        {{"--seconds", "1", img}, "--seconds goes with --wav"},
        {{"--wav", out, "--seconds", "abc", img}, "not \"abc\""},
        {{"--wav", out, "--seconds", "0", img}, "above 0"},
        {{"--wav", out, "--seconds", "-2", img}, "above 0"},
        {{"--wav", out, "--seconds", "nan", img}, "above 0"},
        {{"--wav", out, "--seconds", "3601", img}, "at most 3600"},
        {{"--wav", out, "--seconds"}, "--seconds needs"},
        {{"--wav"}, "--wav needs"},
        {{"--fast", img}, "unknown option --fast"},
        {{img, img}, "one image at a time"},
    };
    for (const Case& c : cases) {
        std::string shown;
        for (const auto& a : c.args) {
            shown += a + " ";
        }
        SCOPED_TRACE("runnes " + shown);
        Outcome run = runRunnes(c.args);
        EXPECT_EQ(run.status, 2);
        auto lines = linesOf(run.err);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines[0].rfind("runnes: ", 0), 0u) << lines[0];
        EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
        EXPECT_NE(run.err.find("usage: runnes FILE.nes"), std::string::npos);
        EXPECT_FALSE(fs::exists(out));
    }
}

TEST_F(RunnesTest, BadInputGetsOneLineAndStatusOne) {
    std::vector<uint8_t> tones = tonesImage();
    ASSERT_EQ(tones.size(), 16u + 16384 + 8192);
    std::vector<uint8_t> cut(tones.begin(), tones.begin() + 16 + 1000);
    std::vector<uint8_t> unknownMapper = tones;
    unknownMapper[6] = 0x40;  // mapper 100, which no cartridge ever had
    unknownMapper[7] = 0x60;
    std::vector<uint8_t> noProgram = tones;
    noProgram[4] = 0;
    const std::string text = "this is a song, not a cartridge\n";
    fs::create_directory(file("folder.nes"));
    write("fake_core.so", {'n', 'o', 't', ' ', 'E', 'L', 'F'});

    struct Case {
        const char* name;
        std::string image;
        const char* says;
        std::map<std::string, std::string> env;
    } cases[] = {
        {"missing file", file("nothing.nes"), "No such file or directory", {}},
        {"a folder", file("folder.nes"), "is a folder", {}},
        {"empty file", write("empty.nes", {}), "is not an iNES image", {}},
        {"text file", write("song.nes", {text.begin(), text.end()}), "is not an iNES image", {}},
        {"cut short", write("cut.nes", cut), "cut short", {}},
        {"no program", write("noprg.nes", noProgram), "no program memory", {}},
        {"refused by the core", write("mapper100.nes", unknownMapper), "refused", {}},
        {"core not installed",
         RUNNES_TONES_IMAGE,
         "libretro-nestopia",
         {{"RUNNES_CORE", file("gone/nestopia_libretro.so")}}},
        {"core not a library",
         RUNNES_TONES_IMAGE,
         "cannot load the emulator core",
         {{"RUNNES_CORE", file("fake_core.so")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (bool wav : {true, false}) {
            std::vector<std::string> args = {c.image};
            if (wav) {
                args = {"--wav", file("out.wav"), "--seconds", "1", c.image};
            }
            // Without a window system, so a wrongly started window fails too.
            auto env = c.env;
            env["SDL_VIDEODRIVER"] = "dummy";
            env["SDL_AUDIODRIVER"] = "dummy";
            env["RUNNES_TEST_EXIT"] = "esc:0";
            Outcome run = runRunnes(args, env);
            EXPECT_EQ(run.status, 1) << (wav ? "--wav: " : "window: ") << run.err;
            auto lines = linesOf(run.err);
            ASSERT_EQ(lines.size(), 1u) << run.err;
            EXPECT_EQ(lines[0].rfind("runnes: ", 0), 0u) << lines[0];
            EXPECT_NE(lines[0].find(c.says), std::string::npos) << lines[0];
            EXPECT_FALSE(fs::exists(file("out.wav")));
        }
    }
}

TEST_F(RunnesTest, UnreadableImageIsReported) {
    if (geteuid() == 0) {
        GTEST_SKIP() << "root reads every file";
    }
    const std::string image = write("locked.nes", tonesImage());
    fs::permissions(image, fs::perms::none);
    Outcome run = runRunnes({"--wav", file("out.wav"), "--seconds", "1", image});
    EXPECT_EQ(run.status, 1);
    EXPECT_NE(run.err.find("Permission denied"), std::string::npos) << run.err;
}

TEST_F(RunnesTest, UnwritableWavIsReportedAndLeavesNothing) {
    for (const std::string& out : {file("no/such/folder/out.wav"), dir.string()}) {
        SCOPED_TRACE(out);
        Outcome run = runRunnes({"--wav", out, "--seconds", "1", RUNNES_TONES_IMAGE});
        EXPECT_EQ(run.status, 1);
        EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
        EXPECT_NE(run.err.find("cannot write " + out), std::string::npos) << run.err;
    }
    EXPECT_TRUE(fs::is_directory(dir));
}

TEST_F(RunnesTest, InterruptedRenderLeavesNoFile) {
    // Interrupted half a second into the render, counted from when it catches
    // SIGINT, however long a busy machine took to get it there.
    std::chrono::steady_clock::time_point caught{};
    const auto rendering = [&caught](pid_t pid) {
        if (caught == std::chrono::steady_clock::time_point{}) {
            std::ifstream status("/proc/" + std::to_string(pid) + "/status");
            std::string line;
            while (std::getline(status, line)) {
                if (line.rfind("SigCgt:", 0) == 0 &&
                    ((std::stoull(line.substr(7), nullptr, 16) >> (SIGINT - 1)) & 1) != 0) {
                    caught = std::chrono::steady_clock::now();
                }
            }
            return false;
        }
        return std::chrono::steady_clock::now() - caught > std::chrono::milliseconds(500);
    };
    Outcome run = runRunnes({"--wav", file("long.wav"), "--seconds", "3600", RUNNES_TONES_IMAGE},
                            {}, 30, rendering);
    EXPECT_EQ(run.status, 130) << run.err;
    EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("interrupted"), std::string::npos) << run.err;
    EXPECT_FALSE(fs::exists(file("long.wav"))) << "a WAV whose header promises an hour";
}

// The window under SDL's dummy drivers, ended by an Esc key press or the
// close button pushed through SDL's event queue. RUNNES_STATS reports the
// frames played and the sound queue. The pace is judged by the sound device's
// clock, which on a busy machine (SDL's dummy driver sleeps between buffers)
// runs late of the wall clock; the queue by how often it was found low, since
// a busy machine may stall the program once in a while where a loop that
// cannot keep up is low again and again.
TEST_F(RunnesTest, WindowPlaysInRealTimeUntilEscOrClose) {
    struct Case {
        const char* exit;
        double seconds;
        const char* audioDriver;
        const char* sound;
    } cases[] = {
        {"esc:2500", 2.5, "dummy", "sound dummy"},
        {"close:1000", 1.0, "dummy", "sound dummy"},
        {"esc:1000", 1.0, "no-such-driver", "sound dummy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.exit) + " with audio driver " + c.audioDriver);
        Outcome run = runRunnes({RUNNES_TONES_IMAGE}, {{"SDL_VIDEODRIVER", "dummy"},
                                                       {"SDL_AUDIODRIVER", c.audioDriver},
                                                       {"RUNNES_TEST_EXIT", c.exit},
                                                       {"RUNNES_STATS", "1"}});
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_GE(run.seconds, c.seconds);
        EXPECT_LT(run.seconds, c.seconds + 3) << "Esc ends it at once";
        auto lines = linesOf(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        unsigned long long frames = 0;
        double played = 0, rate = 0, minMs = 0, maxMs = 0, heard = 0;
        int underruns = -1, lowLooks = -1, looks = -1;
        const char* statsAt = std::strstr(lines[0].c_str(), "; ");
        ASSERT_NE(statsAt, nullptr) << lines[0];
        ASSERT_EQ(std::sscanf(statsAt, "; %llu frames in %lf s (%lf a second); ", &frames, &played,
                              &rate),
                  3)
            << lines[0];
        const char* queueAt = std::strstr(lines[0].c_str(), "queue ");
        ASSERT_NE(queueAt, nullptr) << lines[0];
        ASSERT_EQ(std::sscanf(queueAt,
                              "queue %lf..%lf ms, %d underruns, low at %d of %d looks, %lf s heard",
                              &minMs, &maxMs, &underruns, &lowLooks, &looks, &heard),
                  6)
            << lines[0];
        EXPECT_NE(lines[0].find(c.sound), std::string::npos) << lines[0];
        EXPECT_GT(heard, played / 2) << "the device played all along: " << lines[0];
        // The 50 ms kept queued were run but not heard yet.
        EXPECT_NEAR(frames / (heard + 0.050), 60, 4)
            << "paced by the sound to 60 frames a second of it: " << lines[0];
        EXPECT_LE(lowLooks, 3) << "the queue was kept filled: " << lines[0];
        EXPECT_LE(underruns, 1) << lines[0];
        EXPECT_LT(maxMs, 75) << "and never piled up: " << lines[0];
    }
}

TEST_F(RunnesTest, WindowWithoutDisplayFailsWithOneLine) {
    // A video driver that does not exist, and none named at all: SDL would
    // then draw into memory, a window no one sees and no Esc ends.
    for (const char* driver : {"no-such-display", ""}) {
        SCOPED_TRACE(driver);
        Outcome run = runRunnes({RUNNES_TONES_IMAGE},
                                {{"SDL_VIDEODRIVER", driver},
                                 {"SDL_AUDIODRIVER", "dummy"},
                                 {"XDG_RUNTIME_DIR", "/tmp"},
                                 {"DISPLAY", ""},
                                 {"WAYLAND_DISPLAY", ""}},
                                5);
        EXPECT_EQ(run.status, 1);
        auto lines = linesOf(run.err);
        ASSERT_EQ(lines.size(), 1u) << run.err;
        EXPECT_NE(lines[0].find("runnes: cannot open a window"), std::string::npos) << lines[0];
    }
}

}  // namespace
