// window_limit.cpp - the largest window the program draws in.
#include "window_limit.h"

#include <GL/gl.h>

#include <algorithm>

int rendererMaxWidth = kMaxWindowSide;
int rendererMaxHeight = kMaxWindowSide;
int maxWindowWidth = kMaxWindowSide;
int maxWindowHeight = kMaxWindowSide;
bool windowTooLarge = false;

void findWindowLimit()
{
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    rendererMaxWidth = std::min<int>(dims[0], kMaxWindowSide);
    rendererMaxHeight = std::min<int>(dims[1], kMaxWindowSide);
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
