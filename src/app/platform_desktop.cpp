// platform_desktop.cpp - what the X desktop and Windows do alike for the
// program: one line for a context that cannot draw the box.
#include "platform.h"

#include <GL/glut.h>

#include <cstdio>

bool contextDrawsFixedFunction()
{
    // A core or forward-compatible profile has no fixed-function pipeline
    // and refuses the calls init() made with an error. Running out of memory
    // is not that: it says the window is too large for the renderer, which
    // run() reports next.
    bool refused = false;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        refused = refused || error != GL_OUT_OF_MEMORY;
    if (!refused)
        return true;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::fprintf(stderr, "quennic: this OpenGL context (%s) cannot draw fixed-function OpenGL, which the box is drawn with\n",
                 version != nullptr ? version : "of no version");
    return false;
}
