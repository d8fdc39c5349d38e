// platform_web.cpp - the page's part of what the program does for its
// platform: nothing. Its GL is the page's own (gl_web.js), which draws the
// calls the program makes on every WebGL context; its menu closes on a press
// anywhere else by itself (glut_web.js); and the browser stops a hidden
// page's frames on its own.
#include "platform.h"

// NOTE: the page's output goes to the browser's console by itself.
void connectConsole()
{
}

void preparePlatform(int /*argc*/, char** /*argv*/)
{
}

// NOTE: the canvas fills the page whatever size the window asks.
void askDefaultWindow(bool /*placed*/)
{
}

bool contextDrawsFixedFunction()
{
    return true;
}

// NOTE: the page fits its canvas to the drawing buffer the browser gives
// (glut_web.js); it has no screen of its own to fit.
WindowSize getScreenSize()
{
    return {};
}

void joinPlatform()
{
}
