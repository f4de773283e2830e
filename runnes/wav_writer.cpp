#include "wav_writer.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <vector>

namespace runnes {

namespace {

void put16(uint8_t* at, uint32_t value) {
    at[0] = uint8_t(value);
    at[1] = uint8_t(value >> 8);
}
void put32(uint8_t* at, uint32_t value) {
    put16(at, value & 0xFFFF);
    put16(at + 2, value >> 16);
}

// The canonical 44-byte header of a PCM WAV file.
void makeHeader(uint8_t* h, unsigned rate, unsigned channels, uint32_t dataBytes) {
    std::memcpy(h, "RIFF", 4);
    put32(h + 4, 36 + dataBytes);
    std::memcpy(h + 8, "WAVEfmt ", 8);
    put32(h + 16, 16);
    put16(h + 20, 1);  // PCM
    put16(h + 22, channels);
    put32(h + 24, rate);
    put32(h + 28, rate * channels * 2);
    put16(h + 32, channels * 2);
    put16(h + 34, 16);
    std::memcpy(h + 36, "data", 4);
    put32(h + 40, dataBytes);
}

bool hostIsLittleEndian() {
    const uint16_t probe = 1;
    uint8_t first;
    std::memcpy(&first, &probe, 1);
    return first == 1;
}

}  // namespace

WavWriter::~WavWriter() { abandon(); }

void WavWriter::abandon() {
    if (file_ == nullptr) return;
    std::fclose(file_);
    file_ = nullptr;
    // Only a file of our own goes; a pipe or device given as output stays.
    if (removable_) std::remove(path_.c_str());
}

bool WavWriter::open(const std::string& path, unsigned sampleRate, unsigned channels,
                     uint64_t frames, std::string& error) {
    abandon();
    if (frames * channels * 2 > MaxDataBytes) {
        error = "that much sound does not fit into one WAV file";
        return false;
    }
    struct stat before {};
    const bool existed = stat(path.c_str(), &before) == 0;
    file_ = std::fopen(path.c_str(), "wb");
    if (file_ == nullptr) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    removable_ = fstat(fileno(file_), &st) == 0 && S_ISREG(st.st_mode) &&
                 (!existed || S_ISREG(before.st_mode));
    // Whole seconds of sound go to the disk at once.
    std::setvbuf(file_, nullptr, _IOFBF, 1 << 18);
    path_ = path;
    sampleRate_ = sampleRate;
    channels_ = channels;
    dataBytes_ = 0;
    promisedBytes_ = frames * channels * 2;
    uint8_t header[44];
    makeHeader(header, sampleRate, channels, uint32_t(promisedBytes_));
    if (std::fwrite(header, 1, sizeof header, file_) != sizeof header) {
        error = "cannot write " + path + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    return true;
}

bool WavWriter::write(const int16_t* samples, size_t count, std::string& error) {
    if (file_ == nullptr) {
        error = "no WAV file is open";
        return false;
    }
    count = size_t(std::min<uint64_t>(count, (promisedBytes_ - dataBytes_) / 2));
    size_t written;
    if (hostIsLittleEndian()) {
        written = std::fwrite(samples, 2, count, file_);
    } else {
        std::vector<uint8_t> swapped(count * 2);
        for (size_t i = 0; i < count; ++i) put16(&swapped[2 * i], uint16_t(samples[i]));
        written = std::fwrite(swapped.data(), 2, count, file_);
    }
    if (written != count) {
        error = "cannot write " + path_ + ": " + std::strerror(errno);
        abandon();
        return false;
    }
    dataBytes_ += uint64_t(count) * 2;
    return true;
}

bool WavWriter::finish(std::string& error) {
    if (file_ == nullptr) {
        error = "no WAV file is open";
        return false;
    }
    if (dataBytes_ != promisedBytes_) {
        error = "the sound of " + path_ + " stopped early";
        abandon();
        return false;
    }
    errno = 0;
    bool ok = std::fflush(file_) == 0;
    int why = errno;
    if (std::fclose(file_) != 0) {
        ok = false;
        if (why == 0) why = errno;
    }
    file_ = nullptr;
    if (!ok) {
        error = "cannot write " + path_ + ": " + std::strerror(why);
        if (removable_) std::remove(path_.c_str());
        return false;
    }
    return true;
}

}  // namespace runnes
