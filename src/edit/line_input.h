// One line of text typed in place, as the editor's pages type a line: a key
// at a time, the cursor kept at a UTF-8 character's start.
#pragma once

#include <cstddef>
#include <string>

#include "platform/platform.h"

namespace vorbix {

// What `key` does to `line` with its cursor at byte `cursor`: Left / Right,
// Home / End move; Backspace / Delete take out a character; a key with text
// puts it in at the cursor unless the line would then pass `limit` bytes or
// the text holds a control character (false then, nothing changed). True for every other key, which
// changes nothing (Enter and Esc are the caller's).
bool typeIntoLine(std::string& line, size_t& cursor, const TypedKey& key, size_t limit);

}  // namespace vorbix
