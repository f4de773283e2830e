/*
 * Turns a song described in a test into file bytes, an image and finally sound, then measures that
 * sound. The song is serialized, saved in a folder named after the running test and handed to the
 * image builder. From there it goes one of two ways: a child program renders a WAV that is read
 * back, or an in-process core runs the image frame by frame and collects its audio. Both ways end
 * in mono samples with a rate, and the measurements work on those by time windows in seconds.
 * Failures are reported to the test framework and an empty result is returned, so callers must
 * cope with empty data.
 */
#include "player_fixture.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>

#include "../support/start_program.h"
#include "nescore/core.h"
#include "song/rom_image.h"

namespace playertest {

namespace {

// Effect digit -> code in bits 7..5 of the instrument and effect byte; the
// file keeps only 1, 2, 3, 7, C, D and F.
constexpr uint8_t EffectCode[16] = {0, 4, 5, 6, 0, 0, 0, 7, 0, 0, 0, 0, 1, 3, 0, 2};

// The top byte is widened before its shift because a value of 0x80 or more shifted by 24 would not
// fit a signed int.
uint32_t le32(const uint8_t* p) { return p[0] | p[1] << 8 | p[2] << 16 | uint32_t(p[3]) << 24; }
uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }

}  // namespace

// Expects p from 1 up. For p = 33 the octave is 2 and the note 9, so 69.3 x 4 x 1.059463094^8
// gives about 440 Hz.
double pitchFrequency(int p) {
    const int octave = (p - 1) / 12;
    const int note = (p - 1) % 12 + 1;
    return std::ldexp(69.3, octave) * std::pow(1.059463094, note - 1);
}

// The inverse of pulseFrequency, hence the final - 1. For p = 33, 1789773 / (16 x 440) rounds to
// 254 and the period is 253.
int pulsePeriod(int p) { return int(std::lround(CpuClock / (16.0 * pitchFrequency(p)))) - 1; }

std::array<uint8_t, 3> packInstrument(const InstrumentFields& f) {
    // Nothing is masked, so each field must fit its bits or it spills into its neighbour. The
    // default fields give 0x80 + 0x20 + 0x10 + 15 = 0xBF as the first byte.
    return {uint8_t(f.dutyCycle << 6 | f.holdNote << 5 | f.envFix << 4 | f.volume),
            uint8_t(f.freqVar << 7 | f.freqCsp << 4 | f.hi2Lo << 3 | f.freqRng),
            uint8_t(f.actTimL << 3)};
}

void SongBytes::set(int pattern, int row, int channel, TestCell cell) {
    if (int(patterns.size()) <= pattern) {
        // Patterns skipped over are filled with blank cells and are stored in the file like the
        // others.
        patterns.resize(pattern + 1);
    }
    // Row must be 0..63 and channel 0..3; the index is not checked.
    patterns[pattern][row * 4 + channel] = cell;
}

