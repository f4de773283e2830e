#include "cost/cost_watch.h"

#include <chrono>

#include "files/file_io.h"
#include "platform/process_reset.h"
#include "song/rom_image.h"
#include "song/song_codec.h"

namespace vorbix {

CostWatch gCostWatch;

namespace {
// Measured only when a test asks, against the budget's start.
const bool CostWatchResetRegistered = registerReset(ResetStage::Modules, [] {
    gCostWatch.setMode(CostWatchMode::Off);
    gCostWatch.budget = DefaultCycleBudget;
    return true;
});
}  // namespace

std::vector<uint8_t> currentSongFile() { return encodeSong(); }

const std::vector<uint8_t>& editorPlayer() {
    static const std::vector<uint8_t> player = [] {
        std::vector<uint8_t> bytes;
        std::string why;
        const std::string path = findPlayerFile();
        if (path.empty() || !readWholeFile(path, PlayerFileMaxBytes, bytes, why)) {
            bytes.clear();
        }
        return bytes;
    }();
    return player;
}

CostFigures measureFigures(const std::vector<uint8_t>& player, std::vector<uint8_t> song,
                           int pattern) {
    return measureFigures(player, std::move(song), pattern, nullptr);
}

CostFigures measureFigures(const std::vector<uint8_t>& player, std::vector<uint8_t> song,
                           int pattern, const CostFigures* known) {
    const auto start = std::chrono::steady_clock::now();
    CostFigures figures;
    const bool same = known != nullptr && known->song == song;
    figures.cost = same ? known->cost : measureSong(player, song);
    figures.pattern = pattern;
    if (figures.cost.error.empty()) {
        figures.patternRows =
            patternRowWorst(player, song, figures.cost, pattern, &figures.patternPlayed);
    }
    figures.song = std::move(song);
    // The time the song's run took, also where it was taken from `known`.
    figures.milliseconds =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count() +
        (same ? known->milliseconds : 0);
    return figures;
}

std::string overBudgetMessage(const CostFigures* before, const CostFigures& now, uint32_t budget,
                              int editedRow) {
    if (before == nullptr || !now.cost.error.empty()) {
        return "";
    }
    const bool samePattern = before->pattern == now.pattern;
    int row = -1;
    for (int r = 0; r < PatternRowCount; ++r) {
        const uint32_t cycles = now.patternRows[size_t(r)];
        const bool wasOver = samePattern && before->patternRows[size_t(r)] > budget;
        if (cycles > budget && !wasOver && (row < 0 || cycles > now.patternRows[size_t(row)])) {
            row = r;
        }
    }
    if (row < 0) {
        return "";
    }
    if (editedRow >= 0 && editedRow < PatternRowCount &&
        now.patternRows[size_t(editedRow)] > budget &&
        !(samePattern && before->patternRows[size_t(editedRow)] > budget)) {
        row = editedRow;
    }
    static const char Hex[] = "0123456789ABCDEF";
    std::string text = "row ";
    text += Hex[row >> 4];
    text += Hex[row & 15];
    return text + ": " + groupedNumber(now.patternRows[size_t(row)]) + " cycles";
}

void CostWatch::setMode(CostWatchMode mode) {
    if (mode == mode_) {
        return;
    }
    if (thread_.joinable()) {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_all();
        thread_.join();
        stopping_ = false;
        jobWaiting_ = false;
        resultWaiting_ = false;
    }
    mode_ = mode;
    handedSong_.clear();
    handedPattern_ = -1;
    has_ = false;
    if (mode_ == CostWatchMode::Background) {
        thread_ = std::thread(&CostWatch::work, this);
    }
}

void CostWatch::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return stopping_ || jobWaiting_; });
        if (stopping_) {
            return;
        }
        std::vector<uint8_t> song = std::move(jobSong_);
        const int pattern = jobPattern_;
        const bool edited = jobEdited_;
        jobWaiting_ = false;
        busy_ = true;
        lock.unlock();
        CostFigures figures =
            measureFigures(editorPlayer(), std::move(song), pattern, &lastMeasured_);
        lastMeasured_ = figures;
        lock.lock();
        busy_ = false;
        // A newer song waiting makes these figures old: only the last counts,
        // but an edit among those skipped is still one that may name a row.
        result_ = std::move(figures);
        resultEdited_ = resultEdited_ || edited;
        resultWaiting_ = true;
        done_.notify_all();
    }
}

std::string CostWatch::take(CostFigures figures, bool edited) {
    const std::string message =
        edited ? overBudgetMessage(has_ ? &latest_ : nullptr, figures, budget, editedRow_) : "";
    latest_ = std::move(figures);
    has_ = true;
    return message;
}

std::string CostWatch::update(int pattern, bool edited, int editedRow) {
    if (mode_ == CostWatchMode::Off || editorPlayer().empty()) {
        return "";
    }
    if (edited) {
        editedRow_ = editedRow;
    }
    std::vector<uint8_t> song;
    const bool patternMoved = pattern != handedPattern_;
    if (edited || patternMoved || handedSong_.empty()) {
        song = currentSongFile();
    }
    const bool changed = !song.empty() && (patternMoved || song != handedSong_);
    if (changed) {
        handedSong_ = song;
        handedPattern_ = pattern;
        const bool editedNow = edited;
        if (mode_ == CostWatchMode::Inline) {
            return take(measureFigures(editorPlayer(), std::move(song), pattern, latest()),
                        editedNow);
        }
        std::lock_guard<std::mutex> lock(mutex_);
        jobSong_ = std::move(song);
        jobPattern_ = pattern;
        jobEdited_ = jobWaiting_ ? (jobEdited_ || editedNow) : editedNow;
        jobWaiting_ = true;
        wake_.notify_one();
    }
    if (mode_ != CostWatchMode::Background) {
        return "";
    }
    CostFigures figures;
    bool resultEdited = false;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!resultWaiting_) {
            return "";
        }
        figures = std::move(result_);
        resultEdited = resultEdited_;
        resultWaiting_ = false;
        resultEdited_ = false;
    }
    return take(std::move(figures), resultEdited);
}

void CostWatch::wait() {
    if (mode_ != CostWatchMode::Background) {
        return;
    }
    std::unique_lock<std::mutex> lock(mutex_);
    done_.wait(lock, [this] { return !jobWaiting_ && !busy_; });
}

}  // namespace vorbix
