// The program's process-wide state as a whole, for tests and tools that run
// the program more than once in one process.
#pragma once

namespace vorbix {

// Puts every process-wide state back to its start: each module's own reset,
// registered beside its state (platform/process_reset.h): the Song and the
// EditorState, the editing session, the playing, the pages and panels, the
// ScreenBuffer and the console, the tick count; and the typed notes' preview
// wired as in the program. gPlatform is left as it is. False when Pattern
// memory or the ScreenBuffer cannot be obtained.
bool resetProcessState();

}  // namespace vorbix
