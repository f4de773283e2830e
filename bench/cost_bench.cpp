// What measuring the cost takes: a pattern of 64 busy rows measured after an
// edit at speeds 1, 3 and 6, a long song, and the main thread's share of a
// typed note with the cost watch off, measuring at once, and handing over
// to its thread, and the whole iteration of a typed key with the watch off
// and on. Run from the build folder, where playvbx.prg is.
#include <benchmark/benchmark.h>

#include "core/key_table.h"
#include "core/process_state.h"
#include "core/program.h"
#include "cost/cost_watch.h"
#include "edit/editor_state.h"
#include "editors/editors.h"
#include "platform/headless/headless.h"
#include "preview/preview.h"
#include "screen/console.h"
#include "song/song.h"

namespace {

using namespace vorbix;

HeadlessPlatform platform;

// Every cell of pattern 0 a note with an instrument and an effect, `entries`
// order entries of it, `speed` frames a row.
void prepare(int entries, int speed) {
    gPlatform = &platform;
    resetProgramState();
    allocateScreenBuffer();
    buildFrequencyTable();
    const uint8_t effects[4] = {3, 7, 1, 0xC};
    for (int r = 0; r < PatternRowCount; ++r) {
        for (int c = 0; c < ChannelCount; ++c) {
            cellAt(0, r, c) = Cell{uint8_t(1 + (r * 5 + c) % 12),
                                   uint8_t(1 + r % 5),
                                   0,
                                   1,
                                   effects[c],
                                   0,
                                   uint8_t(1 + r % 8)};
        }
    }
    gSong.instruments[0].volume = 15;
    gSong.instruments[0].envFix = 1;
    gSong.instruments[0].holdNote = 1;
    gSong.songLength = entries;
    for (int i = 0; i < entries; ++i) {
        gSong.orderList[i] = 0;
    }
    cellAt(0, 0, 3).effect = 0xF;
    cellAt(0, 0, 3).paramHigh = uint8_t(speed >> 4);
    cellAt(0, 0, 3).paramLow = uint8_t(speed & 15);
}

void BM_MeasurePatternAfterEdit(benchmark::State& state) {
    prepare(1, int(state.range(0)));
    if (editorPlayer().empty()) {
        state.SkipWithError("no playvbx.prg here: run from the build folder");
        return;
    }
    for (auto _ : state) {
        CostFigures f = measureFigures(editorPlayer(), currentSongFile(), 0);
        benchmark::DoNotOptimize(f.cost.worst);
    }
}
BENCHMARK(BM_MeasurePatternAfterEdit)->Arg(1)->Arg(3)->Arg(6)->Unit(benchmark::kMillisecond);

void BM_MeasureLongSong(benchmark::State& state) {
    prepare(int(state.range(0)), 6);
    if (editorPlayer().empty()) {
        state.SkipWithError("no playvbx.prg here: run from the build folder");
        return;
    }
    for (auto _ : state) {
        CostFigures f = measureFigures(editorPlayer(), currentSongFile(), 0);
        benchmark::DoNotOptimize(f.cost.worst);
    }
}
BENCHMARK(BM_MeasureLongSong)->Arg(16)->Arg(64)->Unit(benchmark::kMillisecond);

// A typed note and the Up that takes the cursor back, each followed by the
// watch's look at the Song: the main thread's whole share of a key.
void BM_KeyWithCostWatch(benchmark::State& state) {
    prepare(16, 6);
    const auto mode = static_cast<CostWatchMode>(state.range(0));
    gCostWatch.setMode(mode);
    const uint8_t keys[2] = {44, 72};
    int i = 0;
    for (auto _ : state) {
        gEditor.currentKey = keys[i];
        i ^= 1;
        runKeyRows(KeyStep::Dispatch, KeyArea::Pattern);
        // Alternate notes, so that every typed key changes the Song.
        cellAt(0, gEditor.currentRow, 0).note = uint8_t(1 + i);
        benchmark::DoNotOptimize(gCostWatch.update(0, true));
    }
    gCostWatch.setMode(CostWatchMode::Off);
}
BENCHMARK(BM_KeyWithCostWatch)
    ->Arg(int(CostWatchMode::Off))
    ->Arg(int(CostWatchMode::Inline))
    ->Arg(int(CostWatchMode::Background))
    ->Unit(benchmark::kMicrosecond);

// A whole main-loop iteration of a typed note and of the Up after it, as
// the window runs them (the key, its undo step, the watch, the frame), on a
// song of 64 order entries whose run takes a quarter of a second.
void BM_TypedKeyIteration(benchmark::State& state) {
    resetProcessState();
    prepare(64, 6);
    initialize();
    const auto mode = static_cast<CostWatchMode>(state.range(0));
    gCostWatch.setMode(mode);
    const uint8_t keys[2] = {44, 72};
    int i = 0;
    for (auto _ : state) {
        platform.queueKey(keys[i]);
        i ^= 1;
        runIteration();
    }
    gCostWatch.setMode(CostWatchMode::Off);
}
BENCHMARK(BM_TypedKeyIteration)
    ->Arg(int(CostWatchMode::Off))
    ->Arg(int(CostWatchMode::Background))
    ->Unit(benchmark::kMicrosecond);

}  // namespace
