// png_writer.cpp - a minimal PNG encoder over zlib.
#include "png_writer.h"

#include <zlib.h>

#include <cstdint>
#include <fstream>
#include <vector>

namespace {

void putBigEndian(std::vector<unsigned char>& out, unsigned long value)
{
    // The cast keeps the low eight bits of each shift, so 640 (0x280) goes out as 00 00 02 80.
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    putBigEndian(out, data.size());
    // Marks where the type begins, because the checksum covers type and data but not the length;
    // an index stays valid when the inserts reallocate the vector.
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crc32(0, &out[start], static_cast<uInt>(out.size() - start)));
}

} // namespace

bool writePng(const std::string& path, const Image& image)
{
    bool opaque = true;
    // Alpha sits at bytes 3, 7, 11 and so on; a single value below 255 turns the whole picture
    // RGBA.
    for (std::size_t i = 3; i < image.rgba.size(); i += 4)
        opaque = opaque && image.rgba[i] == 255;
    const int channels = opaque ? 3 : 4;
    std::vector<unsigned char> rows;
    // Goes from the last row down to 0, since PNG stores the top row first.
    for (int y = image.height - 1; y >= 0; --y) {
        rows.push_back(0); // no filter
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.rgba[4 * (static_cast<std::size_t>(y) * image.width + x)];
            // With three channels the copy stops short of the alpha byte.
            rows.insert(rows.end(), p, p + channels);
        }
    }
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(rows.size())));
    // Holds the buffer's capacity going into compress2 and the bytes actually written coming out.
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
        return false;
    // Cuts the unused tail, which would otherwise end up in the IDAT chunk.
    packed.resize(packedSize);

    std::vector<unsigned char> header;
    putBigEndian(header, static_cast<unsigned long>(image.width));
    putBigEndian(header, static_cast<unsigned long>(image.height));
    // Depth 8, RGB or RGBA, deflate, no filter, no interlace.
    header.insert(header.end(), {8, static_cast<unsigned char>(opaque ? 2 : 6), 0, 0, 0});

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}
