// A 16-bit PCM WAV file of a length known in advance, written as the sound
// arrives. The header carries the final sizes from the start, so the file is
// never rewritten in place and may as well be a pipe. A regular file is
// written beside the old one and takes its place only when finished.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "files/file_io.h"

namespace runnes {

class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter();  // an unfinished file is dropped; a file of that name stays as it was
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Starts the file at `path` for `frames` sample
    // frames of `channels` interleaved channels at `sampleRate` Hz. False with
    // `error` otherwise, also when that much sound does not fit a WAV file.
    bool open(const std::string& path, unsigned sampleRate, unsigned channels, uint64_t frames,
              std::string& error);

    // Appends `count` samples (count / channels sample frames), interleaved;
    // samples beyond the promised length are dropped. False with `error` when
    // the disk refuses them.
    bool write(const int16_t* samples, size_t count, std::string& error);

    // Puts the file in place once all the promised sound is in it. False
    // with `error` (and nothing changed) when it is short or cannot be kept.
    bool finish(std::string& error);

    // Bytes of sound written so far (the "data" chunk).
    uint64_t dataBytes() const { return dataBytes_; }

    // Most sound bytes one file can hold: the header's sizes are 32-bit.
    static constexpr uint64_t MaxDataBytes = 0xFFFFFFFFull - 36;

private:
    void abandon();
    bool flush(std::string& error);

    vorbix::SafeFileWriter file_;
    bool open_ = false;
    std::vector<uint8_t> buffer_;  // whole seconds of sound go to the disk at once
    std::string path_;
    unsigned sampleRate_ = 0;
    unsigned channels_ = 0;
    uint64_t dataBytes_ = 0;
    uint64_t promisedBytes_ = 0;
};

}  // namespace runnes
