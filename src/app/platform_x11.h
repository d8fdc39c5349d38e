// platform_x11.h - what platform_x11.cpp and the Xlib overrides share: the
// window's class and its icon, and the events the program looks at before
// freeglut does.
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
