// window_limit.h - the largest window the program draws in, and fitting the
// window to it: X's limit on a window's side, the renderer's largest
// viewport and the screen's size, the default window, the check of a size
// against them, and the reshape's asking a window past them back.
//
// Every part of the program that keeps a window within the limit reads it
// from windowLimit: the reshape asks the window back (fitWindowToLimit), the
// display draws nothing while it is past (tooLarge), the X desktop tells the
// window manager the renderer's limit and reads the screen, and the
// executable's XGetGeometry (xlib_overrides_x11.cpp) answers the renderer's
// size query within it. That override guards only Mesa's software renderer
// drawing through Xlib, which sizes its frames by that query before a
// reshape has asked the window back; hardware drivers and the page never
// ask it. The page fits its canvas to the GL's limit itself (fit_web.js).
#pragma once

// The largest window width or height the X protocol can carry.
constexpr int kMaxWindowSide = 32767;

// The window's side GLUT gives when the command line asks for no size.
constexpr int kGlutDefaultWindowSide = 300;

// The dots per inch of a desktop at scale 1.
constexpr double kBaseDpi = 96.0;

// A screen's size in pixels, and the desktop's scale on it: its dots per
// inch over kBaseDpi, 1 at 96 dpi, 2 at 192. A side of 0 is a screen not
// known.
struct DesktopScreen {
    int width = 0;
    int height = 0;
    double scale = 1.0;
};

struct WindowSize {
    int width = 0;
    int height = 0;
};

// The program's state beside its angles and its winding: the limit, and
// where the window is against it.
struct WindowLimit {
    // The largest window the renderer can draw: its largest viewport, within
    // what X can carry.
    int rendererWidth = kMaxWindowSide;
    int rendererHeight = kMaxWindowSide;
    // The largest window the program draws in: the renderer's, within the
    // screen. A larger window is asked back to it.
    int width = kMaxWindowSide;
    int height = kMaxWindowSide;
    // True while the window is larger than the program draws; set by the
    // reshape, read by the display, which then draws nothing.
    bool tooLarge = false;
    // The size a window that was too large was asked back to, until the
    // next size that fits; 0 x 0 when none is on its way.
    int askedWidth = 0;
    int askedHeight = 0;
};

extern WindowLimit windowLimit;

// The window's size when the command line asks for none: GLUT's square,
// larger on a scaled desktop (never smaller), or the whole screen where the
// screen is too small for that square.
WindowSize defaultWindowSize(const DesktopScreen& screen);

// The renderer's limit on a side from what it reports as its largest
// viewport's: that, within X's limit. A side of 0 or less, which no renderer
// can mean, leaves X's limit, and the window is never asked down to nothing.
int rendererSide(int reported);

// Sets the renderer's limit, and the program's to it; needs a current context.
void findWindowLimit();

// Narrows the program's limit to a screen of this size, which the platform
// reads (platform.h's getScreenSize); a screen not known (a side of 0)
// leaves it as it is.
void fitWindowLimitToScreen(WindowSize screen);

// True if a window of this size is wider or taller than the renderer draws.
bool pastRendererLimit(int width, int height);

// True if a window of this size is wider or taller than the program draws.
bool pastWindowLimit(int width, int height);

// A window of this size, each side within the limit's: the size the reshape
// asks a window past the limit back to, and the size of its drawable that
// the executable's XGetGeometry gives the renderer until then. (The page
// scales its canvas down whole instead, keeping the page's shape: web/
// fit_web.js; tests/support/window_fit.txt holds both to one table.)
WindowSize fitToLimit(int width, int height, int limitWidth, int limitHeight);

// For the reshape to a window of this size, once the limit is fitted to the
// screen as it is now: true if the program draws in it. Otherwise the
// window is asked back within the limit, from the size it has by then (not
// at all if that one fits: its own reshape is on its way), and tooLarge is
// set until a reshape to a size that fits.
bool fitWindowToLimit(int width, int height);
