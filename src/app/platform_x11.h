// platform_x11.h - what platform_x11.cpp and the Xlib overrides share: the
// window's class and its icon, the events the program looks at before
// freeglut does, and the one way the program ends on an error.
#pragma once

#include <X11/Xlib.h>

// The window's WM_CLASS: its resource name and class, as docks and the
// desktop entry's StartupWMClass name it.
constexpr const char* kResourceName = "quennic";
constexpr const char* kResourceClass = "Quennic";

// Sets _NET_WM_ICON on the window to the program's icons, every size.
void setWindowIcon(Display* display, Window window);

// The icons, packed: for each size its width, its height and then its
// pixels, row by row from the top, as runs of one 0xAARRGGBB value, each a
// count and the value. Made from the PNG icons when the program is built.
extern const unsigned kIconData[];
extern const unsigned long kIconDataLength;

// Called with each event freeglut takes from the queue, before it handles
// it: follows what the window manager says of the window, and mends what
// freeglut would misread. Once joinPlatform() has run; nothing before.
void noticeEvent(Display* display, XEvent& event);

// Writes "quennic: " and the message as one line on stderr, and ends the
// program at once with status 1. No exit handler runs: the libraries' own
// would close the X connection, and so report an X error still on its way
// as well.
[[noreturn]] void endWithError(const char* format, ...) __attribute__((format(printf, 1, 2)));
