// take_pictures.cpp - pictures of the real program, the package's screenshots. It runs
// quennic on its own X server, brings it to each of the three settings through
// its menu and saves, as a PNG, a frame that could show no other setting,
// picked from several for showing the setting clearly and much of the box.
#include "png_writer.h"
#include "program_session.h"

#include <algorithm>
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

    ProgramSession session({QUENNIC_EXECUTABLE}, 640, 480);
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
