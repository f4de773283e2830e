#include "core/program.h"

#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "commands/file_commands.h"
#include "commands/play_command.h"
#include "core/key_table.h"
#include "cost/cost_watch.h"
#include "edit/editor_state.h"
#include "edit/recovery.h"
#include "edit/sequence_place.h"
#include "edit/session.h"
#include "edit/texts_place.h"
#include "editors/editors.h"
#include "platform/scan_codes.h"
#include "playback/playback.h"
#include "preview/preview.h"
#include "screen/console.h"
#include "screen/cost_page.h"
#include "screen/files_panel.h"
#include "screen/sequence_view.h"
#include "screen/templates.h"
#include "screen/texts_view.h"
#include "screen/views.h"
#include "song/song.h"
#include "song/song_io.h"

namespace vorbix {

const char* const ExitMessages[ExitMessageCount] = {
    "Noo! DON'T EXIT! I promise the next version will be better!",
    "Yeah, I know Vorbix sucks. Bug Tobrak who wrote HWGUIDE.DOC instead.",
    "Don't go! The NES-scene needs you! Err.. it does exist? Right?..",
    "The Real Grumlin rule? [y/n]",
    "REALLY exit Vorbix? [(N)o/(N)o/(M)aybe later/(O)ops]",
    "This program has caused an illegal operation and will be terminated? [y/n]",
};

namespace {

// The recovery copy of this run, or null when it keeps none.
RecoveryCopy* gRecovery = nullptr;
// The copy's problemChanges() last said on the message line.
int gRecoveryProblemsSaid = 0;
// A signal that ends the run, caught; 0 for none.
volatile std::sig_atomic_t gEndingSignal = 0;

void catchEndingSignal(int signal) { gEndingSignal = signal; }

// The recovery copy brought up to date, in the main loop and in every wait:
// a write the copy's second makes due, a failure said once and again when it
// changes, and a signal that ends the run, after a last write.
void keepRecoveryCopy() {
    if (gRecovery != nullptr) {
        gRecovery->setSongName(gEdit.fileName);
        gRecovery->update(static_cast<uint32_t>(TickCounter.load()), hasUnsavedChanges(),
                          gEdit.history.state());
        if (gRecovery->problemChanges() != gRecoveryProblemsSaid) {
            gRecoveryProblemsSaid = gRecovery->problemChanges();
            const std::string& problem = gRecovery->problem();
            if (problem.empty()) {
                showMessage("recovery copy written", "",
                            "vorbix: the recovery copy " + gRecovery->path() + " is written again");
            } else {
                showMessage(problemLine("Apa!", problem), "", "vorbix: " + problem);
            }
        }
    }
    if (const int signal = gEndingSignal; signal != 0) {
        if (gRecovery != nullptr) {
            gRecovery->writeNow(hasUnsavedChanges(), gEdit.history.state());
        }
        gPlatform->endRunningCommand();
        std::signal(signal, SIG_DFL);
        std::raise(signal);
    }
}

// The history's state the cost was last looked at for: a change of it is an
// edit (or an undo) whose cost may name a row over the budget.
uint32_t gCostHistoryState = 0;

// After the key's changes: the cost of the Song measured again (on the
// watch's thread in the window), and a row the edit took over the budget
// named on the message line (the row the key was typed on first).
void watchCost(bool loaded, int keyRow) {
    const uint32_t state = gEdit.history.state();
    const bool edited = state != gCostHistoryState && !loaded;
    gCostHistoryState = state;
    const std::string message = gCostWatch.update(gEditor.currentPattern, edited, keyRow);
    if (!message.empty()) {
        setMessage(message);
    }
}

// The window's title follows the file name and the unsaved-changes mark.
void showTitle() {
    const std::string title = windowTitle();
    if (gPlatform->title() != title) {
        gPlatform->setTitle(title.c_str());
    }
}

// An absolute song path as a load from the current folder names it: the
// path below the current folder when it lies there, else as it is.
std::string nameFromCurrentFolder(const std::string& path) {
    char* here = ::getcwd(nullptr, 0);
    if (here == nullptr) {
        return path;
    }
    std::string prefix = here;
    std::free(here);
    if (prefix.back() != '/') {
        prefix += '/';
    }
    return path.compare(0, prefix.size(), prefix) == 0 ? path.substr(prefix.size()) : path;
}

// Puts back what initialize changed before its last step could fail.
void restoreTimer() {
    removeTickTimer();
    setTimerDivisor(StandardTimerDivisor);
}

}  // namespace

void catchEndingSignals() {
    struct sigaction action {};
    action.sa_handler = catchEndingSignal;
    sigemptyset(&action.sa_mask);
    for (const int signal : {SIGTERM, SIGHUP, SIGINT}) {
        ::sigaction(signal, &action, nullptr);
    }
}

bool initialize() {
    gEditor.currentKey = 0;
    gEditor.currentRow = 0;
    gEditor.currentChannel = 0;
    gEditor.cursorColumn = 0;
    installTickTimer();
    setTimerDivisor(FiftyHertzDivisor);
    buildFrequencyTable();
    if (!initSong()) {
        restoreTimer();
        return false;
    }
    return true;
}

void drawExitBanner(const char* text) {
    gConsole.cursorHidden = 1;
    setCursor(0, 0);
    for (int x = 1; x <= 78; ++x) {
        putCell(x, 31, 223, 15, 7, 0);
        putCell(x, 32, ' ', 15, 7, 0);
        putCell(x, 33, 220, 15, 7, 0);
    }
    const int length = static_cast<int>(std::strlen(text));
    const int start = 40 - length / 2;
    for (int i = 0; i < length; ++i) {
        putCell(start + i, 32, static_cast<unsigned char>(text[i]), 0, 7, 0);
    }
    gConsole.cursorHidden = 0;
}

void runExitPrompt() {
    waitVerticalRetrace();
    const int index = std::rand() % ExitMessageCount;
    drawExitBanner(ExitMessages[index]);
    flipScreen();
    gConsole.cursorHidden = 1;
    setCursor(0, 0);
    for (;;) {
        const uint8_t key = pollKey();
        // Closing the window once more while the prompt is up answers it.
        if (key == KeyY || key == WindowClosedCode) {
            gEditor.exitRequested = 1;
            break;
        }
        if (key == KeyN || key == KeyEsc) {
            break;
        }
    }
    gConsole.cursorHidden = 0;
}

void dispatchKey() {
    gEditor.currentKey = pollKey();
    // Closing the window asks as Esc does.
    if (gEditor.currentKey == WindowClosedCode) {
        gEditor.currentKey = KeyEsc;
    }
    readModifierState();
    if (gEditor.currentKey != 0) {
        clearMessage();  // a message stays until the next key
    }
    beginKey();
    const KeyScopes scopes = activeKeyScopes();
    // A page's keys keep the selection; on the main screen every key alone
    // and the rows marked so end it.
    if ((scopes & keyScope(KeyScope::Anywhere)) != 0 &&
        keyEndsSelection(gEditor.currentKey, gConsole.modifiers)) {
        gEdit.selection = {};
    }
    runKeyRows(KeyStep::Dispatch, scopes);
    if (!gEdit.stepSaid.empty()) {
        showMessage(gEdit.stepSaid, gEdit.stepSaidName,
                    gEdit.stepSaidLong.empty() ? gEdit.stepSaid : gEdit.stepSaidLong);
        gEdit.stepSaid.clear();
        gEdit.stepSaidLong.clear();
    }
}

void runIteration() {
    std::srand(gPlatform->biosTickCount());
    silencePreviewIfDue(gEditor.previewStartTick);
    const KeyScopes scopes = activeKeyScopes();
    const int keyRow = gEditor.currentRow;
    dispatchKey();
    recordChanges();
    // The load, save and play commands act where the key came: none on a
    // page (the cost page takes every key but the playing ones).
    const bool loading = runKeyRows(KeyStep::Command, scopes) == loadCommand;
    recordChanges();
    watchCost(loading, keyRow);
    keepRecoveryCopy();
    showPlayingProblem("Playing stopped: ", updatePlayback());
    showTitle();
    if (gCostPage.open) {
        showCostPage();
    } else if (gSequencePlace.open) {
        showSequencePage();
    } else if (gTextsPlace.open) {
        showTextsPage();
    } else {
        showMainScreen();
    }
}

void showPlayingProblem(const char* what, const std::string& reason) {
    if (!reason.empty()) {
        showMessageUntilKey(problemLine("Apa!", reason), what + reason);
    }
}

void shutdown() {
    gCostWatch.setMode(CostWatchMode::Off);
    closePlayback();
    removeTickTimer();
    setTimerDivisor(StandardTimerDivisor);
    setFiftyRowMode();
    toneOff();
    copyPage(creditsPage(), CreditsPageRows);
    waitVerticalRetrace();
    flipScreen();
    setCursor(0, 47);
}

int runProgram(const ProgramOptions& options) {
    appendProgramDirectoryToPath();
    if (!allocateScreenBuffer()) {
        gPlatform->writeText("Initialization error\n");
        return 1;
    }
    if (!initialize()) {
        gPlatform->writeText("Initialization error\n");
        return 1;
    }
    resetEditSession();
    if (!options.songPath.empty()) {
        std::string reason;
        FormatReport report;
        bool otherForm = false;
        if (!loadSongOfAnyForm(options.songPath.c_str(), reason, report, otherForm)) {
            restoreTimer();
            std::fprintf(stderr, "vorbix: cannot load %s: %s\n", options.songPath.c_str(),
                         reason.c_str());
            return 1;
        }
        // A song of another form keeps no file name, as the load prompt
        // leaves it: a save asks for one and never writes over the file.
        startSession(otherForm ? nullptr : options.songPath.c_str(), false);
        for (const std::string& line : report.lines) {
            std::fprintf(stderr, "vorbix: %s: %s\n", options.songPath.c_str(), line.c_str());
        }
        showLoaded(options.songPath, reason);
    }
    if (!options.recoverFrom.empty()) {
        std::string leftOut;
        if (!loadSongNoting(options.recoverFrom.c_str(), leftOut)) {
            restoreTimer();
            gPlatform->writeText("Apa!\n");
            return 1;
        }
        if (!leftOut.empty()) {
            showLoaded(options.recoverFrom, leftOut);
        }
        // The work goes on under the name of the song it belonged to, if any.
        const std::string name =
            nameFromCurrentFolder(RecoveryCopy::songNameOf(options.recoverFrom));
        startSession(name.c_str(), true);
    }
    // A copy an earlier session left behind is said in the window as well
    // as on the terminal, which has its path.
    if (options.recovery != nullptr && !options.recovery->leftBehind().empty() &&
        options.recoverFrom.empty()) {
        setMessage(RecoveryLeftMessage);
    }
    // Also when the platform ends the run by an exception (the replay's end).
    struct RecoveryScope {
        explicit RecoveryScope(RecoveryCopy* copy) {
            gRecovery = copy;
            gRecoveryProblemsSaid = copy != nullptr ? copy->problemChanges() : 0;
            gPlatform->setWaitWork(keepRecoveryCopy);
        }
        ~RecoveryScope() {
            gPlatform->setWaitWork(nullptr);
            gRecovery = nullptr;
        }
    } recoveryScope(options.recovery);
    if (!options.recoveryProblem.empty()) {
        showMessage(problemLine("Apa!", options.recoveryProblem));
    }
    refreshFilesPanel();
    gCostWatch.setMode(options.costWatch);
    gCostHistoryState = gEdit.history.state();
    // Without the emulator core the editor still edits; typed notes then
    // sound on the speaker.
    openPlayback();
    setNotePreview(previewNoteOnNes);
    setFiftyRowMode();
    while (gEditor.exitRequested == 0) {
        runIteration();
    }
    if (gRecovery != nullptr) {
        gRecovery->setSongName(gEdit.fileName);
        gRecovery->finish(hasUnsavedChanges(), gEdit.history.state());
    }
    shutdown();
    return 0;
}

}  // namespace vorbix
