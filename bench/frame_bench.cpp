// One frame's work (the template copy and every view) and one key's handling,
// on a pattern full of notes and effects so that no view takes a short path.
#include <benchmark/benchmark.h>

#include "core/key_table.h"
#include "edit/editor_state.h"
#include "editors/editors.h"
#include "platform/headless/headless.h"
#include "preview/preview.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "screen/templates.h"
#include "screen/views.h"
#include "song/song.h"

namespace {

using namespace vorbix;

HeadlessPlatform platform;

void prepare() {
    gPlatform = &platform;
    resetProgramState();
    allocateScreenBuffer();
    buildFrequencyTable();
    for (int r = 0; r < PatternRowCount; ++r) {
        for (int c = 0; c < ChannelCount; ++c) {
            cellAt(0, r, c) = Cell{uint8_t(1 + (r + c) % 12),
                                   uint8_t(r % 8),
                                   0,
                                   1,
                                   uint8_t(r % 16),
                                   uint8_t(c),
                                   uint8_t(r % 16)};
        }
    }
    for (int i = 0; i < 40; ++i) {
        gSong.orderList[i] = static_cast<uint8_t>(i % 32);
    }
    gSong.songLength = 40;
    gEditor.orderCursor = 20;
    gEditor.currentRow = 20;
}

void BM_Frame(benchmark::State& state) {
    prepare();
    gEditor.editMode = static_cast<EditMode>(state.range(0));
    const TextCell* page = mainTemplate();
    for (auto _ : state) {
        copyMainTemplate(page);
        composeFrame();
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Frame)->Arg(0)->Arg(1)->Arg(2);

// The same frame with the Files panel full: a page of entries (long names
// among them), the highlight and a message that goes on under the panel.
void BM_FrameWithFilesPanel(benchmark::State& state) {
    prepare();
    resetFilesPanel();
    for (int i = 0; i < 40; ++i) {
        gFilesPanel.folder.entries.push_back(
            {"song number " + std::to_string(i) + ".vbx", i < 3, uint64_t(779 * i)});
    }
    moveFilesHighlight(5);
    gFilesPanel.message = "saved song number 5.vbx, 3895 bytes";
    const TextCell* page = mainTemplate();
    for (auto _ : state) {
        copyMainTemplate(page);
        composeFrame();
        benchmark::ClobberMemory();
    }
    resetFilesPanel();
}
BENCHMARK(BM_FrameWithFilesPanel);

// A typed note (with its preview tone) alternating with the Up that undoes
// the row advance, so the cursor stays put however long the run.
void BM_PatternKey(benchmark::State& state) {
    prepare();
    const uint8_t keys[2] = {44, 72};
    int i = 0;
    for (auto _ : state) {
        gEditor.currentKey = keys[i];
        i ^= 1;
        runKeyRows(KeyStep::Dispatch, KeyArea::Pattern);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PatternKey);

// Insert and Backspace move 63 Cells each: the dearest keys of the editor.
void BM_PatternRowShift(benchmark::State& state) {
    prepare();
    gEditor.currentRow = 1;
    const uint8_t keys[2] = {82, 14};
    int i = 0;
    for (auto _ : state) {
        gEditor.currentKey = keys[i];
        if (i == 0) {
            gEditor.currentRow = 1;
        }
        i ^= 1;
        runKeyRows(KeyStep::Dispatch, KeyArea::Pattern);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PatternRowShift);

}  // namespace
