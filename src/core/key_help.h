// Every key of the editor, by area, as one table: the help page (left Ctrl + H)
// is drawn from it and the README's key tables are checked against it, so the
// two say the same. A key added to the program gets its row here.
#pragma once

namespace vorbix {

enum class KeyArea { Global, Pattern, Instrument, OrderList, Play, Edit };

struct KeyHelpRow {
    KeyArea area;
    const char* keys;    // as the musician presses them, e.g. "left Ctrl + S"
    const char* action;  // what they do, one short sentence
};

extern const KeyHelpRow KeyHelpTable[];
extern const int KeyHelpRowCount;

// The heading of an area, as on the help page and in the README
// ("Global", "Pattern editor (edit mode 0)" ...).
const char* keyAreaTitle(KeyArea area);

}  // namespace vorbix
