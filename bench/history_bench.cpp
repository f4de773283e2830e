// The undo history: the memory that 10,000 edits of each kind hold (as the
// heap sees it, and as the history counts it), the time one key's record
// takes, and the time of one undo.
//
// Counters: heap_bytes (the heap's growth over the 10,000 edits), history_bytes
// (History::memoryBytes), steps (the steps made and kept: an edit that puts
// back what a cell held makes none), bytes_per_step (heap_bytes / steps).
#include <benchmark/benchmark.h>
#include <malloc.h>

#include <functional>
#include <vector>

#include "core/key_table.h"
#include "edit/clipboard.h"
#include "edit/editor_state.h"
#include "edit/history.h"
#include "edit/session.h"
#include "editors/editors.h"
#include "platform/headless/headless.h"
#include "preview/preview.h"
#include "song/song.h"
#include "song/song_codec.h"

namespace {

using namespace vorbix;

constexpr int Edits = 10000;
constexpr uint8_t KeyRight = 77, KeyLeft = 75, KeyInsert = 82, KeyDelete = 83, KeyBackspace = 14;

HeadlessPlatform platform;
std::vector<uint8_t> songA, songB, songEmpty;

void fillSong() {
    resetProgramState();
    for (int p = 0; p < PatternCount; ++p) {
        for (int r = 0; r < PatternRowCount; ++r) {
            for (int c = 0; c < ChannelCount; ++c) {
                cellAt(p, r, c) = Cell{uint8_t(1 + (r + c + p) % 12),
                                       uint8_t(r % 8),
                                       0,
                                       1,
                                       uint8_t(r % 16),
                                       uint8_t(c),
                                       uint8_t(r % 16)};
            }
        }
    }
    for (int i = 0; i < 40; ++i) {
        gSong.orderList[i] = static_cast<uint8_t>(i % 8);
    }
    gSong.songLength = 40;
}

void prepare() {
    gPlatform = &platform;
    buildFrequencyTable();
    uint8_t bytes[SongFileLargestBytes];
    resetProgramState();
    songEmpty.assign(bytes, bytes + encodeSong(bytes));
    fillSong();
    songA.assign(bytes, bytes + encodeSong(bytes));
    cellAt(3, 7, 2).note = 0;
    gSong.instruments[4].volume = 7;
    for (int p = 8; p < 32; p += 2) {
        cellAt(p, 0, 0) = Cell{5, 3, 0, 2, 0, 0, 0};
    }
    songB.assign(bytes, bytes + encodeSong(bytes));
    fillSong();
}

void patternKey(int pattern, int row, int channel, int column, uint8_t key) {
    gEditor.editMode = EditMode::Pattern;
    gEditor.currentPattern = pattern;
    gEditor.currentRow = row;
    gEditor.currentChannel = channel;
    gEditor.cursorColumn = column;
    gEditor.currentKey = key;
    runKeyRows(KeyStep::Dispatch, KeyArea::Pattern);
}

ClipBlock blockOf(int pattern) {
    fillSong();
    return copyBlock(pattern, {0, 15, 0, RowFieldCount - 1});
}

// One edit of each kind, the i-th of a run; each changes the song, as a key
// that makes an undo step does.
const std::vector<std::pair<const char*, std::function<void(int)>>> Kinds = {
    {"typed_note",
     [](int i) {
         gEditor.baseOctave = i / 8192;
         patternKey(i % 32, i / 32 % 64, i / 2048 % 4, 0, NoteKeyTable[i % 29].scanCode);
     }},
    {"effect_digit",
     [](int i) { patternKey(i % 32, i / 32 % 64, i / 2048 % 4, 4, uint8_t(2 + i % 9)); }},
    {"delete_cell", [](int i) { patternKey(i % 32, i / 32 % 64, i / 2048 % 4, 0, KeyDelete); }},
    {"insert_backspace",
     [](int i) {
         // Insert at a row, then Backspace below it: the channel moves down and back.
         const int row = i / 2 % 32;
         patternKey(i / 64 % 8, i % 2 ? row + 1 : row, i / 512 % 4, 0,
                    i % 2 ? KeyBackspace : KeyInsert);
     }},
    {"instrument_field",
     [](int i) {
         gEditor.editMode = EditMode::Instrument;
         gEditor.currentInstrument = 1 + i % 31;
         gEditor.instrumentField = 3;
         gEditor.currentKey = i / 31 % 2 ? KeyLeft : KeyRight;
         runKeyRows(KeyStep::Dispatch, KeyArea::Instrument);
     }},
    {"order_entry",
     [](int i) {
         gEditor.editMode = EditMode::OrderList;
         gEditor.orderCursor = i % 40;
         gEditor.currentKey = i / 40 % 2 ? KeyLeft : KeyRight;
         runKeyRows(KeyStep::Dispatch, KeyArea::OrderList);
     }},
    {"order_insert_delete",
     [](int i) {
         gEditor.editMode = EditMode::OrderList;
         gEditor.orderCursor = 5;
         gEditor.currentKey = i % 2 ? KeyDelete : KeyInsert;
         runKeyRows(KeyStep::Dispatch, KeyArea::OrderList);
     }},
    {"paste_16x4",
     [](int i) {
         static const ClipBlock blocks[2] = {blockOf(0), blockOf(1)};
         BlockRect covered;
         pasteBlock(blocks[i / 1536 % 2], i % 32, i / 32 % 48, 0, false, covered);
     }},
    {"transpose_16x4",
     [](int i) {
         const int at = i / 2 % 384;
         transposeBlock(at % 8, {at / 8, at / 8 + 15, 0, RowFieldCount - 1}, i % 2 ? -1 : 1);
     }},
    {"load",
     [](int i) {
         const std::vector<uint8_t>& s = i % 2 ? songB : songA;
         decodeSong(s.data(), s.size());
     }},
    {"load_other_song",
     [](int i) {
         // A full song and an empty one in turn: every Cell changes.
         const std::vector<uint8_t>& s = i % 2 ? songEmpty : songA;
         decodeSong(s.data(), s.size());
     }},
};

void BM_HistoryOf10000Edits(benchmark::State& state) {
    const auto& kind = Kinds[static_cast<size_t>(state.range(0))];
    state.SetLabel(kind.first);
    size_t heap = 0, held = 0, steps = 0;
    for (auto _ : state) {
        state.PauseTiming();
        fillSong();
        malloc_trim(0);
        const size_t before = mallinfo2().uordblks;
        {
            History history;
            history.reset();
            state.ResumeTiming();
            for (int i = 0; i < Edits; ++i) {
                kind.second(i);
                history.record(EditPlace{});
            }
            state.PauseTiming();
            heap = mallinfo2().uordblks - before;
            held = history.memoryBytes();
            steps = history.undoSteps();
        }
        state.ResumeTiming();
    }
    state.counters["heap_bytes"] = static_cast<double>(heap);
    state.counters["history_bytes"] = static_cast<double>(held);
    state.counters["steps"] = static_cast<double>(steps);
    state.counters["bytes_per_step"] = steps == 0 ? 0.0 : static_cast<double>(heap) / steps;
}
BENCHMARK(BM_HistoryOf10000Edits)
    ->DenseRange(0, static_cast<int>(Kinds.size()) - 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

// One undo of the newest step, with 10,000 steps of the kind behind it.
void BM_OneUndo(benchmark::State& state) {
    const auto& kind = Kinds[static_cast<size_t>(state.range(0))];
    state.SetLabel(kind.first);
    fillSong();
    History history;
    history.reset();
    for (int i = 0; i < Edits; ++i) {
        kind.second(i);
        history.record(EditPlace{});
    }
    EditPlace place;
    const DocumentChange* document;
    for (auto _ : state) {
        if (history.undoSteps() == 0) {
            state.PauseTiming();
            while (history.redo(place, document)) {
            }
            state.ResumeTiming();
        }
        history.undo(place, document);
    }
}
BENCHMARK(BM_OneUndo)
    ->DenseRange(0, static_cast<int>(Kinds.size()) - 1)
    ->Unit(benchmark::kMicrosecond);

// Ctrl + Z as the editor runs it: the record of the key, the undo, the
// cursors put back; 10,000 typed notes behind it.
void BM_UndoKey(benchmark::State& state) {
    fillSong();
    resetEditSession();
    for (int i = 0; i < Edits; ++i) {
        Kinds[0].second(i);
        recordChanges();
    }
    for (auto _ : state) {
        if (!undoChange()) {
            state.PauseTiming();
            while (redoChange()) {
            }
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_UndoKey)->Unit(benchmark::kMicrosecond);

// The record after a key that changed nothing: what every key costs.
void BM_RecordOfAnUnchangedSong(benchmark::State& state) {
    fillSong();
    History history;
    history.reset();
    for (auto _ : state) {
        benchmark::DoNotOptimize(history.record(EditPlace{}));
    }
}
BENCHMARK(BM_RecordOfAnUnchangedSong)->Unit(benchmark::kMicrosecond);

int setUp = (prepare(), 0);

}  // namespace
