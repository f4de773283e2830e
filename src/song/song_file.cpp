#include "song/song_file.h"

namespace vorbix {

bool saveSong(const char*) { return false; }
bool loadSong(const char*) { return false; }
void runFileCommand(SongFileOperation) {}

}  // namespace vorbix
