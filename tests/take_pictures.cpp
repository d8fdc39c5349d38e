// take_pictures.cpp - pictures of the real program for the README. It runs
// quennic on its own X server, brings it to each of the three settings through
// its menu and saves, as a PNG, a frame that could show no other setting,
// picked from several for showing the setting clearly and much of the box.
#include "program_session.h"

#include <zlib.h>

#include <algorithm>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

namespace {

constexpr char kGeometry[] = "240x320+0+0";

// Telling frames to choose each picture from.
constexpr int kCandidates = 12;

// A good picture differs clearly from what any other setting can show (in a
// twentieth of the samples or more), and then shows as many of the box's
// colours and as much of its area as it can.
long score(const Image& image, Setting setting)
{
    const FrameFit fit = fitFrame(image, true);
    int nearest = fit.samples;
    for (Setting other : kAllSettings) {
        if (other != setting)
            nearest = std::min(nearest, fit.mismatched[static_cast<int>(other)]);
    }
    bool seen[5] = {};
    long area = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Colour c = image.at(x, y);
            seen[static_cast<int>(c)] = true;
            area += c != Colour::kBlack;
        }
    }
    const long pixels = static_cast<long>(image.width) * image.height;
    const long colours = seen[1] + seen[2] + seen[3];
    const bool clear = nearest * 20 >= fit.samples;
    return (clear ? 4 * pixels : 0) + colours * pixels + area;
}

void putBigEndian(std::vector<unsigned char>& out, unsigned long value)
{
    for (int shift = 24; shift >= 0; shift -= 8)
        out.push_back(static_cast<unsigned char>(value >> shift));
}

void putChunk(std::vector<unsigned char>& out, const char* type, const std::vector<unsigned char>& data)
{
    putBigEndian(out, data.size());
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), data.begin(), data.end());
    putBigEndian(out, crc32(0, &out[start], static_cast<uInt>(out.size() - start)));
}

// An 8-bit RGB PNG, rows from the top as image viewers expect.
bool writePng(const std::string& path, const Image& image)
{
    std::vector<unsigned char> rows;
    for (int y = image.height - 1; y >= 0; --y) {
        rows.push_back(0); // no filter
        for (int x = 0; x < image.width; ++x) {
            const std::uint8_t* p = &image.rgba[4 * (static_cast<std::size_t>(y) * image.width + x)];
            rows.insert(rows.end(), p, p + 3);
        }
    }
    std::vector<unsigned char> packed(compressBound(static_cast<uLong>(rows.size())));
    uLongf packedSize = static_cast<uLongf>(packed.size());
    if (compress2(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()), 9) != Z_OK)
        return false;
    packed.resize(packedSize);

    std::vector<unsigned char> header;
    putBigEndian(header, static_cast<unsigned long>(image.width));
    putBigEndian(header, static_cast<unsigned long>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0}); // depth 8, RGB, deflate, no filter, no interlace

    std::vector<unsigned char> file = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    putChunk(file, "IHDR", header);
    putChunk(file, "IDAT", packed);
    putChunk(file, "IEND", {});
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    return static_cast<bool>(out);
}

struct Picture {
    const char* file;
    std::vector<Entry> choices; // made in the menu before the picture is taken
    Setting setting;
};

const Picture kPictures[] = {
    {"start.png", {}, Setting::kStart},
    {"reversed.png", {kReverseCulling}, Setting::kReversed},
    {"culling-off.png", {kReverseCulling, kToggleCulling}, Setting::kCullingOff},
};

int fail(const std::string& why)
{
    std::cerr << "take_pictures: " << why << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::cerr << "usage: " << argv[0] << " OUTPUT-DIRECTORY\n";
        return 2;
    }
    const std::string directory = argv[1];

    ProgramSession session(QUENNIC_EXECUTABLE, 640, 480);
    if (!session.hasServer())
        return fail(session.serverFailure());
    std::string failure = session.connect();
    if (failure.empty())
        failure = session.start(kGeometry);
    if (!failure.empty())
        return fail(failure);

    for (const Picture& picture : kPictures) {
        for (Entry choice : picture.choices) {
            failure = session.choose(choice);
            if (!failure.empty())
                return fail(failure);
        }
        Image best;
        long bestScore = -1;
        for (int i = 0; i < kCandidates; ++i) {
            Image frame;
            failure = session.watchForTelling(picture.setting, frame);
            if (!failure.empty())
                return fail(failure);
            const long frameScore = score(frame, picture.setting);
            if (frameScore > bestScore) {
                best = std::move(frame);
                bestScore = frameScore;
            }
        }
        const std::string path = directory + "/" + picture.file;
        if (!writePng(path, best))
            return fail("cannot write " + path);
    }
    session.choose(kQuit);
    return session.program().waitForExit(kExitLimit) == 0 ? 0 : fail("the program did not quit");
}
