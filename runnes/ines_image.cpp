#include "ines_image.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "files/file_io.h"

namespace runnes {

namespace {

constexpr size_t HeaderBytes = 16;
constexpr size_t TrainerBytes = 512;
constexpr size_t PrgUnit = 16384;
constexpr size_t ChrUnit = 8192;

// NES 2.0 widens the unit counts with a nibble of byte 9; the nibble value
// 0xF switches to an exponent form, whose size is taken as unknown (0).
size_t romBytes(uint8_t low, uint8_t highNibble, size_t unit, bool nes20) {
    if (!nes20) {
        return low * unit;
    }
    if (highNibble == 0xF) {
        unsigned exponent = low >> 2, multiplier = (low & 3) * 2 + 1;
        if (exponent > 30) {
            return 0;
        }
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

std::string headerDiagnosis(const std::vector<uint8_t>& image) {
    if (image.size() < HeaderBytes) {
        return {};
    }
    const bool nes20 = (image[7] & 0x0C) == 0x08;
    unsigned mapper = (image[6] >> 4) | (image[7] & 0xF0);
    if (nes20) {
        mapper |= unsigned(image[8] & 0x0F) << 8;
    }
    if (mapper != 0) {
        return "its header asks for mapper " + std::to_string(mapper) +
               ", which the core does not have; images from vorbix and vbxtool use mapper 0";
    }
    if (nes20 && ((image[9] & 0x0F) == 0x0F || (image[9] >> 4) == 0x0F)) {
        char byte9[8];
        std::snprintf(byte9, sizeof byte9, "%02X", image[9]);
        return std::string("its NES 2.0 header gives a memory size in exponent form (byte 9 = ") +
               byte9 + "), which the core does not take; images from vorbix and vbxtool use " +
               "plain iNES headers";
    }
    if (nes20) {
        return "its NES 2.0 header (bytes 8 to 15) asks for what the core does not have; images "
               "from vorbix and vbxtool use plain iNES headers";
    }
    return {};
}

bool readInesImage(const std::string& path, std::vector<uint8_t>& image, std::string& error) {
    // Only a regular file is read: a pipe or device would hold runnes until
    // someone writes to it, or for ever.
    std::string why;
    int code = 0;
    if (!vorbix::readWholeFile(path, MaxImageBytes, image, why, &code)) {
        if (code == vorbix::NotARegularFile) {
            error = path + " is not a regular file; runnes plays .nes files";
        } else if (code == EISDIR) {
            error = "cannot open " + path + ": it is a folder, not an iNES image";
        } else {
            error = "cannot open " + path + ": " + why;
        }
        return false;
    }
    if (image.size() > MaxImageBytes) {
        error = path + " is not an iNES image (larger than " + std::to_string(MaxImageBytes >> 20) +
                " MiB)";
        return false;
    }
    return checkInesImage(path, image, error);
}

}  // namespace runnes
