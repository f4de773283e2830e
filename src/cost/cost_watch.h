// The cost while the song is written: after each change of the Song its cost
// is measured again (src/cost/song_cost.h) and a row of the pattern on screen
// that the change took over the budget is named ("row 1F: 3,240 cycles").
// In the window the measuring runs on a thread of its own, so typing never
// waits for it; the main thread only hands over the song file's bytes and
// takes the figures back between frames.
#pragma once

#include <array>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "cost/song_cost.h"

namespace vorbix {

enum class CostWatchMode : uint8_t {
    Off,         // nothing is measured while writing (the cost page still measures)
    Inline,      // measured at once on the main thread, for tests
    Background,  // measured on the watch's thread, taken when done
};

// One measurement of one state of the song.
struct CostFigures {
    std::vector<uint8_t> song;  // the song file bytes measured
    int pattern = 0;            // the pattern on screen then
    SongCost cost;
    std::array<uint32_t, PatternRowCount> patternRows{};  // its rows' worst frames
    bool patternPlayed = false;  // patternRows from the song's own run (else on its own)
    double milliseconds = 0;     // how long the measuring took
};

// The song file bytes the Song would be saved as now.
std::vector<uint8_t> currentSongFile();
// The player the editor builds its images with, read once; empty when missing.
const std::vector<uint8_t>& editorPlayer();

// `song` and its `pattern` measured with `player`.
CostFigures measureFigures(const std::vector<uint8_t>& player, std::vector<uint8_t> song,
                           int pattern);
// The same, taking the song's run from `known` when it measured the same
// bytes (only the pattern on screen moved): then only a pattern the song
// never plays is run again.
CostFigures measureFigures(const std::vector<uint8_t>& player, std::vector<uint8_t> song,
                           int pattern, const CostFigures* known);

// "row 1F: 3,240 cycles" for a row of `now`'s pattern that is over `budget`
// in `now` and was not in `before`: `editedRow` when it is one of them, else
// the worst of them; "" when the change took none over. `before` null: the
// first figures, nothing named.
std::string overBudgetMessage(const CostFigures* before, const CostFigures& now, uint32_t budget,
                              int editedRow = -1);

class CostWatch {
public:
    ~CostWatch() { setMode(CostWatchMode::Off); }

    // Off at the start; the thread runs only in Background.
    void setMode(CostWatchMode mode);
    CostWatchMode mode() const { return mode_; }
    uint32_t budget = DefaultCycleBudget;  // cycles; the cost page's Alt + B sets it

    // Once per main-loop iteration: when the Song or the pattern on screen
    // has changed, measures it (Inline) or hands it over (Background); then
    // returns the message for a row newly over the budget once its figures
    // are in, "" otherwise. `edited`: the change was an edit of the Song
    // (not a load), so that a row it takes over is named; `editedRow` the
    // row it was made on, named first.
    std::string update(int pattern, bool edited, int editedRow = -1);
    // The figures last taken back; null before the first.
    const CostFigures* latest() const { return has_ ? &latest_ : nullptr; }
    // Background: waits until the bytes handed over last are measured.
    void wait();

private:
    CostWatchMode mode_ = CostWatchMode::Off;
    std::vector<uint8_t> handedSong_;
    int handedPattern_ = -1;
    CostFigures latest_;
    bool has_ = false;
    int editedRow_ = -1;  // the last edit's row, for the figures still to come

    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable done_;
    bool stopping_ = false;
    bool jobWaiting_ = false;
    bool busy_ = false;
    std::vector<uint8_t> jobSong_;
    int jobPattern_ = 0;
    bool resultWaiting_ = false;
    bool resultEdited_ = false;
    bool jobEdited_ = false;
    CostFigures result_;
    CostFigures lastMeasured_;  // the thread's own last figures

    void work();
    std::string take(CostFigures figures, bool edited);
};

extern CostWatch gCostWatch;

}  // namespace vorbix
