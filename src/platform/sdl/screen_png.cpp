#include "platform/sdl/screen_png.h"

#include <zlib.h>

#include <cstdio>
#include <vector>

#include "platform/sdl/text_renderer.h"

namespace vorbix {

namespace {

void putBigEndian(std::vector<uint8_t>& out, uint32_t value) {
    out.push_back(static_cast<uint8_t>(value >> 24));
    out.push_back(static_cast<uint8_t>(value >> 16));
    out.push_back(static_cast<uint8_t>(value >> 8));
    out.push_back(static_cast<uint8_t>(value));
}

void putChunk(std::vector<uint8_t>& out, const char type[4], const std::vector<uint8_t>& data) {
    putBigEndian(out, static_cast<uint32_t>(data.size()));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(data.size() + 4));
    putBigEndian(out, static_cast<uint32_t>(crc));
}

}  // namespace

bool writeScreenPng(const TextCell* page, int cursorX, int cursorY, bool cursorHidden,
                    const char* path) {
    std::vector<uint8_t> indices(static_cast<size_t>(NativeWidth) * NativeHeight);
    drawPage(page, cursorX, cursorY, cursorHidden, true, true, indices.data());

    constexpr int width = NativeWidth * ScreenPngScale;
    constexpr int height = NativeHeight * ScreenPngScale;
    constexpr size_t rowBytes = 1 + static_cast<size_t>(width) * 3;  // filter byte, RGB
    std::vector<uint8_t> raw(rowBytes * height);
    for (int y = 0; y < height; ++y) {
        uint8_t* row = raw.data() + rowBytes * y;
        row[0] = 0;  // no filter
        const uint8_t* source =
            indices.data() + static_cast<size_t>(y / ScreenPngScale) * NativeWidth;
        for (int x = 0; x < width; ++x) {
            const Rgb colour = VgaPalette[source[x / ScreenPngScale]];
            row[1 + 3 * x] = colour.r;
            row[2 + 3 * x] = colour.g;
            row[3 + 3 * x] = colour.b;
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 9) !=
        Z_OK) {
        return false;
    }
    packed.resize(packedSize);

    std::vector<uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    putBigEndian(header, width);
    putBigEndian(header, height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB, deflate, no filter, no interlace
    putChunk(png, "IHDR", header);
    putChunk(png, "IDAT", packed);
    putChunk(png, "IEND", {});

    std::FILE* out = std::fopen(path, "wb");
    if (out == nullptr) {
        return false;
    }
    const bool written = std::fwrite(png.data(), 1, png.size(), out) == png.size();
    const bool closed = std::fclose(out) == 0;
    if (!written || !closed) {
        std::remove(path);
        return false;
    }
    return true;
}

}  // namespace vorbix
