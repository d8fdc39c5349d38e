// window_limit.h - the largest window the program draws in: X's limit on a
// window's side, the renderer's largest viewport, the check of a size against
// them, and whether the window is past them now.
#pragma once

// The largest window width or height the X protocol can carry.
constexpr int kMaxWindowSide = 32767;

// The largest window the program draws in: the renderer's largest viewport,
// within what X can carry. Both start at the X limit.
extern int maxWindowWidth;
extern int maxWindowHeight;

// True while the window is larger than the renderer can draw; set by the
// reshape, read by the display, which then draws nothing.
extern bool windowTooLarge;

// Sets maxWindowWidth and maxWindowHeight; needs a current context.
void findWindowLimit();

// True if a window of this size is wider or taller than the limit.
bool pastWindowLimit(int width, int height);
