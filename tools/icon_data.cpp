// icon_data.cpp - turns the PNG icons into the C++ source of the window's
// _NET_WM_ICON, packed as runs of one pixel value, when the program is built.
//
//   icon_data OUTPUT.cpp ICON.png...
//
// Reads 8-bit RGB or RGBA PNGs without interlacing, which is what
// make_icons writes, and refuses anything else.
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

// `argb` holds one value per pixel, row after row from the top with no padding, alpha in the top
// byte and blue in the lowest.
struct Icon {
    unsigned width = 0;
    unsigned height = 0;
    std::vector<std::uint32_t> argb;
};

constexpr unsigned char kSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
constexpr int kRgb = 2;
constexpr int kRgba = 6;
// Checked before the pixel buffer is sized, so a header can ask for at most (1024 * 4 + 1) * 1024
// bytes, about 4 MB.
constexpr unsigned kLargestSide = 1024;

// Each byte is widened before its shift: a plain unsigned char would become a signed int, which
// 0x80 or more shifted by 24 overflows. The bytes 00 00 01 00 give 256.
std::uint32_t bigEndian(const unsigned char* p)
{
    return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 | p[3];
}

// Picks whichever of left, up and upper left is nearest to a + b - c; ties go to a, then b, an
// order the decoding depends on. For 50, 60 and 40 the estimate is 70, the distances are 20, 10
// and 30, and the result is 60.
int paeth(int a, int b, int c)
{
    const int p = a + b - c;
    const int pa = p > a ? p - a : a - p;
    const int pb = p > b ? p - b : b - p;
    const int pc = p > c ? p - c : c - p;
    return pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
}

// Undoes each row's filter in place; `rows` holds a filter byte before each.
bool unfilter(std::vector<unsigned char>& rows, std::size_t stride, unsigned height, int bytesPerPixel)
{
    // Stands in for the row above the first one, which PNG filters take as zeros.
    const std::vector<unsigned char> none(stride, 0);
    for (unsigned y = 0; y < height; ++y) {
        unsigned char* row = &rows[y * (stride + 1)];
        // `row` is still at its filter byte here, so going back `stride` bytes lands just past the
        // previous row's filter byte, on its first pixel. That row is already unfiltered, as the
        // filters need.
        const unsigned char* up = y == 0 ? none.data() : row - stride;
        const int filter = *row++;
        for (std::size_t x = 0; x < stride; ++x) {
            // The same channel of the pixel to the left, not the byte before; the first pixel of a
            // row has none and uses 0.
            const int left = x >= static_cast<std::size_t>(bytesPerPixel) ? row[x - bytesPerPixel] : 0;
            const int upLeft = x >= static_cast<std::size_t>(bytesPerPixel) ? up[x - bytesPerPixel] : 0;
            int add = 0;
            switch (filter) {
            case 0: add = 0; break;
            case 1: add = left; break;
            case 2: add = up[x]; break;
            case 3: add = (left + up[x]) / 2; break;
            case 4: add = paeth(left, up[x], upLeft); break;
            default: return false;
            }
            // The sum wraps modulo 256, as PNG filtering does: 200 + 100 is stored as 44.
            row[x] = static_cast<unsigned char>(row[x] + add);
        }
    }
    return true;
}

