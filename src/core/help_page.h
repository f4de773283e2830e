// The help pages of left Ctrl + H: every row of the KeyHelpTable, area by
// area, laid out on full pages in the frames and colours of the main screen:
// the main screen's keys, and on the sequence page that page's own.
#pragma once

#include "platform/platform.h"

namespace vorbix {

constexpr int HelpPageRows = 50;

// 50 x 80 cells, built from the KeyHelpTable on first use: the rows of the
// areas Global .. Edit, and of the Sequence area.
const TextCell* helpPage();
const TextCell* sequenceHelpPage();
// False when the table does not fit on the pages (some rows would be missing).
bool helpPageFitsTable();

}  // namespace vorbix
