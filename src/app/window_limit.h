// window_limit.h - the largest window the program draws in: X's limit on a
// window's side, the renderer's largest viewport and the screen's size, the
// check of a size against them, and whether the window is past them now.
#pragma once

// The largest window width or height the X protocol can carry.
constexpr int kMaxWindowSide = 32767;

// The window's side GLUT gives when the command line asks for no size.
constexpr int kGlutDefaultWindowSide = 300;

// A screen's size in pixels, and the desktop's scale on it: 1 at 96 dpi,
// 2 at 192. A side of 0 is a screen not known.
struct DesktopScreen {
    int width = 0;
    int height = 0;
    double scale = 1.0;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

// The window's size when the command line asks for none: GLUT's square,
// larger on a scaled desktop (never smaller), or the whole screen where the
// screen is too small for that square.
WindowSize defaultWindowSize(const DesktopScreen& screen);

// The largest window the renderer can draw: its largest viewport, within
// what X can carry. Both start at the X limit.
extern int rendererMaxWidth;
extern int rendererMaxHeight;

// The largest window the program draws in: the renderer's limit, within the
// screen. A larger window is asked back to it, and on X the renderer is never
// told of a larger one. Both start at the X limit.
extern int maxWindowWidth;
extern int maxWindowHeight;

// True while the window is larger than the program draws; set by the
// reshape, read by the display, which then draws nothing.
extern bool windowTooLarge;

// The renderer's limit on a side from what it reports as its largest
// viewport's: that, within X's limit. A side of 0 or less, which no renderer
// can mean, leaves X's limit, and the window is never asked down to nothing.
int rendererSide(int reported);

// Sets the renderer's limit, and the program's to it; needs a current context.
void findWindowLimit();

// Narrows the program's limit to a screen of this size.
void fitWindowLimitToScreen(int screenWidth, int screenHeight);

// True if a window of this size is wider or taller than the renderer draws.
bool pastRendererLimit(int width, int height);

// True if a window of this size is wider or taller than the program draws.
bool pastWindowLimit(int width, int height);
