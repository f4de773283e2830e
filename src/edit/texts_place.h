// Where the song's texts page (left Ctrl + I) stands: whether it is open, the
// text chosen (title, author, copyright) and, while Enter has it open for
// typing, the line and its cursor. One instance for the run, as the
// EditorState.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

namespace vorbix {

enum SongTextLine : int32_t { TextTitle, TextAuthor, TextCopyright };
constexpr int SongTextLineCount = 3;

struct TextsPlace {
    bool open = false;
    int32_t line = TextTitle;  // the text chosen
    bool typing = false;
    std::string typed;       // the chosen text as it is being typed
    size_t typedCursor = 0;  // a byte offset at a character's start
};

extern TextsPlace gTextsPlace;

// The page closed on the title.
void resetTextsPlace();

// The Song's text of `line`, and its name as the page shows it ("Title").
std::string& songText(int line);
const char* songTextName(int line);

}  // namespace vorbix
