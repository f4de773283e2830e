#include "song/nsf_export.h"

#include <strings.h>

#include <climits>
#include <cmath>
#include <cstring>

#include "song/player_interface.h"
#include "song/rom_image.h"
#include "song/song_codec.h"

namespace vorbix {

namespace {

// The player's fixed entry points and the NSF header fields that name them.
constexpr uint16_t LoadAddress = player::LoadAddress;
constexpr uint16_t InitAddress = player::InitEntry;
constexpr uint16_t PlayAddress = player::PlayEntry;
constexpr uint16_t NtscPlayMicroseconds = 16639;
constexpr uint16_t PalPlayMicroseconds = 19997;
constexpr size_t NsfHeaderBytes = 128;
constexpr size_t NsfTextFieldBytes = 32;
constexpr const char* UnknownText = "<?>";

// Song file layout, as the player reads it.
constexpr size_t HeaderSpeed = SongHeaderSpeedAt;
constexpr size_t HeaderInstruments = SongHeaderInstrumentCountAt;
constexpr size_t HeaderPatterns = SongHeaderPatternCountAt;
constexpr size_t HeaderLength = SongHeaderLengthAt;
constexpr size_t HeaderBytes = SongFileHeaderBytes;
constexpr int Rows = PatternRowCount;
constexpr int Channels = ChannelCount;
constexpr int MaxPatterns = PatternCount;
constexpr size_t RowBytes = size_t(PackedCellBytes) * ChannelCount;

const std::string& orUnknown(const std::string& text) {
    static const std::string unknown = UnknownText;
    return text.empty() ? unknown : text;
}

void putWord(std::vector<uint8_t>& bytes, size_t at, uint16_t word) {
    bytes[at] = uint8_t(word & 0xFF);
    bytes[at + 1] = uint8_t(word >> 8);
}

void appendWord(std::vector<uint8_t>& bytes, uint16_t word) {
    bytes.push_back(uint8_t(word & 0xFF));
    bytes.push_back(uint8_t(word >> 8));
}

void appendLong(std::vector<uint8_t>& bytes, uint32_t value) {
    for (int shift = 0; shift < 32; shift += 8) {
        bytes.push_back(uint8_t(value >> shift));
    }
}

void appendChunk(std::vector<uint8_t>& bytes, const char id[5], const std::vector<uint8_t>& data) {
    appendLong(bytes, uint32_t(data.size()));
    bytes.insert(bytes.end(), id, id + 4);
    bytes.insert(bytes.end(), data.begin(), data.end());
}

bool checkInputs(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song,
                 const NsfTexts& texts, std::string& error) {
    for (const auto& [field, text] :
         {std::pair<const char*, const std::string&>{"title", texts.title},
          {"artist", texts.artist},
          {"copyright", texts.copyright}}) {
        error = nsfTextProblem(field, text, NsfeTextMaxBytes);
        if (!error.empty()) {
            return false;
        }
    }
    error = cartridgeRoomProblem(player.size(), song.size());
    if (!error.empty()) {
        return false;
    }
    return true;
}

// The 128-byte header of the NSF and NSF2 forms.
std::vector<uint8_t> nsfHeader(uint8_t version, const NsfTexts& texts) {
    std::vector<uint8_t> header(NsfHeaderBytes, 0);
    std::memcpy(header.data(), "NESM\x1A", 5);
    header[5] = version;
    header[6] = 1;  // songs
    header[7] = 1;  // starting song
    putWord(header, 0x08, LoadAddress);
    putWord(header, 0x0A, InitAddress);
    putWord(header, 0x0C, PlayAddress);
    size_t at = 0x0E;
    for (const std::string* text : {&texts.title, &texts.artist, &texts.copyright}) {
        const std::string written = nsfHeaderText(orUnknown(*text));
        std::memcpy(&header[at], written.data(), written.size());
        at += NsfTextFieldBytes;
    }
    putWord(header, 0x6E, NtscPlayMicroseconds);
    putWord(header, 0x78, PalPlayMicroseconds);
    // 0x70..0x77 no bank switching, 0x7A 0: NTSC only, 0x7B no extra sound
    // chips, 0x7C..0x7F 0 (NSF2 fills in its own).
    return header;
}

// The NSFe chunks that NSF2 appends too: the texts, the play time, the end.
void appendMetadata(std::vector<uint8_t>& out, const NsfTexts& texts, const SongPlayTime& time) {
    std::vector<uint8_t> auth;
    for (const std::string* text : {&texts.title, &texts.artist, &texts.copyright}) {
        const std::string& written = orUnknown(*text);
        auth.insert(auth.end(), written.begin(), written.end());
        auth.push_back(0);
    }
    const std::string ripper = UnknownText;
    auth.insert(auth.end(), ripper.begin(), ripper.end());
    auth.push_back(0);
    appendChunk(out, "auth", auth);
    std::vector<uint8_t> ms;
    appendLong(ms, uint32_t(time.milliseconds()));
    appendChunk(out, "time", ms);
    ms.clear();
    appendLong(ms, uint32_t(time.fadeMilliseconds()));
    appendChunk(out, "fade", ms);
    appendChunk(out, "NEND", {});
}

// Where each stored pattern's CELX block lies (0 for none), found as the
// player finds it: the extension at the first form's announced end, its chunk
// headers walked from there, at most CelxChunksLooked of them.
constexpr int CelxChunksLooked = 4;
std::vector<size_t> cellExtrasBlocks(const uint8_t* song, size_t size, size_t offsets,
                                     int patterns) {
    std::vector<size_t> blocks(size_t(patterns), 0);
    size_t at = offsets + size_t(2 + PackedPatternBytes) * size_t(patterns);
    if (at + SongExtensionHeaderBytes > size ||
        std::memcmp(song + at, SongExtensionMagic, sizeof SongExtensionMagic) != 0) {
        return blocks;
    }
    at += SongExtensionHeaderBytes;
    for (int look = 0; look < CelxChunksLooked && at + SongChunkHeaderBytes <= size; ++look) {
        if (song[at] == 0) {
            break;
        }
        const size_t length = size_t(song[at + 4] | song[at + 5] << 8);
        if (std::memcmp(song + at, CellExtrasChunkId, sizeof CellExtrasChunkId) == 0) {
            for (int k = 0; k < patterns; ++k) {
                const size_t entry = at + SongChunkHeaderBytes + 2 * size_t(k);
                if (entry + 1 < size) {
                    blocks[size_t(k)] = size_t(song[entry] | song[entry + 1] << 8);
                }
            }
            break;
        }
        at += SongChunkHeaderBytes + length;
    }
    return blocks;
}

}  // namespace

int32_t SongPlayTime::milliseconds() const {
    const double ms = std::round(double(frames) * 1000.0 / NtscFramesPerSecond);
    return ms >= double(INT32_MAX) ? INT32_MAX : int32_t(ms);
}

SongPlayTime songPlayTime(const uint8_t* song, size_t size) {
    SongPlayTime time;
    if (size < HeaderBytes || song[HeaderLength] == 0) {
        time.stops = true;  // nothing to play
        return time;
    }
    const size_t instruments = song[HeaderInstruments];
    const int patterns = song[HeaderPatterns];
    const int length = song[HeaderLength];
    const size_t orders = HeaderBytes + 3 * instruments;
    const size_t offsets = orders + size_t(length);
    auto byteAt = [&](size_t at) -> int { return at < size ? song[at] : -1; };

    const std::vector<size_t> blocks = cellExtrasBlocks(song, size, offsets, patterns);

    int speed = song[HeaderSpeed] == 0 ? 6 : song[HeaderSpeed];
    int order = 0;
    int row = 0;
    // Every (order entry, row, speed) the song can be at; the first one met
    // twice is the loop point. A row that sets its own speed plays the same
    // whatever the speed before it, so it counts with speed 0.
    std::vector<bool> seen(size_t(length) * Rows * 256, false);
    for (;;) {
        const int pattern = byteAt(orders + size_t(order));
        const int lo = byteAt(offsets + 2 * size_t(pattern));
        const int hi = byteAt(offsets + 2 * size_t(pattern) + 1);
        int breakRow = -1;
        int jumpOrder = -1;
        int newSpeed = 0;
        bool stop = false;
        if (pattern >= 0 && pattern < patterns && pattern < MaxPatterns && lo >= 0 && hi >= 0) {
            const size_t rowAt = size_t(lo | hi << 8) + RowBytes * size_t(row);
            const size_t block = blocks[size_t(pattern)];
            for (int c = 0; c < Channels; ++c) {
                const int command = byteAt(rowAt + 3 * size_t(c) + 1);
                const int param = byteAt(rowAt + 3 * size_t(c) + 2);
                if (command < 0 || param < 0) {
                    break;
                }
                // The digit as typed where the pattern has a CELX block, as
                // the player takes it.
                const int extra = block != 0 ? byteAt(block + size_t(4 * row + c)) : -1;
                const int digit = extra >= 0
                                      ? (extra & CellExtraEffectMask)
                                      : EffectFromCodeTable[command >> player::CellEffectShift];
                if (digit == 0xF && param == 0) {
                    stop = true;
                } else if (digit == 0xF) {
                    newSpeed = param;
                } else if (digit == 0xD) {
                    breakRow = param < Rows ? param : Rows - 1;
                } else if (digit == 0xB) {
                    jumpOrder = param < length ? param : 0;
                }
            }
        }
        const size_t state =
            (size_t(order) * Rows + size_t(row)) * 256 + size_t(newSpeed != 0 ? 0 : speed);
        if (seen[state]) {
            return time;
        }
        seen[state] = true;
        if (newSpeed != 0) {
            speed = newSpeed;
        }
        if (stop) {
            // The F00 row silences everything on its first frame.
            time.stops = true;
            return time;
        }
        time.frames += speed;
        if (jumpOrder >= 0) {
            order = jumpOrder;
            row = breakRow >= 0 ? breakRow : 0;
        } else if (breakRow >= 0) {
            row = breakRow;
            order = order + 1 < length ? order + 1 : 0;
        } else if (++row == Rows) {
            row = 0;
            order = order + 1 < length ? order + 1 : 0;
        }
    }
}

std::string titleFromFileName(const std::string& path) {
    std::string name = path.substr(path.find_last_of('/') + 1);
    const size_t dot = name.size() >= 4 ? name.size() - 4 : 0;
    if (dot > 0 && strcasecmp(name.c_str() + dot, ".vbx") == 0) {
        name.resize(dot);
    }
    return name;
}

std::string nsfTextProblem(const std::string& field, const std::string& text, size_t limit) {
    if (text.size() <= limit) {
        return "";
    }
    return "the " + field + " is " + std::to_string(text.size()) + " bytes long, at most " +
           std::to_string(limit) + " fit: " + text;
}

std::string nsfHeaderText(const std::string& text) {
    if (text.size() <= NsfTextMaxBytes) {
        return text;
    }
    size_t cut = NsfTextMaxBytes;
    while (cut > 0 && (static_cast<uint8_t>(text[cut]) & 0xC0) == 0x80) {
        --cut;
    }
    return text.substr(0, cut);
}

std::string nsfHeaderCutLine(const NsfTexts& texts, const char* whole) {
    std::vector<std::string> cut;
    for (const auto& [field, text] :
         {std::pair<const char*, const std::string&>{"title", texts.title},
          {"artist", texts.artist},
          {"copyright", texts.copyright}}) {
        if (text.size() > NsfTextMaxBytes) {
            cut.push_back(std::string(field) + " (" + std::to_string(text.size()) + " bytes)");
        }
    }
    if (cut.empty()) {
        return "";
    }
    std::string line = "the NSF header holds " + std::to_string(NsfTextMaxBytes) +
                       " bytes a text, so it cuts the ";
    for (size_t i = 0; i < cut.size(); ++i) {
        line += (i == 0 ? "" : i + 1 == cut.size() ? " and the " : ", the ") + cut[i];
    }
    line += " there, between two characters";
    if (whole != nullptr) {
        line += std::string("; ") + whole;
    }
    return line;
}

bool buildNsf(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song,
              const NsfTexts& texts, std::vector<uint8_t>& out, std::string& error) {
    if (!checkInputs(player, song, texts, error)) {
        return false;
    }
    out = nsfHeader(1, texts);
    out.insert(out.end(), player.begin(), player.end());
    out.insert(out.end(), song.begin(), song.end());
    return true;
}

bool buildNsfe(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song,
               const NsfTexts& texts, const SongPlayTime& time, std::vector<uint8_t>& out,
               std::string& error) {
    if (!checkInputs(player, song, texts, error)) {
        return false;
    }
    std::vector<uint8_t> nsfe = {'N', 'S', 'F', 'E'};
    std::vector<uint8_t> info;
    appendWord(info, LoadAddress);
    appendWord(info, InitAddress);
    appendWord(info, PlayAddress);
    info.push_back(0);  // NTSC
    info.push_back(0);  // no extra sound chips
    info.push_back(1);  // songs
    info.push_back(0);  // starting song, counted from 0 here
    appendChunk(nsfe, "INFO", info);
    std::vector<uint8_t> data = player;
    data.insert(data.end(), song.begin(), song.end());
    appendChunk(nsfe, "DATA", data);
    appendMetadata(nsfe, texts, time);
    out = std::move(nsfe);
    return true;
}

bool buildNsf2(const std::vector<uint8_t>& player, const std::vector<uint8_t>& song,
               const NsfTexts& texts, const SongPlayTime& time, std::vector<uint8_t>& out,
               std::string& error) {
    if (!checkInputs(player, song, texts, error)) {
        return false;
    }
    std::vector<uint8_t> nsf = nsfHeader(2, texts);
    const size_t program = player.size() + song.size();
    nsf[0x7C] = 0;  // no IRQ, init returns, play is used, no metadata needed to play
    nsf[0x7D] = uint8_t(program);
    nsf[0x7E] = uint8_t(program >> 8);
    nsf[0x7F] = uint8_t(program >> 16);
    nsf.insert(nsf.end(), player.begin(), player.end());
    nsf.insert(nsf.end(), song.begin(), song.end());
    appendMetadata(nsf, texts, time);
    out = std::move(nsf);
    return true;
}

}  // namespace vorbix
