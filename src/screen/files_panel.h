// The Files panel of the main screen (columns 55..79, rows 32..47): the songs
// and folders of the panel's folder, the highlight of the file name prompt,
// the prompt's typed line, and the message line where the editor's messages
// stay until the next key.
#pragma once

#include <string>

#include "song/song_folder.h"

namespace vorbix {

constexpr int FilesListTop = 33;     // first list row
constexpr int FilesListRows = 14;    // rows 33..46
constexpr int FilesNameColumn = 56;  // names at 56..67
constexpr int FilesNameWidth = 12;
constexpr int FilesSizeColumn = 69;  // sizes at 69..73
constexpr int FilesSizeWidth = 5;
constexpr int FilesMessageRow = 47;  // the panel's foot
constexpr int FilesMessageColumn = 56;
constexpr int FilesMessageWidth = 23;  // columns 56..78

struct FilesPanel {
    SongFolder folder;
    int top = 0;          // the entry on row 33
    int highlight = -1;   // the entry under the prompt's cursor, -1 for none
    std::string message;  // shown on the message line; "" for none
    // A file name within `message`, the part shortened when the whole does
    // not fit on the line; "" for none.
    std::string messageName;
    // The file name prompt while it is open: its label ("Load", "Save") and
    // the line typed so far.
    const char* promptLabel = nullptr;
    std::string promptLine;
    // The line is a name offered whole (the song's own at a save), drawn
    // marked: Enter takes it, a typed key or Backspace replaces it.
    bool promptMarked = false;
};

extern FilesPanel gFilesPanel;

// Reads the panel's folder again; the highlight goes and the list shows its
// top.
void refreshFilesPanel();
// Moves the highlight by `step` entries (held at the ends of the list; from
// none, 1 gives the first entry and -1 the last) and scrolls it into view.
void moveFilesHighlight(int step);
// Shows `text` (UTF-8) on the message line until the next key, and writes it
// with a line end to the terminal.
void showMessage(const std::string& text);
// Shows `text` on the message line until the next key, `name` (a file name
// in it) shortened there if the whole is too long, and writes `terminalText`
// with a line end to the terminal.
void showMessage(const std::string& text, const std::string& name, const std::string& terminalText);
// showMessage, a frame of the main screen to show it, a wait for a key
// (taken, not acted on), and the message cleared.
void showMessageUntilKey(const std::string& text);
// The same with `text` on the line and `terminalText`, its long form, on the
// terminal.
void showMessageUntilKey(const std::string& text, const std::string& terminalText);
// A failure, until a key as showMessageUntilKey: "HEAD REASON" on the
// terminal, and on the line with the reason in its short wording, whole
// (see message_words.h).
void showProblemUntilKey(const std::string& head, const std::string& reason);
// "HEAD REASON" as the line shows it.
std::string problemLine(const std::string& head, const std::string& reason);
// Shows `text` on the message line only; `name` as for showMessage.
void setMessage(const std::string& text, const std::string& name = "");
// Clears the message line: the key after a message.
void clearMessage();

// Puts the panel back as at start-up, folder "." unread; for tests.
void resetFilesPanel();

// The panel's cells over the MainTemplate: the visible entries, the scroll
// marks, the highlight, and on row 47 the prompt's line (the cursor after it)
// or the message: one too long for the line has its file name cut to fit
// and '»' after it, or, with no name to cut, its end cut and '»' last.
// Draws nothing over the template for an unread, quiet panel.
void drawFilesPanel();

// The text of one entry in the Name column: the name, '/' after a folder,
// cut to 11 characters and '»' when longer. CP437 codes.
std::string filesPanelName(const FolderEntry& entry);
// The Size column (right-aligned there): the size in hexadecimal, "<D>" for
// a folder, ">FFFF" above five digits.
std::string filesPanelSize(const FolderEntry& entry);
// A file's size as the Size column shows it.
std::string filesPanelSize(unsigned long long size);

}  // namespace vorbix
