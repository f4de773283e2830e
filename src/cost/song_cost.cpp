#include "cost/song_cost.h"

#include <algorithm>
#include <cstdio>

#include "machine/cpu6502.h"
#include "song/player_interface.h"
#include "song/rom_image.h"
#include "song/song_codec.h"

namespace vorbix {

namespace {

constexpr int EntrySlots = 256;  // the player's entry byte
constexpr int TimesThrough = 2;  // the song once, and its loop once more

// The 32 KiB of PRG of the cartridge image, as the CPU sees them from $8000.
std::vector<uint8_t> prgOf(const std::vector<uint8_t>& image) {
    return std::vector<uint8_t>(image.begin() + CartridgeHeaderBytes,
                                image.begin() + CartridgeHeaderBytes + 0x8000);
}

PlayerRam ramOf(const cpu6502::NsfMachine& machine) {
    PlayerRam ram;
    const std::bitset<2048>& written = machine.ramWritten();
    for (int a = 0; a < 2048; ++a) {
        if (written[static_cast<size_t>(a)]) {
            (a < 0x100 ? ram.zeroPage : a < 0x200 ? ram.stack : ram.other) += 1;
        }
    }
    return ram;
}

// Runs the image's player from its start bytes until the song has come round
// (each row started at most TimesThrough times), F00 stops it, the frame
// limit, or, with `onlyEntry` set, the position leaves entry 0.
SongCost run(const std::vector<uint8_t>& image, int songLength, uint64_t frameLimit,
             bool onlyEntry) {
    SongCost cost;
    cost.songLength = songLength;
    cost.rowWorst.assign(static_cast<size_t>(std::max(songLength, 1)), {});
    cpu6502::NsfMachine machine(prgOf(image));
    machine.recordWrites(false);
    if (!machine.init()) {
        cost.error = "the player's init " + machine.error();
        return cost;
    }
    std::vector<std::array<uint8_t, PatternRowCount>> starts(EntrySlots);
    uint64_t total = 0;
    for (uint64_t f = 0; f < frameLimit; ++f) {
        if (!machine.play()) {
            cost.error = "the player's " + machine.error();
            return cost;
        }
        const int entry = machine.peek(player::PlayingEntryRam);
        const int row = machine.peek(player::PlayingRowRam) & (PatternRowCount - 1);
        if (machine.peek(player::PlayingFrameRam) == 0) {
            uint8_t& times = starts[static_cast<size_t>(entry)][static_cast<size_t>(row)];
            if (times == TimesThrough || (onlyEntry && entry != 0)) {
                break;
            }
            ++times;
        }
        const auto cycles = static_cast<uint32_t>(machine.lastCallCycles());
        ++cost.frames;
        total += cycles;
        if (entry < songLength) {
            uint32_t& worst = cost.rowWorst[static_cast<size_t>(entry)][static_cast<size_t>(row)];
            worst = std::max(worst, cycles);
        }
        if (cycles > cost.worst) {
            cost.worst = cycles;
            cost.worstEntry = entry;
            cost.worstRow = row;
        }
        if (machine.peek(player::StoppedRam) != 0) {
            cost.stopped = true;
            break;
        }
        cost.cut = f + 1 == frameLimit;
    }
    cost.average = cost.frames == 0 ? 0 : double(total) / double(cost.frames);
    cost.ram = ramOf(machine);
    return cost;
}

// The song's first-form layout, or false when the header cannot be read.
bool songLayout(const std::vector<uint8_t>& song, int& length, size_t& orderAt) {
    if (song.size() < size_t(SongFileHeaderBytes)) {
        return false;
    }
    length = song[SongHeaderLengthAt];
    orderAt = size_t(SongFileHeaderBytes) +
              size_t(PackedInstrumentBytes) * song[SongHeaderInstrumentCountAt];
    return length > 0 && orderAt + size_t(length) <= song.size();
}

}  // namespace

int SongCost::rowsOver(uint32_t budget) const {
    int over = 0;
    for (const auto& rows : rowWorst) {
        over += static_cast<int>(
            std::count_if(rows.begin(), rows.end(), [&](uint32_t c) { return c > budget; }));
    }
    return over;
}

CartridgeBytes cartridgeBytes(const std::vector<uint8_t>& player,
                              const std::vector<uint8_t>& song) {
    CartridgeBytes bytes;
    bytes.player = static_cast<long>(player.size());
    const size_t announced = song.size() >= size_t(SongFileHeaderBytes)
                                 ? std::min(announcedSongFileBytes(song.data()), song.size())
                                 : song.size();
    bytes.songFirstForm = static_cast<long>(announced);
    bytes.songExtension = static_cast<long>(song.size() - announced);
    bytes.free = PlayerAndSongMaxBytes - bytes.player - static_cast<long>(song.size());
    return bytes;
}

SongCost measureSong(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song,
                     uint64_t frameLimit) {
    SongCost cost;
    int length = 0;
    size_t orderAt = 0;
    const CartridgeBytes bytes = cartridgeBytes(player, song);
    if (!songLayout(song, length, orderAt)) {
        cost.error = "the song file's header is damaged";
    } else if (bytes.free < 0) {
        cost.error = "player and song do not fit the cartridge";
    } else {
        cost = run(layOutRomImage(player.data(), player.size(), song.data(), song.size()), length,
                   frameLimit, false);
    }
    cost.bytes = bytes;
    return cost;
}

std::array<uint32_t, PatternRowCount> patternRowWorst(const std::vector<uint8_t>& player,
                                                      const std::vector<uint8_t>& song,
                                                      const SongCost& cost, int pattern,
                                                      bool* played) {
    std::array<uint32_t, PatternRowCount> rows{};
    int length = 0;
    size_t orderAt = 0;
    if (!songLayout(song, length, orderAt)) {
        return rows;
    }
    bool found = false;
    for (int e = 0; e < length && e < static_cast<int>(cost.rowWorst.size()); ++e) {
        if (song[orderAt + size_t(e)] != pattern) {
            continue;
        }
        const auto& entryRows = cost.rowWorst[static_cast<size_t>(e)];
        for (int r = 0; r < PatternRowCount; ++r) {
            rows[size_t(r)] = std::max(rows[size_t(r)], entryRows[size_t(r)]);
            found = found || entryRows[size_t(r)] != 0;
        }
    }
    if (played != nullptr) {
        *played = found;
    }
    if (found || player.size() + song.size() > size_t(PlayerAndSongMaxBytes)) {
        return rows;
    }
    // Alone: the first order entry names the pattern, and the run ends when
    // the position moves on from it.
    std::vector<uint8_t> alone = song;
    alone[orderAt] = static_cast<uint8_t>(pattern);
    const SongCost own =
        run(layOutRomImage(player.data(), player.size(), alone.data(), alone.size()), length,
            CostFrameLimit, true);
    if (own.error.empty()) {
        rows = own.rowWorst[0];
    }
    return rows;
}

std::string groupedNumber(uint64_t value) {
    std::string digits = std::to_string(value);
    for (int at = static_cast<int>(digits.size()) - 3; at > 0; at -= 3) {
        digits.insert(static_cast<size_t>(at), ",");
    }
    return digits;
}

}  // namespace vorbix
