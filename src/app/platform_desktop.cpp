// platform_desktop.cpp - what the X desktop and Windows do alike: the
// default window, one line for a fatal error, for a window without a
// context or with one that cannot draw the box, the menu's font, and where
// freeglut is to see a button while the menu is open.
#include "platform.h"
#include "platform_desktop.h"

#include "controls.h"

#include <GL/glut.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>

Desktop desktop;

void askDefaultWindow(bool placed)
{
    const WindowSize size = defaultWindowSize(desktop.screen);
    glutInitWindowSize(size.width, size.height);
    // A window that covers the screen is placed over it, as on a handheld.
    desktop.coversScreen = !placed && size.width == desktop.screen.width && size.height == desktop.screen.height;
    if (desktop.coversScreen)
        glutInitWindowPosition(0, 0);
}

bool contextDrawsFixedFunction()
{
    // Where the window system made the window but no context for it (no
    // GLX under Wine, a broken driver), every GL call does nothing, and the
    // version is null.
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    if (version == nullptr) {
        std::fprintf(stderr, "quennic: the window has no OpenGL context: this system could not make one for it\n");
        return false;
    }
    // A core or forward-compatible profile has no fixed-function pipeline
    // and refuses the calls init() made with an error. Running out of memory
    // is not that: it says the window is too large for the renderer, which
    // run() reports next.
    bool refused = false;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        refused = refused || error != GL_OUT_OF_MEMORY;
    if (!refused)
        return true;
    std::fprintf(stderr,
                 "quennic: this OpenGL context (%s) cannot draw fixed-function OpenGL, which the box is drawn with\n",
                 version);
    return false;
}

void* menuFontFor(double scale)
{
    return scale >= kLargeMenuScale ? GLUT_BITMAP_TIMES_ROMAN_24 : GLUT_BITMAP_HELVETICA_18;
}

ButtonPoint menuButtonPoint(int button, bool onProgramWindow, ButtonPoint inWindow, ButtonPoint onScreen)
{
    if (button != kMenuButton)
        return {-1, -1};
    return onProgramWindow ? onScreen : inWindow;
}

// freeglut would go on after this handler, so the program ends here.
void reportGlutError(const char* format, va_list arguments)
{
    char message[512] = "";
    std::vsnprintf(message, sizeof message, format, arguments);
    explainGlutError(message);
    endWithError("%s", message);
}

void endWithError(const char* format, ...)
{
    char message[512] = "";
    va_list arguments;
    va_start(arguments, format);
    std::vsnprintf(message, sizeof message, format, arguments);
    va_end(arguments);
    std::fprintf(stderr, "quennic: %s\n", message);
    std::fflush(stderr);
    showKeptOutput();
    std::_Exit(1);
}
