// The program from start-up to shutdown, on whatever backend gPlatform holds.
#pragma once

#include <string>

#include "cost/cost_watch.h"

namespace vorbix {

class RecoveryCopy;

struct ProgramOptions {
    // Kept up to date while the Song has unsaved changes; null for none.
    RecoveryCopy* recovery = nullptr;
    // A song file to start with as unsaved work (the recovery copy), or "".
    std::string recoverFrom;
    // A song file to start with, as if loaded, or "".
    std::string songPath;
    // How the cost is measured while the song is written: on a thread of its
    // own in the window; off in the replay unless a test asks.
    CostWatchMode costWatch = CostWatchMode::Off;
    // Why no recovery copy is kept (recovery null), said on the message line
    // at start; "" for nothing to say.
    std::string recoveryProblem = {};
};

// The message line at start while a recovery copy is left behind.
constexpr const char* RecoveryLeftMessage = "unsaved work: --recover";

constexpr int ExitMessageCount = 6;
// The texts of the exit prompt, one chosen at random each time.
extern const char* const ExitMessages[ExitMessageCount];

// Start-up, the main loop until the exit prompt is answered with Y, and
// shutdown. Returns the process exit status (1 when start-up failed).
// gPlatform must be set. With `options`, the recovery copy is kept and the
// Song may start from one (a copy that does not load ends start-up with 1).
int runProgram(const ProgramOptions& options = {});

// From now on SIGTERM, SIGHUP and SIGINT end the run after a last write of
// the recovery copy (in the main loop or the wait the program is in), with
// the signal's own status. Before the window opens, so that SDL leaves them.
void catchEndingSignals();

// Resets the key of the iteration and the cursors, starts the 50 Hz tick and
// prepares the frequency table and the Song. False when Pattern memory
// cannot be obtained; the tick timer is then back as it was.
bool initialize();
// Takes at most one key into gEditor.currentKey and acts on it through the
// key table's Dispatch rows (core/key_table.cpp), in their order: the chords
// and the full pages, the playing keys, then (only with no modifier held, as
// their rows ask) the exit prompt, the selection keys and the editor of the
// edit mode then in force. A window close is taken as Esc.
void dispatchKey();
// Shows one of the ExitMessages over the last frame and waits for Y, N or Esc;
// Y, or a window close, sets gEditor.exitRequested.
void runExitPrompt();
// The white-on-grey banner over rows 31..33 with `text` (<= 80 characters)
// centred on row 32, drawn into the ScreenBuffer.
void drawExitBanner(const char* text);
// One main-loop iteration after the exit test: seed, preview silencing,
// dispatch, the key table's Command rows (load, save, play), frame.
void runIteration();
// A reason the playing inside the editor failed, shown as the play command
// shows its own: a line until a key; the terminal has `what` and the whole
// reason. Nothing for an empty reason.
void showPlayingProblem(const char* what, const std::string& reason);
// Timer and speaker back, font reloaded, the CreditsPage left on the display.
void shutdown();

}  // namespace vorbix
