// platform_desktop.cpp - what the X desktop and Windows do alike for the
// program: one line for a window without a context, or with one that cannot
// draw the box, and the menu's font.
#include "platform.h"
#include "platform_desktop.h"

#include "controls.h"

#include <GL/glut.h>

#include <cstdio>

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
    std::fprintf(stderr, "quennic: this OpenGL context (%s) cannot draw fixed-function OpenGL, which the box is drawn with\n",
                 version);
    return false;
}

void* menuFontFor(double scale)
{
    return scale >= kLargeMenuScale ? GLUT_BITMAP_TIMES_ROMAN_24 : GLUT_BITMAP_HELVETICA_18;
}
