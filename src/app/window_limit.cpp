// window_limit.cpp - the largest window the program draws in.
#include "window_limit.h"

#include <GL/gl.h>

#include <algorithm>

int maxWindowWidth = kMaxWindowSide;
int maxWindowHeight = kMaxWindowSide;
bool windowTooLarge = false;

void findWindowLimit()
{
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    maxWindowWidth = std::min<int>(dims[0], kMaxWindowSide);
    maxWindowHeight = std::min<int>(dims[1], kMaxWindowSide);
}

bool pastWindowLimit(int width, int height)
{
    return width > maxWindowWidth || height > maxWindowHeight;
}
