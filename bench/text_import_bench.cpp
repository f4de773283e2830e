// The NES trackers' text export: how fast a large song is read and written.
// A foreign file of 127 frames over 32 full patterns (every row of every
// channel a note, an instrument, a volume and two effects), and our own
// export of a song with every cell full, read back through its carrier.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "core/process_state.h"
#include "song/text_export.h"
#include "song/text_import.h"

namespace {

using namespace vorbix;

// Builds the foreign text in reading order: header, macros and instruments, track, order list,
// then the patterns. Only the first four columns carry notes. COLUMNS gives them two effect fields
// each and the fifth column one, so the cells written below must keep to those counts.
std::string largeForeignText() {
    std::string out = std::string(TextExportHeader) + "\n";
    char line[256];
    // Instruments run from 0 to 30, and cells pick theirs modulo 31, so no cell names an undefined
    // one. Raise both numbers together.
    for (int i = 0; i < 31; ++i) {
        std::snprintf(line, sizeof line, "MACRO 0 %d 2 5 0 : 15 14 13 12 11 10 9 8 7\n", i);
        out += line;
        std::snprintf(line, sizeof line, "INST2A03 %d %d -1 -1 -1 -1 \"i\"\n", i, i);
        out += line;
    }
    out += "TRACK 64 6 150 \"large\"\nCOLUMNS : 2 2 2 2 1\n";
    for (int f = 0; f < 127; ++f) {
        // Frames reuse the 32 patterns in turn, the same number in all five columns: frame 126
        // (7E) plays pattern 30 (1E).
        const int p = f % 32;
        std::snprintf(line, sizeof line, "ORDER %02X : %02X %02X %02X %02X %02X\n", f, p, p, p, p,
                      p);
        out += line;
    }
    static const char* const Notes[] = {"C-", "D#", "F#", "A-"};
    for (int p = 0; p < 32; ++p) {
        std::snprintf(line, sizeof line, "PATTERN %02X\n", p);
        out += line;
        for (int r = 0; r < 64; ++r) {
            std::snprintf(line, sizeof line, "ROW %02X", r);
            out += line;
            for (int c = 0; c < 4; ++c) {
                // For pattern 1, row 5, column 2 this gives " : F#3 03 5 412 051".
                std::snprintf(line, sizeof line, " : %s%d %02X %X 4%X%X 0%X%X",
                              c == 3 ? "" : Notes[(r + p) % 4], c == 3 ? 0 : 2 + r % 4,
                              (p + c) % 31, r % 16, p % 16, c, r % 16, p % 16);
                std::string cell = line;
                // The fourth column writes its pitch as one hex digit and "-#", so row 20 gives
                // "4-#". This replaces the text formatted above, which has no note name when c is
                // 3.
                if (c == 3) {
                    std::snprintf(line, sizeof line, " : %X-# %02X %X 4%X%X 0%X%X", r % 16,
                                  (p + c) % 31, r % 16, p % 16, c, r % 16, p % 16);
                    cell = line;
                }
                out += cell;
            }
            out += " : ... .. . ...\n";
        }
    }
    return out;
}

void BM_ImportForeign(benchmark::State& state) {
    const std::string text = largeForeignText();
    for (auto _ : state) {
        SongImage song;
        TextReport report;
        std::string error;
        // A refused text must end the run, or the time of a failed read would be reported as a
        // speed.
        if (!importSongText(text, {}, song, report, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(song.songLength);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ImportForeign)->Unit(benchmark::kMillisecond);

// Every cell of every pattern holds a note and an effect the text cannot
// say (F20), so the carrier has a line for each.
void fillEverything() {
    resetProcessState();
    for (int p = 0; p < PatternCount; ++p) {
        for (int r = 0; r < PatternRowCount; ++r) {
            for (int c = 0; c < ChannelCount; ++c) {
                // The first value stays within 1 to 12: row 5 of channel 2 gets 1 + 7 % 12 = 8.
                // The fifth is 0xF on odd rows and 0x4 on even ones.
                cellAt(p, r, c) = Cell{static_cast<uint8_t>(1 + (r + c) % 12),  3, 0, 1,
                                       static_cast<uint8_t>(r % 2 ? 0xF : 0x4), 2, 1};
            }
        }
    }
    gSong.songLength = MaxSongLength;
    for (int e = 0; e < MaxSongLength; ++e) {
        // Wrapping at PatternCount keeps each entry a valid pattern number.
        gSong.orderList[e] = static_cast<uint8_t>(e % PatternCount);
    }
}

void BM_ExportOwn(benchmark::State& state) {
    fillEverything();
    // Declared outside the loop so the size of the last export is still there for the counter.
    size_t bytes = 0;
    for (auto _ : state) {
        TextReport notSaid;
        bytes = exportSongText(notSaid).size();
        benchmark::DoNotOptimize(bytes);
    }
    state.counters["text_bytes"] = static_cast<double>(bytes);
}
BENCHMARK(BM_ExportOwn)->Unit(benchmark::kMillisecond);

void BM_ImportOwn(benchmark::State& state) {
    fillEverything();
    TextReport notSaid;
    // The export runs once, before the timed loop, so only the reading is measured.
    const std::string text = exportSongText(notSaid);
    for (auto _ : state) {
        SongImage song;
        TextReport report;
        std::string error;
        if (!importSongText(text, {}, song, report, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        benchmark::DoNotOptimize(song.songLength);
    }
    state.SetBytesProcessed(state.iterations() * static_cast<int64_t>(text.size()));
    state.counters["text_bytes"] = static_cast<double>(text.size());
}
BENCHMARK(BM_ImportOwn)->Unit(benchmark::kMillisecond);

}  // namespace
