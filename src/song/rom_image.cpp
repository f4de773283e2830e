#include "song/rom_image.h"

namespace vorbix {

std::string findPlayerFile() { return {}; }
void appendProgramDirectoryToPath() {}
bool buildRomImage(const char*, const char*, RomImageReport& report, const char*) {
    report.message = "not built";
    return false;
}
void playSong() {}

}  // namespace vorbix
