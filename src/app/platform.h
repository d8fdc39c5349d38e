// platform.h - what the program does for the platform it runs on, beyond
// what GLUT does: the X desktop's is in platform_x11.cpp, Windows' in
// platform_win32.cpp (what the two share in platform_desktop.cpp), the
// page's in web/platform_web.cpp, and the tests' in headless/glut_standin.cpp.
#pragma once

#include "window_limit.h"

// First of all, before anything is written: where the program starts with
// nowhere to write (a windowed program on Windows), it writes to the console
// it was started from, if there is one, and otherwise shows what it wrote
// in a message box as it ends.
void connectConsole();

// Before glutInit, with the command line as typed: from here on an error
// from the window system ends the program with one line and status 1.
void preparePlatform(int argc, char** argv);

// After glutInit, when the command line gives the window no size: asks GLUT
// for the desktop's default window (window_limit.h), placed over the screen
// if it covers it and `placed` is false.
void askDefaultWindow(bool placed);

// Right after init(): true if the context took the fixed-function state
// init() set; otherwise writes one line on stderr and returns false.
bool contextDrawsFixedFunction();

// The screen's size in pixels as it is now: on X the root window, which
// spans every monitor; 0 x 0 where there is no screen to read. Needs the
// window to exist.
WindowSize getScreenSize();

// Once the window, the renderer's limit and the menu exist, just before
// GLUT's loop: the window tells the desktop its largest size, the menu
// closes on a press anywhere else, and the loop waits for events instead of
// drawing while nobody can see the window.
void joinPlatform();
