// window_hold.h - keeping the window's size still while the GL takes it for
// a frame, so that no frame is ever drawn in a window past the limit.
#pragma once

// Stops anything else from resizing the window and returns true when it is
// within maxWindowWidth x maxWindowHeight; otherwise lets go again and
// returns false. After true, the frame's first drawing call takes the
// window's size, and releaseWindowSize() must follow it.
bool holdWindowSize();

// Lets the window be resized again.
void releaseWindowSize();
