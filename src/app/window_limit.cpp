// window_limit.cpp - the largest window the program draws in.
#include "window_limit.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

int rendererMaxWidth = kMaxWindowSide;
int rendererMaxHeight = kMaxWindowSide;
int maxWindowWidth = kMaxWindowSide;
int maxWindowHeight = kMaxWindowSide;
bool windowTooLarge = false;

int rendererSide(int reported)
{
    return reported > 0 ? std::min(reported, kMaxWindowSide) : kMaxWindowSide;
}

void findWindowLimit()
{
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    rendererMaxWidth = rendererSide(dims[0]);
    rendererMaxHeight = rendererSide(dims[1]);
    maxWindowWidth = rendererMaxWidth;
    maxWindowHeight = rendererMaxHeight;
}

void fitWindowLimitToScreen(int screenWidth, int screenHeight)
{
    maxWindowWidth = std::min(rendererMaxWidth, screenWidth);
    maxWindowHeight = std::min(rendererMaxHeight, screenHeight);
}

bool pastRendererLimit(int width, int height)
{
    return width > rendererMaxWidth || height > rendererMaxHeight;
}

bool pastWindowLimit(int width, int height)
{
    return width > maxWindowWidth || height > maxWindowHeight;
}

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
