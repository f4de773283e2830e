// Reading the NES trackers' text export (song/text_format.h) into a song.
//
// One track of the file becomes the song: each frame's channel patterns
// together become one of our patterns, cut into pieces of 64 rows (each an
// order entry), identical pieces shared; notes by pitch, effect letters to
// our digits, the volume column to Cxx, instruments renumbered by first use.
// What cannot come over is reported by kind ("dropped: ..." / "changed:
// ..."), with its first place. A file this program wrote restores exactly
// from its COMMENT's carrier lines.
#pragma once

#include <string>
#include <vector>

#include "song/text_format.h"

namespace vorbix {

struct TextImportOptions {
    int track = 1;           // 1.. the track to take
    bool useCarrier = true;  // false: read our own export as the text says, carrier left out
};

// Reads `text` (the whole file, UTF-8 or Latin-1, CRLF or LF lines) into
// `song`. False with `error` set (a sentence for the musician: what is
// wrong, with its line, or which limit the song breaks and by how much).
bool importSongText(const std::string& text, const TextImportOptions& options, SongImage& song,
                    TextReport& report, std::string& error);

// Reads the file `path` into the Song; the Song is unchanged on failure.
// `report` gets the dropped/changed lines; `reason` why it failed.
bool loadSongText(const char* path, int track, TextReport& report, std::string& reason);

// True when the file at `path` starts with the form's header line.
bool isSongTextFile(const char* path);

}  // namespace vorbix
