#include "core/process_state.h"

#include "editors/editors.h"
#include "platform/process_reset.h"
#include "playback/playback.h"

namespace vorbix {

bool resetProcessState() {
    // Typed notes heard through the NES as in the program.
    setNotePreview(previewNoteOnNes);
    return runProcessResets();
}

}  // namespace vorbix
