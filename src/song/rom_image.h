// The cartridge image builder.
//
// The image is an iNES file of 40976 bytes: the 16-byte header, the player at
// CPU address 0x8000, the song file right behind it, zero fill up to the
// vectors at 0xFFFA, and 8 KiB of zero CHR memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace vorbix {

constexpr int CartridgeHeaderBytes = 16;
constexpr int RomImageBytes = 40976;  // header + 32 KiB PRG + 8 KiB CHR
constexpr int PlayerFileMaxBytes = 16384;
constexpr int SongFileMaxBytes = 32768;
constexpr int PlayerAndSongMaxBytes = 32762;  // room in PRG before the vectors
constexpr const char* PlayerFileName = "playvbx.prg";

// The bytes by which `playerBytes` and `songBytes` together pass the room
// before the vectors; 0 when they fit.
size_t cartridgeExcess(size_t playerBytes, size_t songBytes);
// Empty when they fit; else the one line that says so, beginning with the
// excess: "N bytes too big for the cartridge: player P + song S bytes, room
// 32762".
std::string cartridgeRoomProblem(size_t playerBytes, size_t songBytes);
constexpr const char* CartridgeRoomWords = "too big for the cartridge";

// Why buildRomImage failed.
enum class RomImageError {
    None,
    SongUnreadable,   // the song file cannot be read
    PlayerMissing,    // no player file found, or it cannot be read
    PlayerTooLarge,   // more than PlayerFileMaxBytes
    SongTooLarge,     // more than SongFileMaxBytes
    DoesNotFit,       // together more than PlayerAndSongMaxBytes
    ImageUnwritable,  // the image cannot be written
};

// What buildRomImage found out; read it whether or not the build succeeded.
struct RomImageReport {
    long songFileSize = -1;    // S_s in bytes once measured, else -1
    long playerFileSize = -1;  // S_p in bytes once measured, else -1
    RomImageError error = RomImageError::None;
    std::string message;  // on failure the text to show the user, else empty
};

// "playvbx.prg" in the current directory if it is there, else the one beside
// the running executable, else the one in the install's data directory.
// Empty when none exists.
std::string findPlayerFile();

// The 40976 bytes of the image for these player and song bytes; empty when
// the two together do not fit (more than PlayerAndSongMaxBytes).
std::vector<uint8_t> layOutRomImage(const uint8_t* player, size_t playerSize, const uint8_t* song,
                                    size_t songSize);
// The same image laid out in `image`, whose storage is reused; false (and
// `image` emptied) when they do not fit.
bool layOutRomImage(const uint8_t* player, size_t playerSize, const uint8_t* song, size_t songSize,
                    std::vector<uint8_t>& image);

// Writes the 40976-byte image `imageFileName` from the player file and the
// song file `songFileName`. `playerFileName` null means findPlayerFile().
// Prints nothing. True when the whole image was written. False with
// report.error and report.message set when a file cannot be opened, read or
// written, or the two do not fit the layout ("apsvett!!!" when the player is
// missing); the image is then not created, or removed if it was left
// incomplete.
bool buildRomImage(const char* songFileName, const char* imageFileName, RomImageReport& report,
                   const char* playerFileName = nullptr);
// buildRomImage without the file: the image's bytes into `image`, with the
// same checks and report.
bool assembleRomImage(const char* songFileName, std::vector<uint8_t>& image, RomImageReport& report,
                      const char* playerFileName = nullptr);

}  // namespace vorbix
