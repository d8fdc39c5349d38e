// fit_frame_main.cpp - fits one frame of the box against the model, for the
// browser tests:
//
//   quennic_fit_frame WIDTH HEIGHT [--exact] < frame.rgb
//
// The frame is WIDTH x HEIGHT pixels of 8-bit RGB, rows from the top. One
// line of JSON comes out: the settings the frame shows and rules out, the
// best pose of each setting and its count of differing samples (counted in
// full with --exact, else only up to where the setting is ruled out), and a
// description for failure messages.
#include "frame_fit.h"

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <iterator>
#include <string>
#include <vector>

namespace {

const char* keyOf(Setting setting)
{
    switch (setting) {
    case Setting::kStart:
        return "start";
    case Setting::kReversed:
        return "reversed";
    case Setting::kCullingOff:
        return "culling-off";
    default:
        return "?";
    }
}

int usage(const char* message)
{
    std::fprintf(stderr, "%s\nusage: quennic_fit_frame WIDTH HEIGHT [--exact] < frame.rgb\n", message);
    return 2;
}

} // namespace

int main(int argc, char** argv)
{
    const bool exact = argc == 4 && std::string(argv[3]) == "--exact";
    if (argc != 3 && !exact)
        return usage("expected a width, a height and perhaps --exact");
    const int width = std::atoi(argv[1]);
    const int height = std::atoi(argv[2]);
    if (width <= 0 || height <= 0)
        return usage("the width and height must be positive");

    std::vector<unsigned char> rgb{std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>()};
    if (rgb.size() != 3 * static_cast<std::size_t>(width) * height)
        return usage("standard input is not WIDTH x HEIGHT RGB pixels");

    // Image rows run from the bottom, as glReadPixels gives them.
    Image frame;
    frame.width = width;
    frame.height = height;
    frame.rgba.resize(4 * static_cast<std::size_t>(width) * height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < 3; ++c)
                frame.rgba[4 * (static_cast<std::size_t>(height - 1 - y) * width + x) + c] =
                    rgb[3 * (static_cast<std::size_t>(y) * width + x) + c];

    const FrameFit fit = fitFrame(frame, exact);
    std::string shows, rulesOut, poses, mismatched;
    for (Setting s : kAllSettings) {
        const std::string key = std::string("\"") + keyOf(s) + "\"";
        if (fit.shows(s))
            shows += (shows.empty() ? "" : ",") + key;
        if (fit.rulesOut(s))
            rulesOut += (rulesOut.empty() ? "" : ",") + key;
        poses += (poses.empty() ? "" : ",") + key + ":" + std::to_string(fit.pose[static_cast<int>(s)]);
        mismatched += (mismatched.empty() ? "" : ",") + key + ":" +
                      std::to_string(fit.mismatched[static_cast<int>(s)]);
    }
    std::cout << "{\"shows\":[" << shows << "],\"rulesOut\":[" << rulesOut << "],\"pose\":{" << poses
              << "},\"mismatched\":{" << mismatched << "},\"describe\":\"" << fit.describe() << "\"}\n";
    return 0;
}
