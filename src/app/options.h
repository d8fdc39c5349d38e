// options.h - the two options the program answers itself, before the command
// line goes to GLUT: --help and --version.
#pragma once

#include <cstdio>

// If any argument is --help or --version, writes the usage or the version to
// `out` and returns true; any other command line is GLUT's, and untouched.
bool answerOwnOption(int argc, char** argv, std::FILE* out);
