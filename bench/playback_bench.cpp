// The playback inside the editor, on a large song: F9 up to the first sound
// rendered (the image built, its song patched into the machine, the player's
// reset run), a typed note heard through the NES (the main thread's part),
// an edit put under the running machine, and one display frame of sound.
// The counter images_loaded tells how many images the core loaded over the
// run (each costs about 14 ms and 1.5 MB the core never gives back). Run it
// from the build folder, where playvbx.prg is: `cd build && bench/playback_bench`.
#include <benchmark/benchmark.h>

#include <vector>

#include "edit/editor_state.h"
#include "platform/headless/headless.h"
#include "playback/playback.h"
#include "song/song.h"

namespace {

using namespace vorbix;

HeadlessPlatform platform;

bool prepare(benchmark::State& state) {
    gPlatform = &platform;
    resetProgramState();
    for (int p = 0; p < PatternCount; ++p) {
        for (int r = 0; r < PatternRowCount; ++r) {
            for (int c = 0; c < ChannelCount; ++c) {
                cellAt(p, r, c) = Cell{
                    uint8_t(1 + (r + c + p) % 12), uint8_t(2 + r % 4), 0, uint8_t(1 + c), 0, 0, 0};
            }
        }
    }
    for (int i = 0; i < MaxSongLength; ++i) {
        gSong.orderList[i] = static_cast<uint8_t>(i % PatternCount);
    }
    gSong.songLength = MaxSongLength;
    for (Instrument& instrument : gSong.instruments) {
        instrument.dutyCycle = 2;
        instrument.holdNote = 1;
        instrument.envFix = 1;
        instrument.volume = 12;
    }
    if (!openPlayback()) {
        state.SkipWithError(gPlayback.unavailable.c_str());
        return false;
    }
    return true;
}

void BM_StartToFirstSound(benchmark::State& state) {
    if (!prepare(state)) {
        return;
    }
    std::vector<int16_t> block(2 * 64);
    for (auto _ : state) {
        playSongFrom(0, 0);
        playbackMachine().renderSound(block.data(), 64);
        benchmark::DoNotOptimize(block.data());
    }
    state.counters["images_loaded"] = playbackMachine().imagesLoaded();
    closePlayback();
}
BENCHMARK(BM_StartToFirstSound)->Unit(benchmark::kMillisecond);

void BM_EditSwappedUnderTheRunningMachine(benchmark::State& state) {
    if (!prepare(state)) {
        return;
    }
    playSongFrom(0, 0);
    int edit = 0;
    for (auto _ : state) {
        // A note that differs from the one there: every pass is an edit.
        Cell& cell = cellAt(0, edit % PatternRowCount, 0);
        cell.note = static_cast<uint8_t>(cell.note % 12 + 1);
        ++edit;
        // Edits go under the machine at most once in three frames.
        for (int frame = 0; frame < 3; ++frame) {
            updatePlayback();
        }
    }
    state.counters["swap_ms"] = playbackMachine().lastSwapMs();
    state.counters["images_loaded"] = playbackMachine().imagesLoaded();
    closePlayback();
}
BENCHMARK(BM_EditSwappedUnderTheRunningMachine)->Unit(benchmark::kMillisecond);

void BM_TypedNoteHeardThroughTheNes(benchmark::State& state) {
    if (!prepare(state)) {
        return;
    }
    int note = 0;
    for (auto _ : state) {
        const Cell cell{
            uint8_t(1 + note % 12), uint8_t(2 + note % 3), 0, uint8_t(1 + note % 4), 0, 0, 0};
        previewNoteOnNes(note % ChannelCount, cell);
        ++note;
    }
    state.counters["images_loaded"] = playbackMachine().imagesLoaded();
    closePlayback();
}
BENCHMARK(BM_TypedNoteHeardThroughTheNes)->Unit(benchmark::kMillisecond);

void BM_OneDisplayFrameOfSound(benchmark::State& state) {
    if (!prepare(state)) {
        return;
    }
    playSongFrom(0, 0);
    std::vector<int16_t> block(2 * 686);
    for (auto _ : state) {
        playbackMachine().renderSound(block.data(), 686);
        updatePlayback();
        benchmark::DoNotOptimize(block.data());
    }
    closePlayback();
}
BENCHMARK(BM_OneDisplayFrameOfSound)->Unit(benchmark::kMicrosecond);

}  // namespace
