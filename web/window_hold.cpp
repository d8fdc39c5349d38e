// window_hold.cpp - the window hold of the page. The canvas changes size
// only in the page's own loop, which calls reshape() before it draws a frame
// at a new size, so there is nothing to hold.
#include "window_hold.h"

bool holdWindowSize()
{
    return true;
}

void releaseWindowSize()
{
}
