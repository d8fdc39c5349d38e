// make_animation.cpp - the frames of the README's animation, drawn by the
// program itself: its own set-up, projection, display and idle callbacks on
// a headless context, one frame for every step of the spin, and its menu
// callback between the parts, as a user's choices would call it.
//
//   make_animation FRAMES-PER-PART DIRECTORY
//
// writes DIRECTORY/1-start/NNNN.png, DIRECTORY/2-reversed/NNNN.png and
// DIRECTORY/3-culling-off/NNNN.png, each part going on from the step and the
// setting the one before it left.
#include "gl_context.h"
#include "png_writer.h"

#include "controls.h"
#include "scene.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <string>

namespace {

// The size of the handheld's portrait screen, less the animation's caption.
constexpr int kWidth = 240;
constexpr int kHeight = 272;

struct Part {
    const char* folder;
    int choice; // the menu value chosen before the part, or 0 for none
};

const Part kParts[] = {
    {"1-start", 0},
    {"2-reversed", MENU_REVERSE_CULLING},
    {"3-culling-off", MENU_TOGGLE_CULLING},
};

int fail(const std::string& why)
{
    std::cerr << "make_animation: " << why << "\n";
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    const int frames = argc == 3 ? std::atoi(argv[1]) : 0;
    if (frames < 1) {
        std::cerr << "usage: " << argv[0] << " FRAMES-PER-PART DIRECTORY\n";
        return 2;
    }
    HeadlessContext context(GlApi::kDesktop, kWidth, kHeight);
    if (!context.ok())
        return fail(context.failure());

    // What GLUT's loop does: start-up and the first reshape, then a display
    // and an idle call on each pass.
    init();
    reshape(kWidth, kHeight);
    for (const Part& part : kParts) {
        if (part.choice != 0)
            menu(part.choice);
        const std::filesystem::path folder = std::filesystem::path(argv[2]) / part.folder;
        std::filesystem::create_directories(folder);
        for (int i = 0; i < frames; ++i) {
            display();
            glFinish();
            char name[16];
            std::snprintf(name, sizeof name, "%04d.png", i);
            if (!writePng(folder / name, readImage(kWidth, kHeight)))
                return fail("cannot write " + (folder / name).string());
            idle();
        }
    }
    return 0;
}