// The counts take one byte each and the offsets two, so a song must stay below 256 items of each
// kind and 64 KiB in total.
std::vector<uint8_t> SongBytes::bytes() const {
    std::vector<uint8_t> out = {'V',
                                'B',
                                'X',
                                0x10,
                                uint8_t(speed),
                                uint8_t(instruments.size()),
                                uint8_t(patterns.size()),
                                uint8_t(orders.size())};
    for (const auto& instrument : instruments) {
        out.insert(out.end(), instrument.begin(), instrument.end());
    }
    out.insert(out.end(), orders.begin(), orders.end());
    // Patterns start behind their own offset table, two bytes a pattern. With one instrument, one
    // order and one pattern that is 8 + 3 + 1 + 2 = 14.
    const size_t first = out.size() + 2 * patterns.size();
    for (size_t k = 0; k < patterns.size(); ++k) {
        // A pattern takes 256 cells of 3 bytes, 768 in all.
        const size_t offset = first + 768 * k;
        out.push_back(uint8_t(offset & 0xFF));
        out.push_back(uint8_t(offset >> 8));
    }
    for (const auto& pattern : patterns) {
        for (const TestCell& cell : pattern) {
            out.push_back(uint8_t(cell.note));
            // Effect F with instrument 1 becomes 2 << 5 | 1 = 0x41. A digit without a code is
            // written as 0 here and survives in the CELX block.
            out.push_back(uint8_t(EffectCode[cell.effect & 15] << 5 | (cell.instrument & 31)));
            out.push_back(uint8_t(cell.param));
        }
    }
    // Captures nothing, so it converts to the plain function pointer cellExtrasData takes. Digit 0
    // is excluded because its code is 0 as well, without any loss.
    static constexpr auto needsBlock = [](const std::array<TestCell, 256>& pattern) {
        return std::any_of(pattern.begin(), pattern.end(), [](const TestCell& c) {
            return c.kind != NoteKind::Note || (c.effect != 0 && EffectCode[c.effect & 15] == 0);
        });
    };
    const bool cellExtras = std::any_of(patterns.begin(), patterns.end(), needsBlock);
    // A song that fits the first form ends here, with no extension bytes behind its patterns.
    if (!cellExtras && sequences.empty()) {
        return out;
    }
    for (char c : {'V', 'B', 'X', 'E'}) {
        out.push_back(uint8_t(c));
    }
    out.push_back(1);
    // A chunk is its four-letter id, a 16-bit size with the low byte first, then the data.
    auto chunk = [&out](const char* id, const std::vector<uint8_t>& data) {
        out.insert(out.end(), id, id + 4);
        out.push_back(uint8_t(data.size() & 0xFF));
        out.push_back(uint8_t(data.size() >> 8));
        out.insert(out.end(), data.begin(), data.end());
    };
    if (cellExtras) {
        // The 6 skips this chunk's id and size, which are not in `out` yet, so block offsets count
        // from the start of the file.
        chunk("CELX", cellExtrasData(out.size() + 6, needsBlock));
    }
    if (!sequences.empty()) {
        // 31 x 4 offsets from the file's first byte, then the records.
        const size_t dataAt = out.size() + 6;
        // An offset left at 0 marks an instrument and kind without a sequence.
        std::vector<uint8_t> data(2 * 31 * 4, 0);
        for (const TestSequence& sequence : sequences) {
            // Instrument 2 with kind 1 lands at byte 2 x (4 x 1 + 1) = 10. If two sequences name
            // the same slot, the later one's offset replaces the earlier one's.
            const size_t entry = 2 * (4 * (sequence.instrument - 1) + sequence.kind);
            // Must be taken before the record is appended, while the end of `data` is still where
            // the record begins.
            const size_t recordAt = dataAt + data.size();
            data[entry] = uint8_t(recordAt & 0xFF);
            data[entry + 1] = uint8_t(recordAt >> 8);
            data.push_back(uint8_t(sequence.steps.size()));
            data.push_back(uint8_t(sequence.loop));
            data.push_back(uint8_t(sequence.release));
            data.push_back(uint8_t(sequence.mode));
            for (int step : sequence.steps) {
                // Negative steps are stored in two's complement: -1 becomes 0xFF.
                data.push_back(uint8_t(step));
            }
        }
        chunk("SEQS", data);
    }
    return out;
}

std::vector<uint8_t> SongBytes::cellExtrasData(
    size_t dataAt, bool (*needsBlock)(const std::array<TestCell, 256>&)) const {
    // The offset table comes first, and patterns without a block keep 0 in it. If just the second
    // of two patterns needs one, its block starts at dataAt + 4.
    std::vector<uint8_t> data(2 * patterns.size(), 0);
    for (size_t k = 0; k < patterns.size(); ++k) {
        if (!needsBlock(patterns[k])) {
            continue;
        }
        const size_t blockAt = dataAt + data.size();
        data[2 * k] = uint8_t(blockAt & 0xFF);
        data[2 * k + 1] = uint8_t(blockAt >> 8);
        for (const TestCell& cell : patterns[k]) {
            // A cut without an effect gives 0x10, a release 0x20.
            data.push_back(uint8_t((cell.effect & 15) | int(cell.kind) << 4));
        }
    }
    return data;
}

