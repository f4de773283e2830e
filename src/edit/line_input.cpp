/*
 * Applies one key to a line and moves the cursor by whole UTF-8 characters, measured by the helper
 * functions before or after it; positions and the limit count bytes.
 */
#include "edit/line_input.h"

#include "platform/cp437.h"
#include "platform/scan_codes.h"

namespace vorbix {

bool typeIntoLine(std::string& line, size_t& cursor, const TypedKey& key, size_t limit) {
    // A cursor past the end is brought back first, since substr and insert throw beyond the line's
    // size.
    cursor = cursor > line.size() ? line.size() : cursor;
    const auto previous = [&line](size_t at) {
        return at - lastUtf8CharacterBytes(line.substr(0, at));
    };
    const auto next = [&line](size_t at) { return at + firstUtf8CharacterBytes(line.substr(at)); };
    if (key.code == KeyLeft && cursor > 0) {
        cursor = previous(cursor);
    } else if (key.code == KeyRight && cursor < line.size()) {
        cursor = next(cursor);
    } else if (key.code == KeyHome) {
        cursor = 0;
    } else if (key.code == KeyEnd) {
        cursor = line.size();
    } else if (key.code == KeyBackspace && cursor > 0) {
        const size_t from = previous(cursor);
        line.erase(from, cursor - from);
        cursor = from;
    } else if (key.code == KeyDelete && cursor < line.size()) {
        line.erase(cursor, next(cursor) - cursor);
    } else if (key.text[0] != '\0') {
        const std::string text = key.text;
        for (const char c : text) {
            // The cast keeps UTF-8 bytes from 0x80 up, which are negative where char is signed,
            // from counting as control characters.
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F) {
                return false;
            }
        }
        // With limit 10, a 9-byte line refuses a two-byte character.
        if (line.size() + text.size() > limit) {
            return false;
        }
        line.insert(cursor, text);
        cursor += text.size();
    }
    return true;
}

}  // namespace vorbix