// A file that cannot be opened reads as empty and fails the signature check. On false, `icon` may
// be partly filled, and the caller drops it.
bool readIcon(const std::string& path, Icon& icon)
{
    std::ifstream in(path, std::ios::binary);
    const std::vector<unsigned char> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (file.size() < sizeof kSignature || !std::equal(std::begin(kSignature), std::end(kSignature), file.begin()))
        return false;

    int colourType = -1;
    std::vector<unsigned char> packed;
    // A chunk is a 4-byte length, a 4-byte type, the data and a 4-byte CRC, so 12 bytes besides
    // the data. The loop condition also keeps the subtraction in the length check from wrapping.
    for (std::size_t at = sizeof kSignature; at + 12 <= file.size();) {
        const std::uint32_t length = bigEndian(&file[at]);
        const std::string type(file.begin() + at + 4, file.begin() + at + 8);
        const unsigned char* data = &file[at + 8];
        if (length > file.size() - at - 12)
            return false;
        if (type == "IHDR" && length == 13) {
            icon.width = bigEndian(data);
            icon.height = bigEndian(data + 4);
            colourType = data[9];
            if (data[8] != 8 || (colourType != kRgb && colourType != kRgba) || data[12] != 0 ||
                icon.width == 0 || icon.height == 0 || icon.width > kLargestSide || icon.height > kLargestSide)
                return false;
        } else if (type == "IDAT") {
            // One zlib stream may be split over several IDAT chunks, so they are joined before
            // inflating.
            packed.insert(packed.end(), data, data + length);
        }
        at += 12 + length;
    }
    // Still -1 if no IHDR chunk was accepted, and then there is no size to work with.
    if (colourType < 0)
        return false;

    const int bytesPerPixel = colourType == kRgba ? 4 : 3;
    const std::size_t stride = static_cast<std::size_t>(icon.width) * bytesPerPixel;
    std::vector<unsigned char> rows((stride + 1) * icon.height);
    uLongf size = static_cast<uLongf>(rows.size());
    // `size` goes in as the room available and comes back as the bytes written. Too much data
    // makes `uncompress` fail, and too little is caught by the comparison, so `unfilter` sees only
    // complete rows.
    if (uncompress(rows.data(), &size, packed.data(), static_cast<uLong>(packed.size())) != Z_OK ||
        size != rows.size() || !unfilter(rows, stride, icon.height, bytesPerPixel))
        return false;

    for (unsigned y = 0; y < icon.height; ++y) {
        // The added 1 steps over the row's filter byte.
        const unsigned char* p = &rows[y * (stride + 1) + 1];
        for (unsigned x = 0; x < icon.width; ++x, p += bytesPerPixel) {
            // RGB pixels become opaque. An RGBA pixel 11 22 33 80 (hex) packs to 0x80112233.
            const std::uint32_t alpha = bytesPerPixel == 4 ? p[3] : 0xff;
            icon.argb.push_back(alpha << 24 | std::uint32_t{p[0]} << 16 | std::uint32_t{p[1]} << 8 | p[2]);
        }
    }
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fputs("usage: icon_data OUTPUT.cpp ICON.png...\n", stderr);
        return 2;
    }
    std::vector<std::uint32_t> data;
    for (int i = 2; i < argc; ++i) {
        Icon icon;
        if (!readIcon(argv[i], icon)) {
            std::fprintf(stderr, "icon_data: %s is not an 8-bit RGB or RGBA PNG it can read\n", argv[i]);
            return 1;
        }
        // Each icon is its width, its height, then its runs. No run count is stored: the icon ends
        // where the counts add up to width * height. A 2x2 icon of three 0 pixels and one
        // 0xff0000ff becomes 2, 2, 3, 0, 1, 0xff0000ff.
        data.push_back(icon.width);
        data.push_back(icon.height);
        // Runs of one value, as a count and the value.
        for (std::size_t at = 0; at < icon.argb.size();) {
            std::size_t end = at + 1;
            // Runs carry on across row ends but stop at the end of the icon.
            while (end < icon.argb.size() && icon.argb[end] == icon.argb[at])
                ++end;
            data.push_back(static_cast<std::uint32_t>(end - at));
            data.push_back(icon.argb[at]);
            at = end;
        }
    }

    // Opened only after every icon has been read, so a bad PNG leaves an existing output file as
    // it was.
    std::ofstream out(argv[1]);
    out << "// Made by tools/icon_data.cpp from the PNG icons; not edited by hand.\n"
        << "#include \"platform_x11.h\"\n\n"
        << "const unsigned kIconData[] = {\n";
    for (std::size_t i = 0; i < data.size(); ++i)
        out << "0x" << std::hex << data[i] << (i % 8 == 7 ? ",\n" : ",");
    // Back to decimal, because the length is written without 0x. It counts array elements, not
    // icons or pixels.
    out << std::dec << "};\n"
        << "const unsigned long kIconDataLength = " << data.size() << ";\n";
    // Closing flushes what is still buffered, so a write that fails only then shows in the check
    // below.
    out.close();
    if (!out) {
        std::fprintf(stderr, "icon_data: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
