// options.h - what the program reads from its command line itself before the
// command line goes to GLUT: --help, --version and a check of -geometry.
#pragma once

#include <cstdio>
#include <optional>

// The largest window width or height the X protocol can carry.
constexpr int kMaxWindowSide = 32767;

// A window geometry, [=][W{x|X}H][{+|-}X{+|-}Y]; the position is left to GLUT.
struct Geometry {
    bool hasSize = false;
    int width = 0;
    int height = 0;
};

// If any argument is --help or --version, writes the usage or the version to
// `out` and returns true; any other command line is GLUT's, and untouched.
bool answerOwnOption(int argc, char** argv, std::FILE* out);

// Parses a -geometry value; empty unless it has the form above in whole
// numbers, with a width and height from 1 to kMaxWindowSide.
std::optional<Geometry> parseGeometry(const char* text);

// Checks each -geometry value on the command line, reading it the way GLUT
// does. On a value that parseGeometry() refuses, writes one line naming it to
// `err` and returns false. Otherwise returns true and sets `last` to the value
// GLUT will use, if there is one; a trailing -geometry with no value is left
// for GLUT to report.
bool checkGeometry(int argc, char** argv, std::optional<Geometry>& last, std::FILE* err);
