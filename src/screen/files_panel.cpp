/*
 * Draws a file list, its scroll marks and a line for a message or prompt over a template already
 * in the ScreenBuffer, and keeps the state they show. Refreshing, moving the highlight and setting
 * a message change only gFilesPanel, so they become visible with the next frame drawn. Names and
 * messages are held in UTF-8 and turned into CP437 before they are measured or cut, because there
 * one byte is one cell. Messages also go to the terminal, in a longer form where one is given.
 */
#include "screen/files_panel.h"

#include <algorithm>
#include <cstdio>

#include "platform/cp437.h"
#include "platform/process_reset.h"
#include "screen/console.h"
#include "screen/message_words.h"
#include "screen/views.h"

namespace vorbix {

FilesPanel gFilesPanel;

namespace {

constexpr uint8_t FrameAttribute = 0x0F;  // the template's frame
constexpr uint8_t NameAttribute = 0x07;
constexpr uint8_t FolderAttribute = 0x0F;
constexpr uint8_t SizeAttribute = 0x07;
constexpr uint8_t HighlightAttribute = 0x1F;  // as the order list's cursor entry
constexpr uint8_t MessageAttribute = 0x0E;
constexpr uint8_t ProblemAttribute = 0x0C;
constexpr uint8_t PromptLabelAttribute = 0x0F;
constexpr uint8_t PromptLineAttribute = 0x0E;
constexpr uint8_t CutMark = 175;  // »
constexpr int ScrollMarkColumn = 75;
constexpr int TitleColumn = 59;  // "Files" at 59..63, then ─ to 67
constexpr int TitleWidth = 9;
constexpr int HorizontalLine = 196;
constexpr int ArrowUp = 24;
constexpr int ArrowDown = 25;

// The low four bits of the attribute are the foreground and the rest the background: 0x1F is 15 on
// 1. Nothing is clipped here, so callers cut their text first.
void write(int x, int y, const std::string& codes, uint8_t attribute) {
    for (size_t i = 0; i < codes.size(); ++i) {
        putCell(x + static_cast<int>(i), y, static_cast<unsigned char>(codes[i]), attribute & 15,
                attribute >> 4, 0);
    }
}

// `codes` cut to `width`, its last cell the cut mark when something is lost.
std::string fitted(std::string codes, size_t width) {
    // Needs a width of at least 1, as width - 1 would wrap round at 0. Fourteen characters at
    // width 12 become eleven and the mark.
    if (codes.size() > width) {
        codes.resize(width - 1);
        codes += static_cast<char>(CutMark);
    }
    return codes;
}

int entryCount() { return static_cast<int>(gFilesPanel.folder.entries.size()); }

void drawTitle() {
    const std::string& path = gFilesPanel.folder.path;
    if (path == ".") {
        return;  // the template's "Files"
    }
    // The search starts before the last character, so a closing slash is not taken for the
    // separator: "songs/old/" gives "old/". The root has no name after its slash and is kept
    // whole. The path must not be empty, since back() is called on the result.
    const size_t slash = path.find_last_of('/', path.size() - 2);
    std::string last = slash == std::string::npos || path == "/" ? path : path.substr(slash + 1);
    if (last != "/" && last.back() != '/') {
        last += '/';
    }
    std::string title = fitted(utf8ToCp437(last), TitleWidth);
    // The padding with line characters replaces what is left of the template's "Files" when the
    // folder's name is short.
    title.resize(TitleWidth, static_cast<char>(HorizontalLine));
    write(TitleColumn, FilesListTop - 1, title, FrameAttribute);
}

void drawEntries() {
    const FilesPanel& panel = gFilesPanel;
    for (int row = 0; row < FilesListRows; ++row) {
        const int index = panel.top + row;
        if (index >= entryCount()) {
            break;
        }
        const FolderEntry& entry = panel.folder.entries[static_cast<size_t>(index)];
        const int y = FilesListTop + row;
        const bool lit = index == panel.highlight;
        std::string name = filesPanelName(entry);
        name.resize(FilesNameWidth, ' ');
        std::string size = filesPanelSize(entry);
        // filesPanelSize gives at most five characters, so this subtraction cannot wrap round.
        size.insert(0, FilesSizeWidth - size.size(), ' ');
        write(FilesNameColumn, y, name,
              lit              ? HighlightAttribute
              : entry.isFolder ? FolderAttribute
                               : NameAttribute);
        write(FilesSizeColumn, y, size, lit ? HighlightAttribute : SizeAttribute);
    }
    // The error takes the first row below the entries, row 36 after three of them. A list that
    // fills all 14 rows leaves no place for it.
    if (!panel.folder.error.empty() && entryCount() < FilesListRows) {
        write(FilesNameColumn, FilesListTop + entryCount(),
              fitted(utf8ToCp437(panel.folder.error), FilesNameWidth), ProblemAttribute);
    }
}

void drawScrollMarks() {
    const FilesPanel& panel = gFilesPanel;
    const bool above = panel.top > 0;
    // With 20 entries and the top at 6, the last one is on the last row and no arrow is due; with
    // the top at 5 one entry is still below.
    const bool below = panel.top + FilesListRows < entryCount();
    putCell(ScrollMarkColumn, FilesListTop, above ? ArrowUp : HorizontalLine, 15, 0, 0);
    putCell(ScrollMarkColumn, FilesListTop + FilesListRows - 1, below ? ArrowDown : HorizontalLine,
            15, 0, 0);
}

// The message as the line shows it, in CP437 codes: whole when it fits;
// else its file name cut and marked as the list cuts a long name, so that
// what comes after the name (a size, a reason) stays whole; else, with no
// name or none that can give enough, the end cut and marked.
std::string messageLine(const std::string& message, const std::string& name) {
    const std::string text = utf8ToCp437(message);
    if (text.size() <= FilesMessageWidth) {
        return text;
    }
    // The search compares UTF-8 with UTF-8, before any conversion. An empty name would be found at
    // position 0, so it is ruled out first.
    const size_t at = name.empty() ? std::string::npos : message.find(name);
    if (at != std::string::npos) {
        const std::string before = utf8ToCp437(message.substr(0, at));
        const std::string after = utf8ToCp437(message.substr(at + name.size()));
        const size_t around = before.size() + after.size();
        // If the text around the name takes 13 of the 23 cells, the name gets 10: nine characters
        // and the mark.
        if (around + 2 <= FilesMessageWidth) {  // two cells at least: a character and '»'
            return before + fitted(utf8ToCp437(name), FilesMessageWidth - around) + after;
        }
    }
    return fitted(text, FilesMessageWidth);
}

// Row 47: the label and the line with the cursor after it while the prompt
// is open; else the message, if any, over the frame's line.
void drawMessageLine() {
    const FilesPanel& panel = gFilesPanel;
    // An open prompt hides any message, which stays stored and can show once the label is null
    // again.
    if (panel.promptLabel != nullptr) {
        const std::string label = std::string(panel.promptLabel) + ":";
        // "Load:" leaves 17 cells for the line. The label has to stay shorter than the message
        // width, or this unsigned difference wraps round.
        const size_t room = FilesMessageWidth - label.size() - 1;  // one cell for the cursor
        std::string line = utf8ToCp437(panel.promptLine);
        if (line.size() > room) {
            line.erase(0, line.size() - room);  // the end of a long line stays in view
        }
        const int lineColumn = FilesMessageColumn + static_cast<int>(label.size());
        // The blanks wipe the template's line up to the panel's edge, the cursor's cell included,
        // before the typed text goes over them.
        std::string blank(FilesMessageWidth - label.size(), ' ');
        write(FilesMessageColumn, FilesMessageRow, label, PromptLabelAttribute);
        write(lineColumn, FilesMessageRow, blank, PromptLineAttribute);
        write(lineColumn, FilesMessageRow, line,
              panel.promptMarked ? HighlightAttribute : PromptLineAttribute);
        // Set before setCursor, which takes the cursor's shape from it. Drawing without a prompt
        // leaves the flag as it is.
        gConsole.cursorHidden = 0;
        setCursor(lineColumn + static_cast<int>(line.size()), FilesMessageRow);
        return;
    }
    if (panel.message.empty()) {
        return;
    }
    write(FilesMessageColumn, FilesMessageRow, messageLine(panel.message, panel.messageName),
          MessageAttribute);
}

}  // namespace

void refreshFilesPanel() {
    SongFolder& folder = gFilesPanel.folder;
    // Copied before the read can replace it, so that an error already reported is not announced
    // again at each refresh.
    const std::string said = folder.errorLine;
    readSongFolder(folder);
    gFilesPanel.top = 0;
    // An old index could lie beyond the end of the new list.
    gFilesPanel.highlight = -1;
    // A vanished folder is reported in preference to an error line. The path is passed as the
    // name, so it is the part that gets shortened.
    if (!folder.gone.empty()) {
        showMessage("Folder gone, now in " + folder.path, folder.path,
                    "vorbix: the folder " + folder.gone + " is gone; the Files panel shows " +
                        folder.path + ", the nearest one that exists");
    } else if (!folder.errorLine.empty() && folder.errorLine != said) {
        showMessage(folder.errorLine);
    }
}

void moveFilesHighlight(int step) {
    FilesPanel& panel = gFilesPanel;
    const int count = entryCount();
    // An empty list has no entry to light, and std::clamp needs an upper bound not below the lower
    // one.
    if (count == 0) {
        return;
    }
    // From no highlight, a step down counts from just above the first entry
    // and a step up from just below the last.
    const int from = panel.highlight >= 0 ? panel.highlight : step > 0 ? -1 : count;
    panel.highlight = std::clamp(from + step, 0, count - 1);
    if (panel.highlight < panel.top) {
        panel.top = panel.highlight;
    }
    // Scrolls just far enough to put the entry on the last row: highlight 14 with the top at 0
    // moves the top to 1.
    if (panel.highlight >= panel.top + FilesListRows) {
        panel.top = panel.highlight - FilesListRows + 1;
    }
}

void showMessage(const std::string& text) { showMessage(text, "", text); }

void showMessage(const std::string& text, const std::string& name,
                 const std::string& terminalText) {
    setMessage(text, name);
    gPlatform->writeText((terminalText + "\n").c_str());
}

void showMessageUntilKey(const std::string& text) { showMessageUntilKey(text, text); }

void showMessageUntilKey(const std::string& text, const std::string& terminalText) {
    showMessage(text, "", terminalText);
    // The message must be set before this frame and the frame shown before the wait, or the user
    // would be asked for a key without seeing why.
    showMainScreen();
    gPlatform->waitKey();
    clearMessage();
}

std::string problemLine(const std::string& head, const std::string& reason) {
    // A head of 10 characters leaves 12 for the reason after the blank. The head must be shorter
    // than the message width, since the difference is unsigned.
    return head + " " + screenReason(reason, FilesMessageWidth - head.size() - 1);
}

void showProblemUntilKey(const std::string& head, const std::string& reason) {
    showMessageUntilKey(problemLine(head, reason), head + " " + reason);
}

// Text and name are replaced together, so the name of an earlier message is never looked for in a
// new one.
void setMessage(const std::string& text, const std::string& name) {
    gFilesPanel.message = text;
    gFilesPanel.messageName = name;
}

void clearMessage() {
    gFilesPanel.message.clear();
    gFilesPanel.messageName.clear();
}

void resetFilesPanel() { gFilesPanel = FilesPanel{}; }

namespace {
// Registers the reset while the program's statics are set up; the constant itself serves no other
// purpose.
const bool FilesPanelResetRegistered = registerReset(ResetStage::Modules, [] {
    resetFilesPanel();
    return true;
});
}  // namespace

// The template has to be in the ScreenBuffer first, because only the cells that differ are written
// over it. An empty list leaves its list rows as they are.
void drawFilesPanel() {
    drawTitle();
    if (!gFilesPanel.folder.entries.empty()) {
        drawEntries();
        drawScrollMarks();
    }
    drawMessageLine();
}

std::string filesPanelName(const FolderEntry& entry) {
    std::string codes = utf8ToCp437(entry.name);
    if (entry.isFolder) {
        // Added before the cut, so a folder name of 12 characters becomes 13 and ends in the mark
        // instead of the slash.
        codes += '/';
    }
    return fitted(codes, FilesNameWidth);
}

std::string filesPanelSize(const FolderEntry& entry) {
    if (entry.isFolder) {
        return "<D>";
    }
    return filesPanelSize(static_cast<unsigned long long>(entry.size));
}

std::string filesPanelSize(unsigned long long size) {
    // 0xFFFFF is the largest size with five digits, the width of the column. It also bounds the
    // text below, which fits the buffer with its terminator.
    if (size > 0xFFFFF) {
        return ">FFFF";
    }
    char digits[8];
    std::snprintf(digits, sizeof digits, "%llX", size);
    return digits;
}

}  // namespace vorbix
