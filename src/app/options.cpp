// options.cpp - the usage and version texts, the -geometry check, and the
// check for anything GLUT did not take.
#include "options.h"

#include "window_limit.h"

#include <cctype>
#include <cerrno>
#include <cstring>

namespace {

constexpr const char* kHelpOption = "--help";
#ifdef _WIN32
// What Windows' own programs take for --help.
constexpr const char* kWindowsHelpOption = "/?";
#endif
constexpr const char* kVersionOption = "--version";
constexpr const char* kGeometryOption = "-geometry";

// How much of a refused value the error line shows.
constexpr std::size_t kShownLength = 40;

// Adjacent literals join into one string, with the #ifdef choosing the option list for the
// platform. The text goes out through fputs, so a percent sign in it would need no doubling.
// Changes to the options or exit statuses have to be made here by hand as well.
constexpr const char* kUsage =
    "Usage: quennic [OPTION]...\n"
    "Spins a box that is open at the top, to show back-face culling.\n"
    "\n"
    "Controls:\n"
    "  left button         opens the menu where it was pressed; released on\n"
    "                      an entry after a drag, chooses it\n"
    "  Toggle Culling      switches face culling off, or back on\n"
    "  Reverse Culling     swaps which winding counts as front-facing\n"
    "  Quit                ends the program\n"
    "  Up key              ends the program\n"
    "  another button      closes the menu without a choice, as a press\n"
    "                      outside it does\n"
    "  closing the window  ends the program\n"
    "  other keys          do nothing\n"
    "\n"
    "Options, handled by freeglut:\n"
#ifdef _WIN32
    "  -display DEVICE          the display device to open, as \\\\.\\DISPLAY2\n"
    "  -geometry WxH+X+Y        the window's size and position\n"
    "  -iconic                  start with the window minimised\n"
    "  -gldebug                 report OpenGL errors after each frame\n"
    "\n"
    "  --help, /?               show this help and exit\n"
#else
    "  -display DISPLAY         the X display to open\n"
    "  -geometry WxH+X+Y        the window's size and position\n"
    "  -iconic                  start with the window iconified\n"
    "  -direct, -indirect       insist on direct or indirect rendering\n"
    "  -gldebug                 report OpenGL errors after each frame\n"
    "  -sync                    make X calls synchronous, for debugging\n"
    "\n"
    "  --help                   show this help and exit\n"
#endif
    "  --version                show the version and exit\n"
    "\n"
    "Exit status: 0 when you quit or close the window, 1 when the window\n"
    "or its rendering context cannot be made, the context cannot draw\n"
    "fixed-function OpenGL, -geometry is not a size and place it can draw,\n"
    "an argument is not one of the options above, or this text cannot be\n"
    "written.\n";

bool isSign(char c)
{
    return c == '+' || c == '-';
}

// Reads a run of decimal digits at `p`, which must hold at least one, and
// moves past it; `value` stops growing once it passes -kMinWindowPosition,
// the largest number any part of a geometry may be.
bool readNumber(const char*& p, int& value)
{
    // isdigit() is undefined for a negative char, hence the cast here and in the other character
    // tests. When there is no digit, both `p` and `value` are left as they were.
    if (!std::isdigit(static_cast<unsigned char>(*p)))
        return false;
    value = 0;
    // All the digits are consumed even after `value` stops growing, so the caller goes on at the
    // first character past the number. For 9999999 the value stops at 99999, the first above
    // 32768: too large for a position, yet far from overflowing an int.
    for (; std::isdigit(static_cast<unsigned char>(*p)); ++p)
        if (value <= -kMinWindowPosition)
            value = value * 10 + (*p - '0');
    return true;
}

// Reads a signed position, +N or -N, and checks it is one X can carry.
bool readPosition(const char*& p)
{
    // The sign is required and a digit must follow it directly, so "+-5" is refused. On failure
    // `p` may already have moved, so the caller must give up rather than try again from there.
    if (!isSign(*p))
        return false;
    const bool negative = *p == '-';
    ++p;
    int value = 0;
    if (!readNumber(p, value))
        return false;
    // The two ends differ by one: -32768 passes, while +32768 is refused because the largest is
    // 32767.
    return negative ? -value >= kMinWindowPosition : value <= kMaxWindowPosition;
}

// Writes an argument in quotes, shortened, with ? for a byte that cannot be
// printed, so that a line stays one short line whatever was typed.
void writeQuoted(const char* text, std::FILE* err)
{
    std::fputc('"', err);
    const std::size_t length = std::strlen(text);
    for (std::size_t i = 0; i < length && i < kShownLength; ++i)
        std::fputc(std::isprint(static_cast<unsigned char>(text[i])) ? text[i] : '?', err);
    // The dots appear only if something was cut: 40 bytes are shown whole, 41 as the first 40 and
    // "...".
    std::fprintf(err, "%s\"", length > kShownLength ? "..." : "");
}

void reportGeometry(const char* text, std::FILE* err)
{
    // The line is written in pieces because the typed value has to go through writeQuoted(). The
    // limits come from the constants parseGeometry() and readPosition() test, so message and check
    // agree.
    std::fprintf(err, "quennic: %s ", kGeometryOption);
    writeQuoted(text, err);
    std::fprintf(err,
                 ": expected [=][WxH][{+-}X{+-}Y] in whole numbers, with a width and height from 1 to %d"
                 " and a place from %d to %d\n",
                 kMaxWindowSide, kMinWindowPosition, kMaxWindowPosition);
}

bool isHelpOption(const char* argument)
{
#ifdef _WIN32
    if (std::strcmp(argument, kWindowsHelpOption) == 0)
        return true;
#endif
    return std::strcmp(argument, kHelpOption) == 0;
}

// Writes `text` to `out` and makes sure it got there.
bool writeAll(const char* text, std::FILE* out)
{
    // Cleared so that an older error is not taken for this write's when answerOwnOption() reports
    // errno.
    errno = 0;
    const bool written = std::fputs(text, out) >= 0;
    // fputs may only fill the buffer, so a full disk can first show up at the flush. The flush
    // comes first in the condition so that it runs even if fputs failed.
    return std::fflush(out) == 0 && written && !std::ferror(out);
}

} // namespace

