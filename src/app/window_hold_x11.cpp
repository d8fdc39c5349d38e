// window_hold_x11.cpp - holding the window's size under X with a server grab.
//
// Mesa's software renderer asks X for the window's size at the first drawing
// call of every frame and draws at that size. A window manager or a script
// can resize the window at any moment, so a reshape still on its way, or a
// size asked before the frame, can already be out of date by then, and a
// frame drawn past the renderer's limit crashes it. While this client holds
// the server, no other client's request is carried out, so the size the GL
// takes is the size checked here.
#include "window_hold.h"

#include "setup.h"

#include <GL/glx.h>

bool holdWindowSize()
{
    Display* display = glXGetCurrentDisplay();
    XGrabServer(display);

    Window root;
    int x, y;
    unsigned width, height, border, depth;
    const bool fits = XGetGeometry(display, glXGetCurrentDrawable(), &root, &x, &y, &width, &height,
                                   &border, &depth) &&
                      width <= static_cast<unsigned>(maxWindowWidth) &&
                      height <= static_cast<unsigned>(maxWindowHeight);
    if (!fits)
        releaseWindowSize();
    return fits;
}

void releaseWindowSize()
{
    Display* display = glXGetCurrentDisplay();
    XUngrabServer(display);
    // Sent at once: other clients wait until the server has it.
    XFlush(display);
}
