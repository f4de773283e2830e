#include "commands/file_commands.h"

#include <sys/stat.h>

#include "platform/cp437.h"
#include "platform/platform.h"
#include "platform/scan_codes.h"
#include "screen/console.h"
#include "screen/files_panel.h"
#include "screen/views.h"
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

// The prompt's keys until a name is taken (true, in `name`) or the prompt is
// abandoned (false). A folder taken with Enter is opened instead and the
// prompt goes on there.
bool askFileName(const char* label, std::string& name) {
    FilesPanel& panel = gFilesPanel;
    panel.promptLabel = label;
    panel.promptLine.clear();
    refreshFilesPanel();
    for (;;) {
        showMainScreen();
        const TypedKey key = gPlatform->waitTypedKey();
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

}  // namespace

void runFileCommand(FileCommand command, SongFileOperation operation) {
    const bool saving = command == FileCommand::Save;
    std::string name;
    if (!askFileName(saving ? "Save" : "Load", name)) {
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
    if (!operation(path.c_str(), reason)) {
        showProblemUntilKey("Apa!", reason);
        return;
    }
    refreshFilesPanel();
    if (!saving) {
        showMessage("loaded " + name, name, "loaded " + name);
        return;
    }
    struct stat info;
    const long long size = ::stat(path.c_str(), &info) == 0 ? info.st_size : 0;
    // The screen gives the size in hexadecimal, as the Size column beside it.
    showMessage(
        "saved " + name + ", " + filesPanelSize(static_cast<unsigned long long>(size)) + " bytes",
        name, "saved " + name + ", " + std::to_string(size) + " bytes");
}

void runFileCommand(FileCommand command) {
    const SongFileOperation load = loadSong;
    const SongFileOperation save = saveSong;
    runFileCommand(command, command == FileCommand::Save ? save : load);
}

}  // namespace vorbix
