// The cartridge image builder and the play command.
#pragma once

namespace vorbix {

// Enter: saves the Song as "temp.vbx", builds "temp.nes" with the player and
// runs "runnes temp.nes", then restores the 50-row display.
void playSong();

}  // namespace vorbix
