// options.h - what the program reads from its command line itself: --help,
// --version and a check of -geometry before the command line goes to GLUT,
// and whatever GLUT has left of it after.
#pragma once

#include <cstdio>
#include <optional>

// freeglut's option that names the X display, which takes the next argument.
constexpr const char* kDisplayOption = "-display";

// The range of a window position in the X protocol.
constexpr int kMinWindowPosition = -32768;
constexpr int kMaxWindowPosition = 32767;

// A window geometry, [=][W{x|X}H][{+|-}X{+|-}Y]; the position is left to GLUT.
struct Geometry {
    bool hasSize = false;
    bool hasPosition = false;
    int width = 0;
    int height = 0;
};

// If any argument is --help or --version, writes the usage or the version to
// `out` and returns the exit status: 0, or 1 with a line on `err` when `out`
// cannot take it. Empty for any other command line, which is GLUT's.
std::optional<int> answerOwnOption(int argc, char** argv, std::FILE* out, std::FILE* err);

// Parses a -geometry value; empty unless it has the form above in whole
// numbers, with a width and height from 1 to kMaxWindowSide and a position
// from kMinWindowPosition to kMaxWindowPosition.
std::optional<Geometry> parseGeometry(const char* text);

// Checks each -geometry value on the command line, reading it the way GLUT
// does. On a value that parseGeometry() refuses, writes one line naming it to
// `err` and returns false. Otherwise returns true and sets `last` to the value
// GLUT will use, if there is one; a trailing -geometry with no value is left
// for GLUT to report.
bool checkGeometry(int argc, char** argv, std::optional<Geometry>& last, std::FILE* err);

// Once GLUT has taken its own options out of the command line: true if
// nothing is left, else writes one line naming the first argument left over
// to `err` and returns false.
bool checkNothingLeft(int argc, char** argv, std::FILE* err);
