// setup.h - program start-up: the command line, the window and its
// callbacks, and GLUT's loop.
#pragma once

constexpr const char* kWindowTitle = "Quennic";

// Answers --help and --version and returns 0, and returns 1 with a line on
// stderr for a -geometry it cannot draw, an argument GLUT does not take or a
// context that cannot draw the box; otherwise hands the command line to
// GLUT, opens the window, registers the callbacks and the menu and runs
// GLUT's loop, which does not return.
int run(int argc, char** argv);
