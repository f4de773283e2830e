// libFuzzer target for the text export reader: any bytes either are refused
// with a reason, or give a song the song file takes whole (saved, it loads
// back to the same bytes), and that song goes out as text and comes back
// byte for byte.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "edit/editor_state.h"
#include "song/song.h"
#include "song/song_codec.h"
#include "song/text_export.h"
#include "song/text_import.h"

namespace {

using namespace vorbix;

[[noreturn]] void fail(const char* what) {
    std::fprintf(stderr, "text import fuzz: %s\n", what);
    std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    SongImage song;
    TextReport report;
    std::string error;
    if (!importSongText(text, {}, song, report, error)) {
        if (error.empty()) fail("refused without a reason");
        return 0;
    }
    resetProgramState();
    putSongImage(song);
    const std::vector<uint8_t> encoded = encodeSong();
    if (!checkSongFile(encoded.data(), encoded.size()).empty()) fail("a read song saves damaged");
    if (!decodeSong(encoded.data(), encoded.size())) fail("a read song is refused on load");
    if (encodeSong() != encoded) fail("save, load and save again changed the bytes");
    TextReport notSaid;
    const std::string again = exportSongText(notSaid);
    SongImage back;
    TextReport backReport;
    if (!importSongText(again, {}, back, backReport, error)) fail("our own export is refused");
    resetProgramState();
    putSongImage(back);
    if (encodeSong() != encoded) fail("the song changed through its own text");
    return 0;
}
