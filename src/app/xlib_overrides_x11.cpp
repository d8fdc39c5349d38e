// xlib_overrides_x11.cpp - the three Xlib calls this program answers itself.
// The executable exports both, so the calls that freeglut and Mesa make come
// here; each asks the real Xlib and then does a little more.
//
// XGetGeometry: Mesa's software renderer asks it for the drawable's size
// before every frame, and sizes its buffers and the image it swaps by the
// answer. A window manager or a script can resize the window at any moment,
// so that answer can be past the limit before reshape() has asked the window
// back, and a frame drawn that large crashes the renderer. The size handed
// back is never larger than the limit the reshape asks the window back to
// (window_limit.h: the renderer's, within the screen): such a frame is drawn
// at that size, in the window's top left corner, until the window is back
// within it.
//
// XSetWMProperties: freeglut sets the window's title and hints with it just
// before it maps the window, and names no class. The program's own window
// gets its class and icon here, so that they are there when the window
// manager and docks first look at it.
//
// XNextEvent: freeglut takes every event from the queue with it and offers
// the program none of those it does not handle itself (property changes);
// each is shown to noticeEvent() (platform_x11.h) before freeglut sees it.
#include "platform_desktop.h"
#include "platform_x11.h"
#include "setup.h"
#include "window_limit.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstring>

namespace {

// The real Xlib function of this name, of the type of `ours`. Without it
// the call cannot be answered at all, so the program ends, saying which.
template <typename Function>
Function* real(Function* /*ours*/, const char* name)
{
    void* found = dlsym(RTLD_NEXT, name);
    if (found == nullptr)
        endWithError("no %s in the X library: %s", name, dlerror());
    return reinterpret_cast<Function*>(found);
}

bool isProgramWindow(const XTextProperty* name)
{
    return name != nullptr && name->format == 8 && name->nitems == std::strlen(kWindowTitle) &&
           std::memcmp(name->value, kWindowTitle, name->nitems) == 0;
}

} // namespace

extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned* width, unsigned* height, unsigned* border, unsigned* depth)
{
    static auto* const next = real(&XGetGeometry, "XGetGeometry");
    const Status status = next(display, drawable, root, x, y, width, height, border, depth);
    // A screen may well be larger than the limit; only windows are drawn in.
    if (status && drawable != *root) {
        const WindowSize fitted = fitToLimit(static_cast<int>(std::min(*width, unsigned{kMaxWindowSide})),
                                             static_cast<int>(std::min(*height, unsigned{kMaxWindowSide})),
                                             windowLimit.width, windowLimit.height);
        *width = static_cast<unsigned>(fitted.width);
        *height = static_cast<unsigned>(fitted.height);
    }
    return status;
}

extern "C" void XSetWMProperties(Display* display, Window window, XTextProperty* windowName,
                                 XTextProperty* iconName, char** argv, int argc, XSizeHints* normalHints,
                                 XWMHints* wmHints, XClassHint* classHints)
{
    static auto* const next = real(&XSetWMProperties, "XSetWMProperties");
    if (classHints != nullptr || !isProgramWindow(windowName)) {
        next(display, window, windowName, iconName, argv, argc, normalHints, wmHints, classHints);
        return;
    }
    XClassHint ours = {const_cast<char*>(kResourceName), const_cast<char*>(kResourceClass)};
    next(display, window, windowName, iconName, argv, argc, normalHints, wmHints, &ours);
    setWindowIcon(display, window);
}

extern "C" int XNextEvent(Display* display, XEvent* event)
{
    static auto* const next = real(&XNextEvent, "XNextEvent");
    const int result = next(display, event);
    noticeEvent(display, *event);
    return result;
}