std::optional<int> answerOwnOption(int argc, char** argv, std::FILE* out, std::FILE* err)
{
    const char* answer = nullptr;
    // The first match wins: "--version --help" prints the version. Values of other options are not
    // skipped, so --help right after -display is answered too.
    for (int i = 1; i < argc && answer == nullptr; ++i) {
        if (isHelpOption(argv[i]))
            answer = kUsage;
        else if (std::strcmp(argv[i], kVersionOption) == 0)
            answer = "quennic " QUENNIC_VERSION "\n";
    }
    if (answer == nullptr)
        return std::nullopt;
    if (writeAll(answer, out))
        return 0;
    // errno can still be 0 after a failed write, and then a general I/O error is named instead of
    // "success".
    std::fprintf(err, "quennic: write error: %s\n", std::strerror(errno != 0 ? errno : EIO));
    return 1;
}

// Works from left to right, with `p` at the first character not yet read. "=640x480-5+10" skips
// the =, reads 640 and 480, then checks -5 and +10, and ends at the terminator with both flags
// set.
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
        // A position needs both parts, so "+10" alone is refused. The && keeps the second read
        // from starting where a failed first one stopped.
        const bool hasX = readPosition(p);
        const bool hasY = hasX && readPosition(p);
        if (!hasY)
            return std::nullopt;
        geometry.hasPosition = true;
    }
    // Anything left over refuses the whole value, such as the "x300" of a size without a width.
    // Since size and position are both optional, "=" alone passes with neither flag set.
    if (*p != '\0')
        return std::nullopt;
    return geometry;
}

bool checkGeometry(int argc, char** argv, std::optional<Geometry>& last, std::FILE* err)
{
    last.reset();
    // The bound guarantees that the argument after an option exists, so ++i stays inside argv.
    for (int i = 1; i + 1 < argc; ++i) {
        if (std::strcmp(argv[i], kDisplayOption) == 0) {
            // Skips the display's name, so that a name spelled like an option is not read as one.
            ++i;
        } else if (std::strcmp(argv[i], kGeometryOption) == 0) {
            ++i;
            // A later -geometry replaces an earlier one, but each has to parse: one bad value
            // fails the check even if a good one follows. `last` is then empty.
            last = parseGeometry(argv[i]);
            if (!last) {
                reportGeometry(argv[i], err);
                return false;
            }
        }
    }
    return true;
}

bool checkNothingLeft(int argc, char** argv, std::FILE* err)
{
    // argv[0] is the program's name, so a count of 1 means no arguments are left.
    if (argc < 2)
        return true;
    const char* left = argv[1];
    std::fprintf(err, "quennic: %s ", left[0] == '-' ? "unknown option" : "unexpected argument");
    writeQuoted(left, err);
    std::fprintf(err, "; see quennic %s\n", kHelpOption);
    return false;
}
