/*
 * Gives the song file and the text form the same three functions, to recognise, load and save, and
 * lists them in a table searched by name or by file. The search by file takes the first match, so
 * the text row must stand before the song file's, whose test accepts everything.
 */
#include "song/song_formats.h"

#include "files/file_io.h"
#include "song/song_io.h"
#include "song/text_export.h"
#include "song/text_import.h"

namespace vorbix {

namespace {

bool anyFile(const char*) { return true; }

bool loadVbx(const char* path, FormatReport& report, std::string& reason) {
    report = {};
    return loadSong(path, reason);
}

bool saveVbx(const char* path, FormatReport& report, std::string& reason) {
    report = {};
    return saveSong(path, reason);
}

bool loadText(const char* path, FormatReport& report, std::string& reason) {
    TextReport read;
    const bool loaded = loadSongText(path, 1, read, reason);
    // Filled before the result is returned, so the report holds the reader's lines after a failed
    // load too.
    report = {read.lines(), read.shortLines()};
    return loaded;
}

bool saveText(const char* path, FormatReport& report, std::string& reason) {
    TextReport notSaid;
    const std::string text = exportSongText(notSaid);
    report = {notSaid.lines(), notSaid.shortLines()};
    std::string error;
    // `reason` is set only when the write fails; after a successful save it still holds what the
    // caller had in it.
    if (!writeWholeFile(path, reinterpret_cast<const uint8_t*>(text.data()), text.size(), error)) {
        reason = error;
        return false;
    }
    return true;
}

}  // namespace

// clang-format off
const SongFormat SongFormatTable[] = {
    {"text", "the NES trackers' text export", isSongTextFile, loadText, saveText},
    {"vbx",  "the song file",                 anyFile,        loadVbx,  saveVbx},
};
// clang-format on
const size_t SongFormatCount = sizeof SongFormatTable / sizeof SongFormatTable[0];

const SongFormat* songFormatNamed(const std::string& name) {
    for (const SongFormat& format : SongFormatTable) {
        if (name == format.name) {
            return &format;
        }
    }
    return nullptr;
}

const SongFormat& songFormatOf(const char* path) {
    for (const SongFormat& format : SongFormatTable) {
        if (format.recognise(path)) {
            return format;
        }
    }
    return SongFormatTable[SongFormatCount - 1];
}

}  // namespace vorbix
