/*
 * Measures how many processor cycles the player spends on a song in each frame and prints the
 * result as a table and a summary. The command line is checked first, then the song is read
 * through the loader that the caller passes in, then the player file is read, and both byte arrays
 * go to the measurement. Nothing reaches standard output until all of that has succeeded; usage
 * and error messages go to standard error. The table needs the song bytes as well as the measured
 * cost, because the pattern numbers are read straight from the order list.
 */
#include "vbxtool_cost.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "cost/song_cost.h"
#include "files/file_io.h"
#include "song/rom_image.h"
#include "song/song_codec.h"

namespace {

constexpr const char* CostUsage = "usage: vbxtool cost SONG.vbx [--budget N]\n";
// A budget larger than one whole NTSC frame is refused.
constexpr long BudgetLimit = vorbix::NtscFrameCycles;

// Returns the usage exit status so that callers can return the call itself; an empty reason prints
// the usage line alone.
int usage(const std::string& why) {
    if (!why.empty()) {
        std::fprintf(stderr, "vbxtool: %s\n", why.c_str());
    }
    std::fputs(CostUsage, stderr);
    return 2;
}

// The rows of one order entry, eight to a line: the row in hexadecimal as
// the editor numbers it, its worst frame, '!' after one over the budget, "-"
// for a row never played.
void printEntry(int entry, int pattern, const std::array<uint32_t, vorbix::PatternRowCount>& rows,
                uint32_t budget) {
    std::printf("entry %02X, pattern %02X:\n", entry, pattern);
    for (int r = 0; r < vorbix::PatternRowCount; ++r) {
        const uint32_t cycles = rows[size_t(r)];
        // Zero cycles marks a row that was never played. The dash is padded to the width of the
        // five-digit number, so the columns stay aligned.
        if (cycles == 0) {
            std::printf("  %02X     -%s", r, " ");
        } else {
            // A row exactly on the budget is not marked: with a budget of 2000, 2000 passes and
            // 2001 gets the mark.
            std::printf("  %02X %5u%s", r, cycles, cycles > budget ? "!" : " ");
        }
        if (r % 8 == 7) {
            std::printf("\n");
        }
    }
}

}  // namespace

int runCostCommand(int argc, char** argv, SongFileLoader load) {
    if (argc < 3) {
        return usage("");
    }
    const std::string songPath = argv[2];
    long budget = vorbix::DefaultCycleBudget;
    for (int i = 3; i < argc; ++i) {
        const std::string option = argv[i];
        if (option != "--budget") {
            return usage("cost: " + option + " is not an option of cost");
        }
        if (i + 1 >= argc) {
            return usage("--budget needs a number of cycles");
        }
        const std::string value = argv[++i];
        char* end = nullptr;
        budget = std::strtol(value.c_str(), &end, 10);
        // "12x" fails because parsing stops at the x, and a number too large for long comes back
        // as LONG_MAX, which the upper bound rejects.
        if (value.empty() || *end != '\0' || budget < 1 || budget > BudgetLimit) {
            return usage("--budget needs a number of cycles from 1 to " +
                         std::to_string(BudgetLimit) + ", not " + value);
        }
    }
    std::vector<uint8_t> song;
    std::string error;
    if (!load(songPath, song, error)) {
        std::fprintf(stderr, "vbxtool: %s\n", error.c_str());
        return 1;
    }
    const std::string playerPath = vorbix::findPlayerFile();
    std::vector<uint8_t> player;
    std::string why;
    if (playerPath.empty() ||
        !vorbix::readWholeFile(playerPath, vorbix::PlayerFileMaxBytes, player, why)) {
        std::fprintf(stderr, "vbxtool: the player %s is missing\n", vorbix::PlayerFileName);
        return 1;
    }
    const vorbix::SongCost cost = vorbix::measureSong(player, song);
    if (!cost.error.empty()) {
        std::fprintf(stderr, "vbxtool: %s: %s\n", songPath.c_str(), cost.error.c_str());
        return 1;
    }
    const auto limit = static_cast<uint32_t>(budget);
    // The order list follows the header and the packed instruments, one pattern number per byte;
    // with 3 instruments it starts 3 * PackedInstrumentBytes after the header.
    const size_t orderAt =
        size_t(vorbix::SongFileHeaderBytes) +
        size_t(vorbix::PackedInstrumentBytes) * song[vorbix::SongHeaderInstrumentCountAt];
    std::printf("%s: the player's cycles per frame, worst frame of each row (! over %ld)\n",
                songPath.c_str(), budget);
    for (int e = 0; e < cost.songLength; ++e) {
        printEntry(e, song[orderAt + size_t(e)], cost.rowWorst[size_t(e)], limit);
    }
    std::printf("frames: %llu%s\n", static_cast<unsigned long long>(cost.frames),
                cost.stopped ? " (F00 stops the song)"
                : cost.cut   ? " (cut: the song does not come round within an hour)"
                             : " (the song and its loop)");
    std::printf("average: %.0f cycles\n", cost.average);
    std::printf("worst: %u cycles (entry %02X, row %02X)\n", cost.worst, cost.worstEntry,
                cost.worstRow);
    const int over = cost.rowsOver(limit);
    std::printf("budget: %ld cycles, %d row%s over\n", budget, over, over == 1 ? "" : "s");
    const vorbix::CartridgeBytes& b = cost.bytes;
    std::printf("bytes: player %ld, song %ld (first form %ld, extension %ld), free %ld of %d\n",
                b.player, b.songFirstForm + b.songExtension, b.songFirstForm, b.songExtension,
                b.free, vorbix::PlayerAndSongMaxBytes);
    std::printf("RAM: %d bytes (zero page %d, stack %d, other %d)\n", cost.ram.total(),
                cost.ram.zeroPage, cost.ram.stack, cost.ram.other);
    // The full report is already printed by now, so a build that stops on this status still shows
    // which rows went over.
    return over > 0 ? 1 : 0;
}
