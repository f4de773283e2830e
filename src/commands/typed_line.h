// The loop of a page's typed line: keys go into the line until Esc, a closed
// window, or an Enter the page takes. The texts and sequence pages type
// through it.
#pragma once

#include <cstddef>
#include <functional>
#include <string>

namespace vorbix {

struct TypedLine {
    std::string& line;
    size_t& cursor;
    size_t limit;                 // the most bytes the line takes
    std::function<void()> show;   // draws the page, before each key
    std::function<bool()> enter;  // Enter: true when the line is taken
    // A key the line does not take (a control key, or past the limit).
    std::function<void()> refused;
};

// Types into `typed.line` until Esc, a closed window or a taken Enter; the
// message line is cleared at each key. True when Enter took the line.
bool typeLine(const TypedLine& typed);

}  // namespace vorbix
