#include "commands/file_commands.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstdlib>

#include "edit/session.h"
#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "screen/views.h"
#include "song/song_formats.h"
#include "song/song_io.h"

namespace vorbix {

namespace {

constexpr size_t TypedLineLimit = 4096;

bool isFolder(const std::string& path) {
    struct stat info;
    return ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// The name of the highlighted entry, a folder's with its '/'.
std::string highlightedName() {
    const FilesPanel& panel = gFilesPanel;
    const FolderEntry& entry = panel.folder.entries[static_cast<size_t>(panel.highlight)];
    return entry.isFolder ? entry.name + "/" : entry.name;
}

// The highlight follows the line: on the entry it names, if any.
void highlightTypedName() {
    FilesPanel& panel = gFilesPanel;
    const std::vector<FolderEntry>& entries = panel.folder.entries;
    for (size_t i = 0; i < entries.size(); ++i) {
        const std::string shown = entries[i].isFolder ? entries[i].name + "/" : entries[i].name;
        if (panel.promptLine == shown || panel.promptLine == entries[i].name) {
            panel.highlight = static_cast<int>(i) - 1;
            moveFilesHighlight(1);  // there, and scrolled into view
            return;
        }
    }
    panel.highlight = -1;
}

bool sameFolder(const std::string& a, const std::string& b) {
    struct stat one, other;
    return ::stat(a.c_str(), &one) == 0 && ::stat(b.c_str(), &other) == 0 &&
           one.st_dev == other.st_dev && one.st_ino == other.st_ino;
}

// The line that names the song file `path` from the panel's folder: its
// name alone when it lies there, else a path the prompt takes as it is.
std::string nameFromPanel(const std::string& path) {
    if (path.empty()) {
        return "";
    }
    const size_t slash = path.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "."
                               : slash == 0               ? "/"
                                                          : path.substr(0, slash);
    const std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    if (sameFolder(folder, gFilesPanel.folder.path)) {
        return base;
    }
    if (path[0] == '/' || gFilesPanel.folder.path == ".") {
        return path;
    }
    char* absolute = ::realpath(folder.c_str(), nullptr);
    if (absolute == nullptr) {
        return path;
    }
    const std::string whole = std::string(absolute) + "/" + base;
    std::free(absolute);
    return whole;
}

// The prompt's keys until a name is taken (true, in `name`) or the prompt is
// abandoned (false). A folder taken with Enter is opened instead and the
// prompt goes on there. `offered`, when not empty, stands on the line marked
// at the start: Enter takes it, Tab completes it as if typed, Up and Down
// choose as ever, and a typed key or Backspace clears it first.
bool askFileName(const char* label, std::string& name, const std::string& offered = "") {
    FilesPanel& panel = gFilesPanel;
    panel.promptLabel = label;
    panel.promptLine.clear();
    panel.promptMarked = false;
    refreshFilesPanel();
    if (!offered.empty()) {
        panel.promptLine = offered;
        panel.promptMarked = true;
        highlightTypedName();
    }
    for (;;) {
        showMainScreen();
        const TypedKey key = gPlatform->waitTypedKey();
        const bool marked = panel.promptMarked;
        panel.promptMarked = false;
        if (marked && (key.code == KeyBackspace ||
                       (key.code != KeyEnter && key.code != KeyTab && key.text[0] != '\0'))) {
            panel.promptLine.clear();
            highlightTypedName();
            if (key.code == KeyBackspace) {
                continue;
            }
        }
        if (key.code == KeyEsc || key.code == WindowClosedCode) {
            panel.promptLabel = nullptr;
            return false;
        }
        if (key.code == KeyEnter) {
            if (!panel.promptLine.empty() &&
                isFolder(pathInFolder(panel.folder, panel.promptLine))) {
                panel.folder.path = enterFolder(panel.folder.path, panel.promptLine);
                panel.promptLine.clear();
                refreshFilesPanel();
                continue;
            }
            name = panel.promptLine;
            panel.promptLabel = nullptr;
            return true;
        }
        if (key.code == KeyUp || key.code == KeyDown || key.code == KeyPageUp ||
            key.code == KeyPageDown) {
            const int step = key.code == KeyUp       ? -1
                             : key.code == KeyDown   ? 1
                             : key.code == KeyPageUp ? -FilesListRows
                                                     : FilesListRows;
            moveFilesHighlight(step);
            if (panel.highlight >= 0) {
                panel.promptLine = highlightedName();
            }
            continue;
        }
        if (key.code == KeyTab) {
            panel.promptLine = completeName(panel.folder, panel.promptLine);
            highlightTypedName();
            continue;
        }
        if (key.code == KeyBackspace) {
            panel.promptLine.resize(panel.promptLine.size() -
                                    lastUtf8CharacterBytes(panel.promptLine));
            highlightTypedName();
            continue;
        }
        // All that is typed is kept (up to what no name could be): a name
        // that does not fit is refused at Enter, never cut to another one.
        if (key.text[0] != '\0' && panel.promptLine.size() < TypedLineLimit) {
            panel.promptLine += key.text;
            highlightTypedName();
        }
    }
}

// A load of another form than the song file (a text export) reads it by
// that form, whatever `operation` is, and shows its report line by line; the
// song it gives has no file name of its own yet, so that a quick save never
// writes a song file over the text.
void runFileCommandOn(FileCommand command, SongFileOperation operation) {
    const bool saving = command == FileCommand::Save;
    std::string name;
    // A save offers the song's own name: Enter alone saves over it.
    const std::string offered = saving ? nameFromPanel(gEdit.fileName) : "";
    if (!askFileName(saving ? "Save" : "Load", name, offered)) {
        return;
    }
    if (name.size() > FileNameCapacity) {
        // A shorter name than the one typed could be another song's file.
        showMessageUntilKey("Apa! name too long",
                            "Name too long: " + std::to_string(FileNameCapacity) +
                                " bytes at most; nothing was loaded or saved");
        return;
    }
    const std::string path = pathInFolder(gFilesPanel.folder, name);
    std::string reason;
    const SongFormat& format = songFormatOf(path.c_str());
    FormatReport report;
    const bool otherForm = !saving && std::string(format.name) != "vbx";
    const bool done =
        otherForm ? format.load(path.c_str(), report, reason) : operation(path.c_str(), reason);
    if (!done) {
        showProblemUntilKey("Apa!", reason);
        return;
    }
    if (otherForm) {
        noteSongLoaded(nullptr);
    }
    refreshFilesPanel();
    for (size_t i = 0; i < report.lines.size(); ++i) {
        showMessageUntilKey(report.shortLines[i], report.lines[i]);
    }
    if (!saving) {
        showLoaded(name, otherForm ? "" : reason);
        return;
    }
    struct stat info;
    const long long size = ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
    // The screen gives the size in hexadecimal, as the Size column beside it.
    showMessage(
        "saved " + name + ", " + filesPanelSize(static_cast<unsigned long long>(size)) + " bytes",
        name, "saved " + name + ", " + std::to_string(size) + " bytes");
}

}  // namespace

void runFileCommand(FileCommand command, SongFileOperation operation) {
    runFileCommandOn(command, operation);
}

bool loadSongNoting(const char* path, std::string& reason) {
    std::vector<std::string> skipped;
    if (!loadSong(path, reason, skipped)) {
        return false;
    }
    for (const std::string& phrase : skipped) {
        reason += (reason.empty() ? "" : "\n") + phrase;
    }
    return true;
}

bool loadSongOfAnyForm(const char* path, std::string& reason, FormatReport& report,
                       bool& otherForm) {
    const SongFormat& format = songFormatOf(path);
    otherForm = std::string(format.name) != "vbx";
    return otherForm ? format.load(path, report, reason) : loadSongNoting(path, reason);
}

void showLoaded(const std::string& name, const std::string& leftOut) {
    if (leftOut.empty()) {
        showMessage("loaded " + name, name, "loaded " + name);
        return;
    }
    std::string terminal = "loaded " + name + ", but not all of it:";
    size_t parts = 0;
    for (size_t at = 0; at <= leftOut.size();) {
        const size_t end = std::min(leftOut.find('\n', at), leftOut.size());
        terminal += "\n  " + leftOut.substr(at, end - at);
        ++parts;
        at = end + 1;
    }
    // The line names no file: the count of what is missing matters more.
    showMessage("loaded; " + std::to_string(parts) + (parts == 1 ? " part" : " parts") + " unread",
                "", terminal);
}

void runFileCommand(FileCommand command) {
    const SongFileOperation load = loadSongNoting;
    const SongFileOperation save = saveSong;
    runFileCommandOn(command, command == FileCommand::Save ? save : load);
}

}  // namespace vorbix