namespace {

constexpr double ActivityThreshold = 0.004;  // a step of about -48 dB of full scale
constexpr double QuietGap = 0.008;           // seconds without a step that end a sound
constexpr double TrendSeconds = 0.04;        // slower changes than this are drift

struct Span {
    size_t a, b;
};

// Negative times are raised to 0 before the conversion, since a negative double has no defined
// size_t value. Times past the end are cut to the sample count, and a reversed window comes out
// empty.
Span span(const Sound& s, double t0, double t1) {
    const size_t a = std::min(s.samples.size(), size_t(std::max(0.0, t0) * s.rate));
    const size_t b = std::min(s.samples.size(), size_t(std::max(0.0, t1) * s.rate));
    return {a, std::max(a, b)};
}

// The samples of [t0, t1) less their centred moving average: the output
// stage's high-pass filter leaves a slowly decaying offset after every level
// change, which would otherwise shift the crossings.
std::vector<double> detrended(const Sound& s, double t0, double t1) {
    const Span w = span(s, t0, t1);
    const size_t half = size_t(TrendSeconds * s.rate / 2);
    // The average reaches outside the window where the recording allows, so the window's own edges
    // are not distorted.
    const size_t lo = w.a > half ? w.a - half : 0;
    const size_t hi = std::min(s.samples.size(), w.b + half);
    // Prefix sums make each average one subtraction, however wide it is. At 48000 Hz `half` is
    // 960, so a full average covers 1921 samples.
    std::vector<double> prefix(hi - lo + 1, 0.0);
    for (size_t i = lo; i < hi; ++i) {
        prefix[i - lo + 1] = prefix[i - lo] + s.samples[i];
    }
    std::vector<double> out;
    for (size_t i = w.a; i < w.b; ++i) {
        const size_t from = std::max(lo, i >= half ? i - half : 0);
        const size_t to = std::min(hi, i + half + 1);
        // Near the ends of the recording the average has fewer samples, so it is divided by the
        // number really summed.
        out.push_back(s.samples[i] - (prefix[to - lo] - prefix[from - lo]) / double(to - from));
    }
    return out;
}

// Interpolated times of the rising crossings through zero of the detrended
// samples, with hysteresis so that ripple on a flat stretch is not counted.
std::vector<double> risingCrossings(const Sound& s, double t0, double t1) {
    const std::vector<double> x = detrended(s, t0, t1);
    std::vector<double> times;
    double peak = 0;
    for (double v : x) {
        peak = std::max(peak, std::fabs(v));
    }
    // Relative to the window's peak, so quiet and loud tones are treated alike. The wave must dip
    // below a fifth of the peak before its next crossing counts.
    const double hysteresis = 0.2 * peak;
    bool armed = false;
    // Makes the times count from the start of the recording, not of the window.
    const double start = double(span(s, t0, t1).a);
    for (size_t i = 1; i < x.size(); ++i) {
        if (x[i] < -hysteresis) {
            armed = true;
        }
        if (armed && x[i - 1] < 0 && x[i] >= 0) {
            // Linear interpolation: from -0.1 to 0.3 the crossing lies a quarter of a sample after
            // i - 1. The signs tested above keep the divisor positive.
            times.push_back((start + double(i - 1) + (-x[i - 1]) / (x[i] - x[i - 1])) / s.rate);
            armed = false;
        }
    }
    return times;
}

}  // namespace

double Sound::level(double t0, double t1) const {
    // Half the peak-to-peak swing, the median over 10 ms pieces: the height of
    // a pulse wave's steps, whatever offset the output filter adds.
    std::vector<double> swings;
    // The small tolerance keeps the last full piece when repeated adding of 0.01 has pushed t
    // slightly too far.
    for (double t = t0; t + 0.01 <= t1 + 1e-9; t += 0.01) {
        const Span w = span(*this, t, t + 0.01);
        if (w.b == w.a) {
            break;
        }
        const auto [mn, mx] = std::minmax_element(samples.begin() + w.a, samples.begin() + w.b);
        swings.push_back((*mx - *mn) / 2);
    }
    if (swings.empty()) {
        return 0;
    }
    // The median ignores a few odd pieces, such as one holding a note's start. With an even number
    // of pieces it takes the upper of the middle two.
    std::nth_element(swings.begin(), swings.begin() + swings.size() / 2, swings.end());
    return swings[swings.size() / 2];
}

double Sound::activity(double t0, double t1) const {
    const Span w = span(*this, t0, t1);
    double most = 0;
    // Starts at the second sample, so a step into the window from before it does not count.
    for (size_t i = w.a + 1; i < w.b; ++i) {
        most = std::max(most, std::fabs(samples[i] - samples[i - 1]));
    }
    return most;
}

double Sound::frequency(double t0, double t1) const {
    const std::vector<double> times = risingCrossings(*this, t0, t1);
    if (times.size() < 3) {
        return 0;
    }
    // n crossings enclose n - 1 periods: 45 crossings over 0.1 s are 440 Hz. Measuring between
    // crossings makes the result independent of where the window cuts the wave.
    return double(times.size() - 1) / (times.back() - times.front());
}

std::vector<double> Sound::risingEdges(double t0, double t1) const {
    return risingCrossings(*this, t0, t1);
}

double Sound::crossingRate(double t0, double t1) const {
    // Divides by the length asked for, so a window reaching past the end of the recording gives a
    // lower rate.
    return double(risingCrossings(*this, t0, t1).size()) / (t1 - t0);
}

