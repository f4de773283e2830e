// The lines of help for every key of the editor, by area, drawn from the key
// table (key_table.h): the help page (left Ctrl + H) and --help show them and
// the README's key tables are checked against them, so all say the same.
#pragma once

namespace vorbix {

enum class KeyArea { Global, Pattern, Instrument, OrderList, Play, Edit, Sequence };

struct KeyHelpRow {
    KeyArea area;
    const char* keys;    // as the musician presses them, e.g. "left Ctrl + S"
    const char* action;  // what they do, one short sentence
};

// KeyHelpRowCount lines, in the key table's order.
extern const KeyHelpRow* const KeyHelpTable;
extern const int KeyHelpRowCount;

// The heading of an area, as on the help page and in the README
// ("Global", "Pattern editor (edit mode 0)" ...).
const char* keyAreaTitle(KeyArea area);

}  // namespace vorbix
