// The song forms the editor and vbxtool read and write, one row each: how a
// file is known as one, how it is loaded into the Song and how the Song is
// written in it. The load prompt takes a file by the first row that knows
// it; vbxtool's text and import commands are rows of the same table.
#pragma once

#include <string>
#include <vector>

namespace vorbix {

// What a load or save could not keep, one line per kind: in full for the
// terminal, and short for the editor's message line.
struct FormatReport {
    std::vector<std::string> lines;
    std::vector<std::string> shortLines;
};

struct SongFormat {
    const char* name;         // "vbx", "text"
    const char* description;  // for usage lines
    // True when the file at `path` is of this form (by its first bytes).
    bool (*recognise)(const char* path);
    // Into the Song (unchanged on failure); `report` gets what was dropped
    // or changed, one line each; `reason` why it failed.
    bool (*load)(const char* path, FormatReport& report, std::string& reason);
    // The Song into `path`; `report` gets what the form could not say.
    bool (*save)(const char* path, FormatReport& report, std::string& reason);
};

extern const SongFormat SongFormatTable[];
extern const size_t SongFormatCount;

// The row named `name`, or nullptr.
const SongFormat* songFormatNamed(const std::string& name);
// The row of the first form that knows the file; the song file's own row
// when none does (so that its reasons are given).
const SongFormat& songFormatOf(const char* path);

}  // namespace vorbix