std::vector<double> Sound::onsets(double t0, double t1) const {
    std::vector<double> times;
    const size_t a = std::min(samples.size(), size_t(std::max(0.0, t0) * rate));
    const size_t b = std::min(samples.size(), size_t(std::max(0.0, t1) * rate));
    // 384 samples at 48000 Hz. A pulse wave steps at its edges, so edges further apart than this
    // each count as an onset.
    const size_t gap = size_t(QuietGap * rate);
    size_t quiet = gap;  // the window's start counts as after silence
    for (size_t i = a + 1; i < b; ++i) {
        if (std::fabs(samples[i] - samples[i - 1]) > ActivityThreshold) {
            if (quiet >= gap) {
                times.push_back(double(i) / rate);
            }
            quiet = 0;
        } else {
            ++quiet;
        }
    }
    return times;
}

double Sound::lastSound(double t0, double t1) const {
    const size_t a = std::min(samples.size(), size_t(std::max(0.0, t0) * rate));
    const size_t b = std::min(samples.size(), size_t(std::max(0.0, t1) * rate));
    // Scans backwards and stops while both samples compared are still inside the window. If
    // nothing moves, the result is t0 itself.
    for (size_t i = b; i > a + 1; --i) {
        if (std::fabs(samples[i - 1] - samples[i - 2]) > ActivityThreshold) {
            return double(i - 1) / rate;
        }
    }
    return t0;
}

std::string playerFile() { return VORBIX_PLAYER_FILE; }
std::string runnesProgram() { return VORBIX_RUNNES; }
std::string vbxtoolProgram() { return VORBIX_VBXTOOL; }

// Must be called from inside a running test. Each call empties the folder, so a second one in the
// same test deletes the files of the first.
std::string scratchDirectory() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = std::string(info->test_suite_name()) + "." + info->name();
    // Parameterized tests have slashes in their names, which would otherwise create nested
    // folders.
    std::replace(name.begin(), name.end(), '/', '_');
    const std::filesystem::path dir = std::filesystem::path(VORBIX_PLAYER_TEST_DIR) / name;
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

int runProgram(const std::vector<std::string>& argv, const std::string& stdoutFile) {
    testsupport::ProgramSetup setup;
    const int out = stdoutFile.empty() ? -1
                                       : ::open(stdoutFile.c_str(),
                                                O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    setup.stdoutFd = out;
    const pid_t pid = testsupport::startProgram(argv, setup);
    // The parent's copy is no longer needed once the program has been started; keeping it would
    // use up a descriptor with each run.
    if (out >= 0) {
        ::close(out);
    }
    if (pid < 0) {
        return -1;
    }
    int status = 0;
    if (::waitpid(pid, &status, 0) != pid) {
        return -1;
    }
    // A program ended by a signal has no exit status and also gives -1.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A file that cannot be opened gives the same empty result as an empty file.
std::vector<uint8_t> readFile(const std::string& path) {
    std::vector<uint8_t> bytes;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        uint8_t buffer[65536];
        size_t got;
        while ((got = std::fread(buffer, 1, sizeof buffer, f)) > 0) {
            bytes.insert(bytes.end(), buffer, buffer + got);
        }
        std::fclose(f);
    }
    return bytes;
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    // A failed assertion leaves just this function; the caller carries on.
    ASSERT_NE(f, nullptr) << "cannot write " << path;
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
}

Sound readWav(const std::string& path) {
    Sound sound;
    const std::vector<uint8_t> bytes = readFile(path);
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        ADD_FAILURE() << path << " is not a WAV file";
        return sound;
    }
    int channels = 0;
    int bits = 0;
    size_t at = 12;
    // Walks the chunks by their sizes, skipping unknown ones. The format chunk has to come before
    // the data, which is checked against it.
    while (at + 8 <= bytes.size()) {
        const uint32_t size = le32(&bytes[at + 4]);
        const size_t body = at + 8;
        // Data cut short is read up to the end of the file, in whole frames.
        const size_t end = std::min(bytes.size(), body + size);
        if (std::memcmp(&bytes[at], "fmt ", 4) == 0 && size >= 16) {
            channels = le16(&bytes[body + 2]);
            sound.rate = le32(&bytes[body + 4]);
            bits = le16(&bytes[body + 14]);
        } else if (std::memcmp(&bytes[at], "data", 4) == 0) {
            if (bits != 16 || channels < 1) {
                ADD_FAILURE() << path << ": expected 16-bit samples";
                return sound;
            }
            const size_t frame = 2 * size_t(channels);
            for (size_t i = body; i + frame <= end; i += frame) {
                double sum = 0;
                for (int c = 0; c < channels; ++c) {
                    // The cast to int16_t restores the sign that le16 drops.
                    sum += int16_t(le16(&bytes[i + 2 * c]));
                }
                // Channels are averaged before scaling: 16384 on the left and 0 on the right give
                // 0.25.
                sound.samples.push_back(sum / channels / 32768.0);
            }
        }
        // Chunks are padded to an even length, so a size of 5 moves on by 6.
        at = body + size + (size & 1);
    }
    EXPECT_GT(sound.rate, 0) << path << " has no format chunk";
    return sound;
}

