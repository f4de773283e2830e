/*
 * Holds the ground shared by reading and writing the text form: it recognises a file by its first
 * line, copies a whole song out of the global Song and back, packs cells into 32-bit keys and
 * collects the report of what was lost. songImageOfSong and putSongImage mirror each other, so a
 * field added to one is needed in the other. cellKey and cellOfKey are a pair too, and the
 * importer uses the keys both to find equal patterns and to check carried cells. TextReport merges
 * entries as they arrive and turns them into text at the end.
 */
#include "song/text_format.h"

#include <cstring>

#include "song/pitch.h"

namespace vorbix {

bool looksLikeSongText(const char* head, size_t size) {
    std::string line(head, size);
    if (line.size() >= 3 && static_cast<unsigned char>(line[0]) == 0xEF &&
        static_cast<unsigned char>(line[1]) == 0xBB &&
        static_cast<unsigned char>(line[2]) == 0xBF) {
        line.erase(0, 3);  // a byte order mark some editors put first
    }
    // A head cut off by the caller's buffer may hold no line end; then the whole head counts as
    // the first line.
    const size_t end = line.find_first_of("\r\n");
    if (end != std::string::npos) {
        line.resize(end);
    }
    if (line.empty() || line[0] != '#') {
        return false;
    }
    for (char& c : line) {
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    }
    return line.find("text export") != std::string::npos;
}

SongImage songImageOfSong() {
    SongImage image;
    // The Song reaches its patterns through pointers, so the cells themselves are copied and the
    // image does not change with later edits.
    for (int p = 0; p < PatternCount; ++p) {
        image.patterns[static_cast<size_t>(p)] = *gSong.patterns[p];
    }
    std::memcpy(image.orderList, gSong.orderList, sizeof image.orderList);
    image.songLength = gSong.songLength;
    std::memcpy(image.instruments, gSong.instruments, sizeof image.instruments);
    std::memcpy(image.sequences, gSong.sequences, sizeof image.sequences);
    image.title = gSong.title;
    image.author = gSong.author;
    image.copyright = gSong.copyright;
    return image;
}

// Writes through the pattern pointers the Song already has, so the patterns keep their addresses.
// The image must hold PatternCount patterns, as a default SongImage does.
void putSongImage(const SongImage& image) {
    for (int p = 0; p < PatternCount; ++p) {
        *gSong.patterns[p] = image.patterns[static_cast<size_t>(p)];
    }
    std::memcpy(gSong.orderList, image.orderList, sizeof image.orderList);
    gSong.songLength = image.songLength;
    std::memcpy(gSong.instruments, image.instruments, sizeof image.instruments);
    std::memcpy(gSong.sequences, image.sequences, sizeof image.sequences);
    gSong.title = image.title;
    gSong.author = image.author;
    gSong.copyright = image.copyright;
}

// Pitch sits from bit 24 up, instrument from bit 16, effect digit from bit 8, parameter in the low
// byte. Pitch 33, instrument 3, effect C with 0F gives 21030C0F; a cell with nothing in it gives
// 0.
uint32_t cellKey(const Cell& cell) {
    const uint32_t pitch = isPitchedNote(cell)        ? static_cast<uint32_t>(pitchIndex(cell))
                           : cell.note == NoteCut     ? CutKeyPitch
                           : cell.note == NoteRelease ? ReleaseKeyPitch
                                                      : 0;
    return pitch << 24 | static_cast<uint32_t>(instrumentNumber(cell) & 31) << 16 |
           static_cast<uint32_t>(cell.effect & 15) << 8 |
           static_cast<uint32_t>((cell.paramHigh & 15) << 4 | (cell.paramLow & 15));
}

Cell cellOfKey(uint32_t key) {
    Cell cell = {};
    const uint32_t pitch = key >> 24;
    // One is taken off before dividing so that multiples of 12 stay note 12 of their octave: 33
    // gives note 9, octave 2, and 12 gives note 12, octave 0.
    if (pitch >= 1 && pitch <= HighestPitch) {
        cell.note = static_cast<uint8_t>((pitch - 1) % 12 + 1);
        cell.octave = static_cast<uint8_t>((pitch - 1) / 12);
    } else if (pitch == CutKeyPitch) {
        cell.note = NoteCut;
    } else if (pitch == ReleaseKeyPitch) {
        cell.note = NoteRelease;
    }
    const uint32_t instrument = (key >> 16) & 31;
    cell.instrumentHigh = static_cast<uint8_t>(instrument >> 4);
    cell.instrumentLow = static_cast<uint8_t>(instrument & 15);
    cell.effect = static_cast<uint8_t>((key >> 8) & 15);
    cell.paramHigh = static_cast<uint8_t>((key >> 4) & 15);
    cell.paramLow = static_cast<uint8_t>(key & 15);
    return cell;
}

// Two empty sequences are equal whatever their points, mode or leftover steps hold; otherwise
// steps past the length are ignored.
bool sameSequence(const Sequence& a, const Sequence& b) {
    if (a.length == 0 || b.length == 0) {
        return a.length == b.length;
    }
    return a.length == b.length && a.loop == b.loop && a.release == b.release && a.mode == b.mode &&
           std::memcmp(a.steps, b.steps, a.length) == 0;
}

std::string describePlace(const TextPlace& place) {
    if (!place.detail.empty()) {
        return place.detail;
    }
    char text[96];
    std::string out;
    if (place.track > 0) {
        std::snprintf(text, sizeof text, "track %d", place.track);
        out += text;
    }
    const auto add = [&](const char* label, int value) {
        if (value < 0) {
            return;
        }
        std::snprintf(text, sizeof text, "%s%s %02X", out.empty() ? "" : ", ", label, value);
        out += text;
    };
    add("frame", place.frame);
    add("row", place.row);
    if (place.channel >= 0) {
        std::snprintf(text, sizeof text, "%schannel %d", out.empty() ? "" : ", ", place.channel);
        out += text;
    }
    return out;
}

// Entries merge by verb and the wording before the last bar. A later call raises the count alone,
// so the place and short wording of the first one stay.
void TextReport::add(const char* verb, const std::string& kindAndShort, const TextPlace& place,
                     int count) {
    const size_t bar = kindAndShort.rfind('|');
    const std::string kind = kindAndShort.substr(0, bar);
    const std::string shortKind = bar == std::string::npos ? kind : kindAndShort.substr(bar + 1);
    for (Entry& entry : entries_) {
        if (entry.verb == verb && entry.kind == kind) {
            entry.count += count;
            return;
        }
    }
    entries_.push_back({verb, kind, shortKind, describePlace(place), count});
}

std::vector<std::string> TextReport::shortLines() const {
    std::vector<std::string> out;
    for (const Entry& entry : entries_) {
        out.push_back(entry.verb + " " + std::to_string(entry.count) + " " + entry.shortKind);
    }
    return out;
}

std::vector<std::string> TextReport::lines() const {
    std::vector<std::string> out;
    for (const Entry& entry : entries_) {
        std::string line = entry.verb + ": " + entry.kind + ": " + std::to_string(entry.count);
        if (!entry.first.empty()) {
            line += " (first at " + entry.first + ")";
        }
        out.push_back(line);
    }
    return out;
}

}  // namespace vorbix
