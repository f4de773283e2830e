// A 16-bit PCM WAV file of a length known in advance, written as the sound
// arrives. The header carries the final sizes from the start, so the file is
// never rewritten in place and may as well be a pipe.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace runnes {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();  // an unfinished file is closed and removed
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or cuts to nothing) the file at `path` for `frames` sample
    // frames of `channels` interleaved channels at `sampleRate` Hz. False with
    // `error` otherwise, also when that much sound does not fit a WAV file.
    bool open(const std::string& path, unsigned sampleRate, unsigned channels, uint64_t frames,
              std::string& error);

    // Appends `count` samples (count / channels sample frames), interleaved;
    // samples beyond the promised length are dropped. False with `error` when
    // the disk refuses them.
    bool write(const int16_t* samples, size_t count, std::string& error);

    // Closes the file once all the promised sound is in it. False with
    // `error` (and the file removed) when it is short or the close fails.
    bool finish(std::string& error);

    // Bytes of sound written so far (the "data" chunk).
    uint64_t dataBytes() const { return dataBytes_; }

    // Most sound bytes one file can hold: the header's sizes are 32-bit.
    static constexpr uint64_t MaxDataBytes = 0xFFFFFFFFull - 36;

private:
    void abandon();

    FILE* file_ = nullptr;
    std::string path_;
    unsigned sampleRate_ = 0;
    unsigned channels_ = 0;
    uint64_t dataBytes_ = 0;
    uint64_t promisedBytes_ = 0;
    bool removable_ = false;  // a regular file that this writer created
};

}  // namespace runnes
