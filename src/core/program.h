// The program from start-up to shutdown, on whatever backend gPlatform holds.
#pragma once

namespace vorbix {

// Start-up, the main loop until the exit prompt is answered with Y, and
// shutdown. Returns the process exit status. gPlatform must be set.
int runProgram();

}  // namespace vorbix
