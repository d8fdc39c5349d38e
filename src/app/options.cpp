// options.cpp - the usage and version texts.
#include "options.h"

#include <cstring>

namespace {

constexpr const char* kHelpOption = "--help";
constexpr const char* kVersionOption = "--version";

constexpr const char* kUsage =
    "Usage: quennic [OPTION]...\n"
    "Spins a box that is open at the top, to show back-face culling.\n"
    "\n"
    "Controls:\n"
    "  left button      opens the menu: Toggle Culling, Reverse Culling, Quit\n"
    "  Up key           quits\n"
    "\n"
    "Options, handled by freeglut:\n"
    "  -display DISPLAY         the X display to open\n"
    "  -geometry WxH+X+Y        the window's size and position\n"
    "  -iconic                  start with the window iconified\n"
    "  -direct, -indirect       insist on direct or indirect rendering\n"
    "  -gldebug                 report OpenGL errors after each frame\n"
    "  -sync                    make X calls synchronous, for debugging\n"
    "\n"
    "  --help                   show this help and exit\n"
    "  --version                show the version and exit\n"
    "\n"
    "Exit status: 0 when you quit or close the window, 1 when the window\n"
    "or its rendering context cannot be made.\n";

} // namespace

bool answerOwnOption(int argc, char** argv, std::FILE* out)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], kHelpOption) == 0) {
            std::fputs(kUsage, out);
            return true;
        }
        if (std::strcmp(argv[i], kVersionOption) == 0) {
            std::fprintf(out, "quennic %s\n", QUENNIC_VERSION);
            return true;
        }
    }
    return false;
}
