/*
 * Holds the process-wide Song, obtains and clears its Pattern blocks in initSong, and flattens it
 * to bytes in songSnapshot, which, like cellAt, dereferences the Pattern pointers and so may run
 * only after initSong has succeeded.
 */
#include "song/song.h"

#include <cstdlib>
#include <cstring>
#include <new>

namespace vorbix {

Song gSong = {{}, {}, 1, 6, {}, {}, {}, {}, {}};

bool initSong() {
    std::memset(gSong.instruments, 0, sizeof gSong.instruments);
    std::memset(gSong.sequences, 0, sizeof gSong.sequences);
    gSong.title.clear();
    gSong.author.clear();
    gSong.copyright.clear();
    for (int p = 0; p < PatternCount; ++p) {
        // Blocks from an earlier call are kept, so after a failure a new call asks only for those
        // still absent.
        if (gSong.patterns[p] != nullptr) {
            continue;
        }
        // A block of 2048 bytes as the design has it; the Cells use 1792.
        void* block = std::malloc(PatternBlockBytes);
        if (block == nullptr) {
            return false;
        }
        gSong.patterns[p] = new (block) Pattern;
    }
    for (int p = 0; p < PatternCount; ++p) {
        std::memset(gSong.patterns[p], 0, PatternCellBytes);
    }
    return true;
}

std::vector<uint8_t> songSnapshot() {
    std::vector<uint8_t> out;
    auto add = [&out](const void* data, size_t size) {
        const auto* bytes = static_cast<const uint8_t*>(data);
        out.insert(out.end(), bytes, bytes + size);
    };
    for (int p = 0; p < PatternCount; ++p) {
        add(gSong.patterns[p], PatternCellBytes);
    }
    add(gSong.orderList, sizeof gSong.orderList);
    add(&gSong.songLength, sizeof gSong.songLength);
    add(&gSong.speed, sizeof gSong.speed);
    add(gSong.instruments, sizeof gSong.instruments);
    add(gSong.sequences, sizeof gSong.sequences);
    // Each length goes before its text, so that "ab", "c" and "a", "bc" give different bytes
    // although the joined letters are the same.
    for (const std::string* text : {&gSong.title, &gSong.author, &gSong.copyright}) {
        const uint32_t length = static_cast<uint32_t>(text->size());
        add(&length, sizeof length);
        add(text->data(), text->size());
    }
    return out;
}

}  // namespace vorbix