namespace {

// Writes the song into `dir` and builds its image there, as Enter does; the
// image's path, or "" (with the test failed) when it could not be built.
std::string writeImage(const SongBytes& song, const std::string& dir) {
    const std::string songPath = dir + "/song.vbx";
    const std::string imagePath = dir + "/song.nes";
    writeFile(songPath, song.bytes());
    vorbix::RomImageReport report;
    const std::string player = playerFile();
    if (!vorbix::buildRomImage(songPath.c_str(), imagePath.c_str(), report, player.c_str())) {
        ADD_FAILURE() << "image not built: " << report.message;
        return "";
    }
    return imagePath;
}

}  // namespace

// Returns the image as bytes, so a test can patch it before giving it to a Console.
std::vector<uint8_t> buildImage(const SongBytes& song) {
    const std::string imagePath = writeImage(song, scratchDirectory());
    if (imagePath.empty()) {
        return {};
    }
    return readFile(imagePath);
}

Console::Console(std::vector<uint8_t> image) : core_(std::make_unique<nescore::Core>()) {
    std::string error;
#if defined(__SANITIZE_ADDRESS__)
    // A test may load many images; what the core keeps from each is its own.
    __lsan::ScopedDisabler coreLeaks;
#endif
    // The image is loaded only after the core has opened. On failure ok_ stays false and runFrame
    // does nothing.
    if (!core_->open(nescore::Core::defaultPath(), error) ||
        !core_->loadImage("song.nes", std::move(image), error)) {
        ADD_FAILURE() << error;
        return;
    }
    core_->keepPictures(false);
    ok_ = core_->systemRam().size() == 2048;
    EXPECT_TRUE(ok_) << "the core gives no 2 KiB of system RAM";
}

// Defined here because the header only declares Core, and unique_ptr needs the complete type to
// delete it.
Console::~Console() = default;

void Console::runFrame() {
    if (!ok_) {
        return;
    }
    // Taken before this frame's samples are added. With 800 samples a frame at 48000 Hz, the third
    // frame begins at 1600 / 48000 s.
    frameTimes_.push_back(double(samples_.size()) / core_->sampleRate());
    // The loop below takes the whole audio buffer, so the last frame's samples must be gone or
    // they would be added twice.
    core_->clearAudio();
    core_->runFrame();
    const std::vector<int16_t>& audio = core_->audio();
    // The audio comes as left and right pairs, averaged into one mono sample.
    for (size_t i = 0; i + 1 < audio.size(); i += 2) {
        samples_.push_back((audio[i] + audio[i + 1]) / 2.0 / 32768.0);
    }
}

std::span<uint8_t> Console::ram() { return core_->systemRam(); }

// The fallback rate keeps times computed from an unusable console finite. The samples are copied,
// so the result does not change as more frames run.
Sound Console::sound() const { return {ok_ ? core_->sampleRate() : 48000.0, samples_}; }

Sound renderSong(const SongBytes& song, double seconds) {
    // Fetched once and shared by the song, image and WAV, because another call would delete what
    // is already there.
    const std::string dir = scratchDirectory();
    const std::string imagePath = writeImage(song, dir);
    if (imagePath.empty()) {
        return {};
    }
    const std::string wavPath = dir + "/song.wav";
    char secondsText[32];
    std::snprintf(secondsText, sizeof secondsText, "%g", seconds);
    const int status =
        runProgram({runnesProgram(), "--wav", wavPath, "--seconds", secondsText, imagePath});
    if (status != 0) {
        ADD_FAILURE() << "runnes --wav exited with " << status;
        return {};
    }
    Sound sound = readWav(wavPath);
    // Allows three frames of difference at 60 a second. A wrong length fails the test but still
    // returns the sound.
    EXPECT_NEAR(sound.seconds(), seconds, 0.05) << "runnes rendered the wrong length";
    return sound;
}

}  // namespace playertest
