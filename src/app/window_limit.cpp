// window_limit.cpp - the largest window the program draws in, and the
// reshape's keeping the window within it.
#include "window_limit.h"

#include <GL/glut.h>

#include <algorithm>
#include <cmath>

WindowLimit windowLimit;

WindowSize defaultWindowSize(const DesktopScreen& screen)
{
    const double largest = static_cast<double>(kMaxWindowSide) / kGlutDefaultWindowSide;
    const double scale = std::isfinite(screen.scale) ? std::clamp(screen.scale, 1.0, largest) : 1.0;
    const int side = static_cast<int>(std::lround(kGlutDefaultWindowSide * scale));
    // A screen too small for that square is covered whole, as a handheld's is.
    const bool known = screen.width > 0 && screen.height > 0;
    if (known && (side > screen.width || side > screen.height))
        return {screen.width, screen.height};
    return {side, side};
}

int rendererSide(int reported)
{
    return reported > 0 ? std::min(reported, kMaxWindowSide) : kMaxWindowSide;
}

void findWindowLimit()
{
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    windowLimit.rendererWidth = rendererSide(dims[0]);
    windowLimit.rendererHeight = rendererSide(dims[1]);
    windowLimit.width = windowLimit.rendererWidth;
    windowLimit.height = windowLimit.rendererHeight;
}

void fitWindowLimitToScreen(WindowSize screen)
{
    if (screen.width <= 0 || screen.height <= 0)
        return;
    windowLimit.width = std::min(windowLimit.rendererWidth, screen.width);
    windowLimit.height = std::min(windowLimit.rendererHeight, screen.height);
}

bool pastRendererLimit(int width, int height)
{
    return width > windowLimit.rendererWidth || height > windowLimit.rendererHeight;
}

bool pastWindowLimit(int width, int height)
{
    return width > windowLimit.width || height > windowLimit.height;
}

WindowSize fitToLimit(int width, int height, int limitWidth, int limitHeight)
{
    return {std::min(width, limitWidth), std::min(height, limitHeight)};
}

bool fitWindowToLimit(int width, int height)
{
    WindowLimit& limit = windowLimit;
    // A window past the renderer's limit crashes in X when its buffers are
    // swapped (the image is more bytes than Xlib can count), and one past the
    // screen shows only part of frames that cost memory and time to draw;
    // nothing is drawn until the window is back within both.
    limit.tooLarge = pastWindowLimit(width, height);
    if (limit.tooLarge) {
        // The window may have been resized again since this size was sent:
        // ask it back from the size it has now, and not at all if that one
        // fits, so as not to undo a newer size (its reshape is on its way).
        const int nowWidth = glutGet(GLUT_WINDOW_WIDTH);
        const int nowHeight = glutGet(GLUT_WINDOW_HEIGHT);
        if (pastWindowLimit(nowWidth, nowHeight)) {
            const WindowSize asked = fitToLimit(nowWidth, nowHeight, limit.width, limit.height);
            limit.askedWidth = asked.width;
            limit.askedHeight = asked.height;
            glutReshapeWindow(asked.width, asked.height);
        }
        return false;
    }
    // The first size that fits after an ask-back is the ask-back landing, or
    // a newer size that came first; then the ask-back may still land after
    // it, and the newer size is asked for once more so as not to be undone.
    if (limit.askedWidth != 0 && (width != limit.askedWidth || height != limit.askedHeight))
        glutReshapeWindow(width, height);
    limit.askedWidth = 0;
    limit.askedHeight = 0;
    return true;
}
