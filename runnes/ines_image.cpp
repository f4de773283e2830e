#include "ines_image.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace runnes {

namespace {

constexpr size_t HeaderBytes = 16;
constexpr size_t TrainerBytes = 512;
constexpr size_t PrgUnit = 16384;
constexpr size_t ChrUnit = 8192;

// NES 2.0 widens the unit counts with a nibble of byte 9; the nibble value
// 0xF switches to an exponent form, whose size is taken as unknown (0).
size_t romBytes(uint8_t low, uint8_t highNibble, size_t unit, bool nes20) {
    if (!nes20) return low * unit;
    if (highNibble == 0xF) {
        unsigned exponent = low >> 2, multiplier = (low & 3) * 2 + 1;
        if (exponent > 30) return 0;
        return (size_t(1) << exponent) * multiplier;
    }
    return (size_t(highNibble) << 8 | low) * unit;
}

}  // namespace

bool checkInesImage(const std::string& name, const std::vector<uint8_t>& image,
                    std::string& error) {
    if (image.size() < HeaderBytes || std::memcmp(image.data(), "NES\x1A", 4) != 0) {
        error = name + " is not an iNES image (it does not start with \"NES\" and byte 1A)";
        return false;
    }
    const bool nes20 = (image[7] & 0x0C) == 0x08;
    const size_t prg = romBytes(image[4], image[9] & 0x0F, PrgUnit, nes20);
    const size_t chr = romBytes(image[5], image[9] >> 4, ChrUnit, nes20);
    if (prg == 0) {
        error = name + " is not a playable iNES image (its header gives no program memory)";
        return false;
    }
    const size_t needed = HeaderBytes + ((image[6] & 0x04) ? TrainerBytes : 0) + prg + chr;
    if (image.size() < needed) {
        error = name + " is cut short: its header promises " + std::to_string(needed) +
                " bytes, the file has " + std::to_string(image.size());
        return false;
    }
    return true;
}

bool readInesImage(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
    struct stat st {};
    if (stat(path.c_str(), &st) != 0) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = "cannot open " + path + ": it is a folder, not an iNES image";
        return false;
    }
    FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    image.clear();
    uint8_t chunk[65536];
    bool tooLarge = false;
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (image.size() + got > MaxImageBytes) {
            tooLarge = true;
            break;
        }
        image.insert(image.end(), chunk, chunk + got);
    }
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        error = "cannot read " + path + ": " + std::strerror(readErrno);
        return false;
    }
    if (tooLarge) {
        error = path + " is not an iNES image (larger than " + std::to_string(MaxImageBytes >> 20) +
                " MiB)";
        return false;
    }
    return checkInesImage(path, image, error);
}

}  // namespace runnes
