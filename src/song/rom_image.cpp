#include "song/rom_image.h"

namespace vorbix {

void playSong() {}

}  // namespace vorbix
