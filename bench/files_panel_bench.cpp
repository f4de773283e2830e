// The Files panel in a folder of 20,000 songs: the folder read as a prompt
// opens it the first time, the same prompt opened again (the folder
// unchanged), and a Down in the list with the frame that shows it. Run it
// from any folder: `build/bench/files_panel_bench`.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/process_state.h"
#include "platform/headless/headless.h"
#include "screen/files_panel.h"
#include "screen/views.h"
#include "song/song.h"

namespace {

using namespace vorbix;

constexpr int SongCount = 20000;

// The folder, made once, its time a minute back so that its listing may be
// kept.
const std::string& bigFolder() {
    static const std::string path = [] {
        char name[] = "/tmp/vorbix-files-bench-XXXXXX";
        const std::string folder = ::mkdtemp(name);
        for (int i = 0; i < SongCount; ++i) {
            const std::string file = folder + "/song" + std::to_string(i) + ".vbx";
            const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT, 0644);
            ::close(fd);
        }
        std::filesystem::last_write_time(
            folder, std::filesystem::file_time_type::clock::now() - std::chrono::minutes(1));
        std::atexit([] { std::filesystem::remove_all(bigFolder()); });
        return folder;
    }();
    return path;
}

HeadlessPlatform platform;

void prepare() {
    gPlatform = &platform;
    resetProcessState();
    gFilesPanel.folder.path = bigFolder();
}

void BM_FolderReadFirstTime(benchmark::State& state) {
    prepare();
    for (auto _ : state) {
        gFilesPanel.folder.readChanged = -1;  // nothing read before
        refreshFilesPanel();
    }
    state.counters["entries"] = static_cast<double>(gFilesPanel.folder.entries.size());
}
BENCHMARK(BM_FolderReadFirstTime)->Unit(benchmark::kMillisecond);

void BM_PromptOpensAgain(benchmark::State& state) {
    prepare();
    refreshFilesPanel();
    for (auto _ : state) {
        refreshFilesPanel();
        showMainScreen();
    }
}
BENCHMARK(BM_PromptOpensAgain)->Unit(benchmark::kMillisecond);

void BM_DownInTheList(benchmark::State& state) {
    prepare();
    refreshFilesPanel();
    for (auto _ : state) {
        moveFilesHighlight(1);
        showMainScreen();
    }
}
BENCHMARK(BM_DownInTheList)->Unit(benchmark::kMillisecond);

}  // namespace
