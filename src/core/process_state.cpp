#include "core/process_state.h"

#include "edit/editor_state.h"
#include "edit/sequence_place.h"
#include "edit/session.h"
#include "edit/texts_place.h"
#include "editors/editors.h"
#include "playback/playback.h"
#include "preview/preview.h"
#include "screen/console.h"
#include "screen/cost_page.h"
#include "screen/files_panel.h"
#include "song/song.h"

namespace vorbix {

bool resetProcessState() {
    resetPlaybackState();
    resetPreviewState();
    resetFilesPanel();
    resetCostPage();
    // Typed notes heard through the NES as in the program.
    setNotePreview(previewNoteOnNes);
    resetSequencePlace();
    resetTextsPlace();
    gCostWatch.setMode(CostWatchMode::Off);
    gCostWatch.budget = DefaultCycleBudget;
    gConsole.cursorHidden = 1;
    gConsole.modifiers = {};
    if (!allocateScreenBuffer() || !resetProgramState()) {
        return false;
    }
    // The session's start is the Song as it is now: after the Song's reset.
    resetEditSession();
    return true;
}

}  // namespace vorbix
