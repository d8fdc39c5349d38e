// platform_desktop.h - what the X desktop and Windows do alike around
// freeglut (platform_desktop.cpp), and what each of them gives that.
#pragma once

#include "window_limit.h"

#include <cstdarg>

// The menu takes freeglut's largest font from this desktop scale on.
constexpr double kLargeMenuScale = 1.25;

// What the program knows of its desktop: the screen and its scale, read
// before glutInit, and whether the default window covers the screen.
struct Desktop {
    DesktopScreen screen;
    bool coversScreen = false;
};

extern Desktop desktop;

// freeglut numbers windows in the order they are made, and glutCreateMenu
// makes the menu's window right after the program's window.
constexpr int menuWindowOf(int programGlutWindow)
{
    return programGlutWindow + 1;
}

// The menu's font on a desktop of this scale: freeglut's Helvetica 18, and
// from kLargeMenuScale on its largest, Times Roman 24.
void* menuFontFor(double scale);

struct ButtonPoint {
    int x = 0;
    int y = 0;
};

// Where freeglut is to see a press or release of this GLUT button while the
// menu is open, given where it came in the window it came to and on the
// screen. freeglut chooses the entry under any button, so another button
// than the menu's is moved outside the menu, where its press closes it and
// its release does nothing. freeglut measures the menu in the screen's
// coordinates, but a press or release on the program's window (before the
// menu's grab on X, through a drag on Windows) in that window's: such a one
// is handed over in the screen's.
ButtonPoint menuButtonPoint(int button, bool onProgramWindow, ButtonPoint inWindow, ButtonPoint onScreen);

// freeglut's error handler: ends the program with one line, in the
// program's own words where the platform has them (explainGlutError).
void reportGlutError(const char* format, va_list arguments);

// Writes "quennic: " and the message as one line on stderr, shows what was
// kept (showKeptOutput), and ends the program at once with status 1. No exit
// handler runs: on X the libraries' own would close the connection, and so
// report an X error still on its way as well.
[[noreturn]] void endWithError(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Each desktop's own (platform_x11.cpp, platform_win32.cpp):
// ends the program in its own words for a fatal message of freeglut's that
// it can say better, and otherwise returns.
void explainGlutError(const char* message);
// Shows what the program wrote while it had nowhere to write.
void showKeptOutput();
