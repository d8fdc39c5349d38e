// options.cpp - the usage and version texts, and the -geometry check.
#include "options.h"

#include <cctype>
#include <cstring>

namespace {

constexpr const char* kHelpOption = "--help";
constexpr const char* kVersionOption = "--version";
constexpr const char* kGeometryOption = "-geometry";
constexpr const char* kDisplayOption = "-display";

// How much of a refused value the error line shows.
constexpr std::size_t kShownLength = 40;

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
    "or its rendering context cannot be made or -geometry is not a size\n"
    "it can draw.\n";

// Reads a run of decimal digits at `p`, which must hold at least one, and
// moves past it; `value` stops growing once it passes kMaxWindowSide.
bool readNumber(const char*& p, int& value)
{
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    value = 0;
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (value <= kMaxWindowSide)
            value = value * 10 + (*p - '0');
    return true;
}

bool isSign(char c)
{
    return c == '+' || c == '-';
}

void reportGeometry(const char* text, std::FILE* err)
{
    std::fprintf(err, "quennic: %s \"", kGeometryOption);
    // The value is shown shortened, with ? for a byte that cannot be printed.
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length && i < kShownLength; ++i)
        std::fputc(std::isprint(static_cast<unsigned char>(text[i])) ? text[i] : '?', err);
    std::fprintf(err,
                 "%s\": expected [=][WxH][{+-}X{+-}Y] in whole numbers, with a width and height from 1 to %d\n",
                 length > kShownLength ? "..." : "", kMaxWindowSide);
}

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

std::optional<Geometry> parseGeometry(const char* text)
{
    const char* p = text;
    if (*p == '=')
        ++p;

    Geometry geometry;
    if (std::isdigit(static_cast<unsigned char>(*p))) {
        if (!readNumber(p, geometry.width) || (*p != 'x' && *p != 'X'))
            return std::nullopt;
        ++p;
        if (!readNumber(p, geometry.height))
            return std::nullopt;
        if (geometry.width < 1 || geometry.width > kMaxWindowSide || geometry.height < 1 ||
            geometry.height > kMaxWindowSide)
            return std::nullopt;
        geometry.hasSize = true;
    }

    if (isSign(*p)) {
        int x = 0;
        int y = 0;
        ++p;
        if (!readNumber(p, x) || !isSign(*p))
            return std::nullopt;
        ++p;
        if (!readNumber(p, y))
            return std::nullopt;
    }
    if (*p != '\0')
        return std::nullopt;
    return geometry;
}

bool checkGeometry(int argc, char** argv, std::optional<Geometry>& last, std::FILE* err)
{
    last.reset();
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], kDisplayOption) == 0) {
            ++i;
        } else if (std::strcmp(argv[i], kGeometryOption) == 0) {
            ++i;
            last = parseGeometry(argv[i]);
            if (!last) {
                reportGeometry(argv[i], err);
                return false;
            }
        }
    }
    return true;
}
