/*
 * Puts a player file and a song file together into one cartridge image, in memory or on disk.
 * buildRomImage leaves the work to assembleRomImage, which reads both files, checks their sizes
 * and hands the bytes to layOutRomImage; the output file is touched only after all of that has
 * succeeded. The room before the vectors is judged by the same sum in the layout and in the
 * message shown to the user. Failures of the file-based functions go through one helper that fills
 * the caller's report.
 */
#include "song/rom_image.h"

#include <cstring>
#include <vector>

#include "files/file_io.h"
#include "song/player_interface.h"
#include "song/song_codec.h"

namespace vorbix {

namespace {

// The 2 and the 1 are the iNES sizes in units of 16 KiB PRG and 8 KiB CHR, so they must agree with
// RomImageBytes. The bytes not listed are zero.
constexpr uint8_t CartridgeHeader[CartridgeHeaderBytes] = {0x4E, 0x45, 0x53, 0x1A, 0x02, 0x01};
// 16 header bytes + (0xFFFA - 0x8000) = 16 + 32762 = 32778.
constexpr int VectorsOffset = 32778;  // file offset of CPU address 0xFFFA
constexpr uint16_t NmiVector = player::NmiEntry;
constexpr uint16_t ResetVector = player::ResetEntry;
constexpr uint16_t IrqVector = player::ResetEntry;
constexpr int ChrBytes = 8192;

// Reads the whole of `fileName` into `buffer`, taking at most `limit` + 1
// bytes so that a file above the limit is seen as such without reading it all.
bool readLimited(const std::string& fileName, std::vector<uint8_t>& buffer, size_t limit,
                 long& size, std::string& error) {
    // `size` is set only after a successful read, so a failed one leaves the report's -1 in place.
    if (!readWholeFile(fileName, limit, buffer, error)) {
        return false;
    }
    size = static_cast<long>(buffer.size());
    return true;
}

std::string cannot(const char* what, const std::string& fileName, const std::string& why) {
    return std::string("Cannot ") + what + " " + fileName + ": " + why + "\n";
}

// Returns false so that a caller can record the failure and leave in one statement.
bool fail(RomImageReport& report, RomImageError error, std::string message) {
    report.error = error;
    report.message = std::move(message);
    return false;
}

// Low byte first, as the 6502 reads an address: 0x8015 is stored as 0x15, 0x80.
void putWord(std::vector<uint8_t>& image, size_t at, uint16_t word) {
    image[at] = static_cast<uint8_t>(word & 0xFF);
    image[at + 1] = static_cast<uint8_t>(word >> 8);
}

}  // namespace

// The first regular file found wins, so a player in the current directory hides the one beside the
// program and the installed one.
std::string findPlayerFile() {
    if (isRegularFile(PlayerFileName)) {
        return PlayerFileName;
    }
    // An empty directory name must be skipped: joined with "/" it would look in the root
    // directory.
    const std::string besideProgram = programDirectory();
    if (!besideProgram.empty()) {
        const std::string path = besideProgram + "/" + PlayerFileName;
        if (isRegularFile(path)) {
            return path;
        }
    }
#ifdef VORBIX_DATA_DIR
    // This last place exists only in builds that define VORBIX_DATA_DIR.
    const std::string installed = std::string(VORBIX_DATA_DIR) + "/" + PlayerFileName;
    if (isRegularFile(installed)) {
        return installed;
    }
#endif
    return {};
}

std::vector<uint8_t> layOutRomImage(const uint8_t* player, size_t playerSize, const uint8_t* song,
                                    size_t songSize) {
    std::vector<uint8_t> image;
    // The result can be ignored here: when the two do not fit, the image comes back empty, which
    // is this form's sign of failure.
    layOutRomImage(player, playerSize, song, songSize, image);
    return image;
}

bool layOutRomImage(const uint8_t* player, size_t playerSize, const uint8_t* song, size_t songSize,
                    std::vector<uint8_t>& image) {
    // Tested before any copying, as the copies below have no bounds of their own. At exactly 32762
    // bytes the song ends at file offset 16 + 32762 = 32778, right where the vectors begin.
    if (playerSize + songSize > PlayerAndSongMaxBytes) {
        image.clear();
        return false;
    }
    // Laid out whole, zero-filled, so that the vectors and the CHR memory
    // land where the layout puts them.
    image.assign(RomImageBytes, 0);
    std::memcpy(image.data(), CartridgeHeader, CartridgeHeaderBytes);
    const size_t playerAt = CartridgeHeaderBytes;
    // The song has no fixed address: it starts at CPU address 0x8000 plus the player's size, so
    // the player file must be copied at its exact length, without padding.
    const size_t songAt = playerAt + playerSize;
    std::memcpy(image.data() + playerAt, player, playerSize);
    std::memcpy(image.data() + songAt, song, songSize);
    // The CPU fixes the order of the three words: NMI at 0xFFFA, RESET at 0xFFFC, IRQ/BRK at
    // 0xFFFE.
    putWord(image, VectorsOffset, NmiVector);
    putWord(image, VectorsOffset + 2, ResetVector);
    putWord(image, VectorsOffset + 4, IrqVector);
    // 32778 + 6 + 8192 = 40976.
    static_assert(VectorsOffset + 6 + ChrBytes == RomImageBytes, "CHR memory ends the image");
    return true;
}

bool buildRomImage(const char* songFileName, const char* imageFileName, RomImageReport& report,
                   const char* playerFileName) {
    std::vector<uint8_t> image;
    // Assembling comes first, so a song or player that fails a check leaves an existing image file
    // as it was.
    if (!assembleRomImage(songFileName, image, report, playerFileName)) {
        return false;
    }
    // Written whole or not at all: a cut-off image would play garbage.
    std::string why;
    if (!writeWholeFile(imageFileName, image.data(), image.size(), why)) {
        return fail(report, RomImageError::ImageUnwritable, cannot("write", imageFileName, why));
    }
    return true;
}

size_t cartridgeExcess(size_t playerBytes, size_t songBytes) {
    const size_t together = playerBytes + songBytes;
    // Compared before subtracting, because the unsigned difference would wrap to a huge number for
    // sizes that fit. 8000 + 24800 = 32800 gives 38.
    return together > size_t(PlayerAndSongMaxBytes) ? together - PlayerAndSongMaxBytes : 0;
}

std::string cartridgeRoomProblem(size_t playerBytes, size_t songBytes) {
    const size_t excess = cartridgeExcess(playerBytes, songBytes);
    if (excess == 0) {
        return "";
    }
    // For a player of 8000 and a song of 24800 bytes: "38 bytes too big for the cartridge: player
    // 8000 + song 24800 bytes, room 32762". There is no line end; assembleRomImage adds one.
    return std::to_string(excess) + (excess == 1 ? " byte" : " bytes") + " " + CartridgeRoomWords +
           ": player " + std::to_string(playerBytes) + " + song " + std::to_string(songBytes) +
           " bytes, room " + std::to_string(PlayerAndSongMaxBytes);
}

bool assembleRomImage(const char* songFileName, std::vector<uint8_t>& image, RomImageReport& report,
                      const char* playerFileName) {
    // Clears what an earlier run left, so that sizes not reached this time read -1.
    report = RomImageReport{};
    std::vector<uint8_t> song;
    std::vector<uint8_t> player;

    std::string why;
    // A song file of the second form may be larger than the cartridge holds:
    // it is read whole to say by how much.
    if (!readLimited(songFileName, song, SongFileLargestBytes, report.songFileSize, why)) {
        return fail(report, RomImageError::SongUnreadable, cannot("read", songFileName, why));
    }
    const std::string playerPath = playerFileName != nullptr ? playerFileName : findPlayerFile();
    // An empty path means the search found nothing; it is tested first so that no read is tried
    // with it.
    if (playerPath.empty() ||
        !readLimited(playerPath, player, PlayerFileMaxBytes, report.playerFileSize, why)) {
        return fail(report, RomImageError::PlayerMissing, "apsvett!!!");
    }
    // An oversized file still counts as read, cut at one byte above the limit, so its size has to
    // be tested here. The message says "more than" because the true size is not known.
    if (report.playerFileSize > PlayerFileMaxBytes) {
        return fail(report, RomImageError::PlayerTooLarge,
                    playerPath + " is too large: more than " + std::to_string(PlayerFileMaxBytes) +
                        " bytes\n");
    }
    if (report.songFileSize > SongFileLargestBytes) {
        return fail(report, RomImageError::SongTooLarge,
                    std::string(songFileName) + " is too large: more than " +
                        std::to_string(SongFileLargestBytes) + " bytes, no song is\n");
    }
    // Both sizes come from successful reads by now, so neither is the -1 that the cast would turn
    // into a huge number.
    const std::string room = cartridgeRoomProblem(static_cast<size_t>(report.playerFileSize),
                                                  static_cast<size_t>(report.songFileSize));
    if (!room.empty()) {
        return fail(report, RomImageError::DoesNotFit, room + "\n");
    }

    // The only assignment to `image`: on each failure above the caller's bytes stay as they were.
    // The room check has passed, so the layout cannot come back empty.
    image = layOutRomImage(player.data(), static_cast<size_t>(report.playerFileSize), song.data(),
                           static_cast<size_t>(report.songFileSize));
    return true;
}

}  // namespace vorbix
