// The process-wide state put back to its start, for tests and the replay:
// each module registers the function that puts its own globals back, next to
// them, and runProcessResets runs them all. A module whose object is not in
// the program has no state there to put back.
#pragma once

#include <cstdint>

namespace vorbix {

// When a reset runs: the modules' own state first, then the Song with the
// cursors, then what starts from the Song as it then is (the undo history).
enum class ResetStage : uint8_t { Modules, Song, FromSong };

// Puts a module's state back; false when it cannot (memory).
using ResetFunction = bool (*)();

// Registers `reset` to run at `stage`; gives true, to initialise a constant
// with at the module's namespace scope.
bool registerReset(ResetStage stage, ResetFunction reset);

// Runs every registered reset, stage by stage (within a stage in no set
// order, so none may lean on another of its stage). False when one failed;
// the later stages then do not run.
bool runProcessResets();

}  // namespace vorbix
