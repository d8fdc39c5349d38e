// platform_x11.cpp - the program on an X desktop: one line for an X error,
// the default window sized to the screen and the desktop's scale, the
// window's icon and largest size, the screen's size, answers to the window
// manager's pings, a menu that chooses where its button is released, closes
// on a press anywhere else, on another button, when the window loses the
// keyboard and when the pointer leaves for a Wayland surface, and draws at
// once, and a loop that waits while nobody can see the window.
#include "platform.h"
#include "platform_desktop.h"
#include "platform_x11.h"

#include "controls.h"
#include "options.h"
#include "scene.h"
#include "window_limit.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xresource.h>
#include <X11/Xutil.h>
#include <X11/extensions/XInput2.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kIndirectOption = "-indirect";

// GLX requests that make a context: glXCreateContext, glXCreateNewContext
// and glXCreateContextAttribsARB. Other extensions number their requests
// from 1 as well (MIT-SHM's PutImage, which shows Mesa's software frames,
// is 3 too), so these count only under GLX's major request code.
constexpr int kGlxCreateContextRequests[] = {3, 24, 34};

// The menu's button as X numbers buttons, from 1 where GLUT counts from 0.
constexpr unsigned kMenuXButton = kMenuButton + 1;

// How long after the pointer leaves the menu for another surface the program
// looks whether it has come to an X window, in milliseconds: Xwayland tells
// of the coming a while after the leaving, longer on a busy machine.
constexpr int kLeaveCheckDelay = 250;

// How long the program waits between tries to grab the pointer for the
// open menu while another client holds it, in milliseconds.
constexpr int kRegrabDelay = 10;

// What EWMH and ICCCM give as the workspace "all of them", and as the
// iconified state in WM_STATE.
constexpr unsigned long kAllDesktops = 0xFFFFFFFFUL;
constexpr unsigned long kIconicState = 3;

// What the program knows of its X desktop, all in one place.
struct {
    bool indirectAsked = false;
    // GLX's major request code on the program's X server; 0 while not known.
    int glxRequestCode = 0;
    // The connection made before glutInit, held until GLUT's own is up: a
    // server with no other client resets when its last one closes, and
    // refuses connections made during the reset.
    Display* earlyDisplay = nullptr;
    Window programWindow = None;
    int menuGlutWindow = 0;
    Window menuWindow = None;
    int pointerDevice = -1; // the XInput 2 master pointer; -1 without XInput 2
    bool menuOpen = false;
    bool menuGrabbed = false;
    bool menuSized = false;
    // Whether X says the window is unmapped or fully covered, and whether the
    // window manager says it is iconified or on another workspace.
    bool hiddenFromX = false;
    bool hiddenByWindowManager = false;
} x11;

// How freeglut's message begins when it cannot make the context.
constexpr const char* kNoContextMessage = "Unable to create OpenGL";

bool createsContext(const XErrorEvent& error)
{
    if (x11.glxRequestCode == 0 || error.request_code != x11.glxRequestCode)
        return false;
    for (int request : kGlxCreateContextRequests)
        if (error.minor_code == request)
            return true;
    return false;
}

[[noreturn]] void endWithNoIndirectContext(const char* detail)
{
    endWithError("the X server cannot make the indirect OpenGL context %s asks for%s; run without %s", kIndirectOption,
                 detail, kIndirectOption);
}

// Xlib's own handler writes seven lines of protocol detail and exits; this
// says in one line what went wrong and exits with the status a failed set-up
// has. It makes no X request, as an error handler must not.
int reportXError(Display* display, XErrorEvent* error)
{
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    if (createsContext(*error) && x11.indirectAsked)
        endWithNoIndirectContext((std::string(" (") + text + ")").c_str());
    if (createsContext(*error))
        endWithError("the X server cannot make an OpenGL context (%s)", text);
    endWithError("X error: %s (request %d.%d)", text, error->request_code, error->minor_code);
}

// Tells window managers that honour size hints never to make the window
// larger than the renderer draws, keeping the hints freeglut set.
// NOTE: the screen is left out of the hints; they are read once, and would
// keep the window off a monitor added later.
void limitWindowSize(Display* display, Window window)
{
    XSizeHints hints = {};
    long supplied = 0;
    XGetWMNormalHints(display, window, &hints, &supplied);
    hints.flags |= PMaxSize;
    hints.max_width = windowLimit.rendererWidth;
    hints.max_height = windowLimit.rendererHeight;
    XSetWMNormalHints(display, window, &hints);
}

// The menu's window is made at 300 x 300, and Mesa's software renderer
// takes a window's size only when it first draws there and after each swap.
// So the menu's first drawing goes into a 300 x 300 image of which the
// window, sized to the menu, shows only the top left corner, above the
// entries: the first opening shows a black box until the pointer moves. One
// swap once the window has its size has the renderer take it afresh before
// the menu first draws.
void sizeMenuForFirstDrawing()
{
    const int current = glutGetWindow();
    glutSetWindow(x11.menuGlutWindow);
    glutSwapBuffers();
    glutSetWindow(current);
}

// Grabs the pointer for the menu's window, so that every press, release and
// motion is told to the menu in its own coordinates, wherever the pointer is:
// a release on an entry after a drag chooses it, and a press anywhere else
// closes the menu, as freeglut closes it for a press outside it. The grab is
// XInput 2's, as freeglut's own events are: X refuses a core grab while the
// button that opened the menu is down, and an XInput 2 grab takes over that
// press's grab instead.
bool grabPointerForMenu(Display* display, int& result)
{
    unsigned char bits[XIMaskLen(XI_LASTEVENT)] = {};
    XISetMask(bits, XI_ButtonPress);
    XISetMask(bits, XI_ButtonRelease);
    XISetMask(bits, XI_Motion);
    XISetMask(bits, XI_Enter);
    XISetMask(bits, XI_Leave);
    XIEventMask mask = {x11.pointerDevice, sizeof bits, bits};
    result = XIGrabDevice(display, x11.pointerDevice, x11.menuWindow, CurrentTime, None, XIGrabModeAsync,
                          XIGrabModeAsync, False, &mask);
    return result == GrabSuccess;
}

// A timer, set in the pass of the loop in which the menu opens. freeglut
// sizes and shows the menu's window later in that pass, and draws there in a
// later one, after the timers; this tries again at once until the window is
// shown, so that one try comes between the two, and then every few
// milliseconds for as long as another client (a window manager passing the
// press on) holds the pointer and the menu is open.
void settleMenu(int /*value*/)
{
    if (!x11.menuOpen || x11.menuGrabbed || x11.pointerDevice < 0)
        return;
    Display* display = glXGetCurrentDisplay();
    int result = GrabSuccess;
    x11.menuGrabbed = grabPointerForMenu(display, result);
    if (result == GrabNotViewable) {
        glutTimerFunc(0, settleMenu, 0);
        return;
    }
    if (!x11.menuSized) {
        sizeMenuForFirstDrawing();
        x11.menuSized = true;
    }
    if (!x11.menuGrabbed)
        glutTimerFunc(kRegrabDelay, settleMenu, 0);
}

void menuStatus(int status, int /*x*/, int /*y*/)
{
    x11.menuOpen = status == GLUT_MENU_IN_USE;
    if (x11.menuOpen) {
        glutTimerFunc(0, settleMenu, 0);
        return;
    }
    if (x11.menuGrabbed) {
        Display* display = glXGetCurrentDisplay();
        XIUngrabDevice(display, x11.pointerDevice, CurrentTime);
        XFlush(display);
        x11.menuGrabbed = false;
    }
}

// The atoms of what the window manager says of the window: the properties
// in which it says whether the window is seen (the fourth is the root's), the
// state that says the window is hidden, and the protocols it may speak to
// the window. Interned in joinPlatform().
enum WindowManagerAtom {
    kWmState,
    kNetWmState,
    kNetWmDesktop,
    kNetCurrentDesktop,
    kNetWmStateHidden,
    kWmProtocols,
    kNetWmPing,
    kAtomCount
};
constexpr const char* kWindowManagerAtomNames[kAtomCount] = {
    "WM_STATE",          "_NET_WM_STATE", "_NET_WM_DESKTOP", "_NET_CURRENT_DESKTOP", "_NET_WM_STATE_HIDDEN",
    "WM_PROTOCOLS",      "_NET_WM_PING"};
Atom windowManagerAtoms[kAtomCount] = {};

// A window's property as the 32-bit items Xlib hands back as longs; empty
// if the window has no such property of this type.
std::vector<unsigned long> readProperty(Display* display, Window window, WindowManagerAtom property, Atom type)
{
    // More items than any window manager sets in these properties.
    constexpr long kMostItems = 64;
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> items;
    if (XGetWindowProperty(display, window, windowManagerAtoms[property], 0, kMostItems, False, type, &actualType,
                           &format, &count, &after, &data) == Success &&
        actualType == type && format == 32) {
        const auto* longs = reinterpret_cast<const unsigned long*>(data);
        items.assign(longs, longs + count);
    }
    if (data != nullptr)
        XFree(data);
    return items;
}

// Compositing window managers keep an iconified window, or one on another
// workspace, mapped, and never report a window as covered; they say so in
// the window's and the root's properties instead.
bool windowManagerHidesWindow(Display* display)
{
    const std::vector<unsigned long> state =
        readProperty(display, x11.programWindow, kWmState, windowManagerAtoms[kWmState]);
    if (!state.empty() && state[0] == kIconicState)
        return true;
    const std::vector<unsigned long> netState = readProperty(display, x11.programWindow, kNetWmState, XA_ATOM);
    if (std::find(netState.begin(), netState.end(), windowManagerAtoms[kNetWmStateHidden]) != netState.end())
        return true;
    const std::vector<unsigned long> desktop = readProperty(display, x11.programWindow, kNetWmDesktop, XA_CARDINAL);
    if (desktop.empty() || desktop[0] == kAllDesktops)
        return false;
    const std::vector<unsigned long> current =
        readProperty(display, DefaultRootWindow(display), kNetCurrentDesktop, XA_CARDINAL);
    return !current.empty() && desktop[0] != current[0];
}

void spinWhileSeen()
{
    glutIdleFunc(x11.hiddenFromX || x11.hiddenByWindowManager ? nullptr : idle);
}

// Nothing is drawn in a window nobody can see, so the spin stops there and
// the loop sleeps until an event comes; it goes on from where it was when
// the window shows again.
void windowStatus(int state)
{
    switch (state) {
    case GLUT_HIDDEN:
    case GLUT_FULLY_COVERED:
        x11.hiddenFromX = true;
        break;
    default:
        x11.hiddenFromX = false;
        break;
    }
    spinWhileSeen();
}

// The properties come first among the atoms.
constexpr int kWatchedProperties = kNetWmStateHidden;

bool isWindowManagerProperty(const XPropertyEvent& event)
{
    const Atom* watched = windowManagerAtoms;
    return std::find(watched, watched + kWatchedProperties, event.atom) != watched + kWatchedProperties;
}

// Adds `events` to what this client hears of a window, keeping what it
// already hears.
void hearAlso(Display* display, Window window, long events)
{
    XWindowAttributes attributes = {};
    if (XGetWindowAttributes(display, window, &attributes))
        XSelectInput(display, window, attributes.your_event_mask | events);
}

// Adds _NET_WM_PING to the protocols freeglut gives the window, so that a
// window manager can tell a copy that has stopped answering and offer to end
// it; noticeEvent() answers each ping.
void answerPings(Display* display, Window window)
{
    Atom* protocols = nullptr;
    int count = 0;
    std::vector<Atom> ours;
    if (XGetWMProtocols(display, window, &protocols, &count)) {
        ours.assign(protocols, protocols + count);
        XFree(protocols);
    }
    ours.push_back(windowManagerAtoms[kNetWmPing]);
    XSetWMProtocols(display, window, ours.data(), static_cast<int>(ours.size()));
}

bool isPing(const XClientMessageEvent& message)
{
    return message.message_type == windowManagerAtoms[kWmProtocols] && message.format == 32 &&
           static_cast<Atom>(message.data.l[0]) == windowManagerAtoms[kNetWmPing];
}

// A ping goes back to the root window, as EWMH asks.
void answerPing(Display* display, const XClientMessageEvent& ping)
{
    XEvent pong = {};
    pong.xclient = ping;
    pong.xclient.window = DefaultRootWindow(display);
    XSendEvent(display, pong.xclient.window, False, SubstructureNotifyMask | SubstructureRedirectMask, &pong);
    XFlush(display);
}

// Closes the open menu without a choice: freeglut is handed a press of
// another button on the menu's window, which noticeEvent() moves outside it.
void closeMenu(Display* display)
{
    XEvent press = {};
    press.xbutton.type = ButtonPress;
    press.xbutton.display = display;
    press.xbutton.window = x11.menuWindow;
    press.xbutton.root = DefaultRootWindow(display);
    press.xbutton.button = kMenuXButton + 1;
    press.xbutton.same_screen = True;
    XPutBackEvent(display, &press);
}

// A timer, set when the pointer leaves the menu for another surface: the
// menu closes unless the pointer is on an X window by then.
void closeMenuIfPointerLeftX(int /*value*/)
{
    if (!x11.menuOpen)
        return;
    Display* display = glXGetCurrentDisplay();
    Window root = None, child = None;
    int rootX = 0, rootY = 0, x = 0, y = 0;
    unsigned buttons = 0;
    if (XQueryPointer(display, DefaultRootWindow(display), &root, &child, &rootX, &rootY, &x, &y, &buttons) &&
        child == None)
        closeMenu(display);
}

// The program's window losing the keyboard to another window for good, not
// for a moment while the window manager holds the keyboard (NotifyGrab) or
// to a window inside it. Under Xwayland this, or the pointer leaving (below),
// is all the program hears of a press on a window or a desktop that is not
// X's, which the menu's grab never sees.
bool losesFocus(const XFocusChangeEvent& event)
{
    return event.window == x11.programWindow && event.detail != NotifyInferior &&
           (event.mode == NotifyNormal || event.mode == NotifyWhileGrabbed);
}

// The pointer leaving the menu for another surface: Xwayland then says it
// went to the root window, at the last point X saw, which is still on the
// menu, both for a surface that is not X's and, a moment before it enters
// it, for another X window (each is a surface of its own). Leaving for the
// root anywhere X sees is at a point off the menu.
bool leavesForAnotherSurface(Display* display, const XCrossingEvent& event)
{
    if (event.window != x11.menuWindow || event.mode != NotifyNormal || event.detail != NotifyAncestor)
        return false;
    XWindowAttributes menu = {};
    return XGetWindowAttributes(display, x11.menuWindow, &menu) && event.x >= 0 && event.y >= 0 &&
           event.x < menu.width && event.y < menu.height;
}

// The XInput 2 master pointer the menu's grab takes, if the server has XInput 2.
int findPointerDevice(Display* display)
{
    int opcode = 0, event = 0, error = 0, major = 2, minor = 0, device = -1;
    if (!XQueryExtension(display, "XInputExtension", &opcode, &event, &error) ||
        XIQueryVersion(display, &major, &minor) != Success || !XIGetClientPointer(display, None, &device))
        return -1;
    return device;
}

// The Xft.dpi resource, as GTK and Qt read it on X; 0 when it is not set.
double resourceDpi(Display* display)
{
    const char* resources = XResourceManagerString(display);
    if (resources == nullptr)
        return 0.0;
    XrmInitialize();
    XrmDatabase database = XrmGetStringDatabase(resources);
    char* type = nullptr;
    XrmValue value = {};
    double dpi = 0.0;
    if (XrmGetResource(database, "Xft.dpi", "Xft.Dpi", &type, &value) && value.addr != nullptr)
        dpi = std::strtod(value.addr, nullptr);
    XrmDestroyDatabase(database);
    return std::isfinite(dpi) && dpi > 0.0 ? dpi : 0.0;
}

} // namespace

void setWindowIcon(Display* display, Window window)
{
    // _NET_WM_ICON holds each size's width, height and pixels, unpacked.
    std::vector<unsigned long> icon;
    for (unsigned long at = 0; at + 2 <= kIconDataLength;) {
        const unsigned long width = kIconData[at++];
        const unsigned long height = kIconData[at++];
        icon.insert(icon.end(), {width, height});
        for (unsigned long left = width * height; left > 0 && at + 2 <= kIconDataLength; at += 2) {
            const unsigned long count = std::min<unsigned long>(kIconData[at], left);
            icon.insert(icon.end(), count, kIconData[at + 1]);
            left -= count;
        }
    }
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
}

void explainGlutError(const char* message)
{
    if (x11.indirectAsked && std::strncmp(message, kNoContextMessage, std::strlen(kNoContextMessage)) == 0)
        endWithNoIndirectContext("");
}

// NOTE: an X program writes where it was started from, and keeps nothing.
void connectConsole()
{
}

void showKeptOutput()
{
}

void preparePlatform(int argc, char** argv)
{
    const char* displayName = nullptr;
    for (int i = 1; i < argc; ++i) {
        x11.indirectAsked = x11.indirectAsked || std::strcmp(argv[i], kIndirectOption) == 0;
        if (std::strcmp(argv[i], kDisplayOption) == 0 && i + 1 < argc)
            displayName = argv[i + 1];
    }
    glutInitErrorFunc(reportGlutError);
    XSetErrorHandler(reportXError);

    // The screen, the desktop's scale and GLX's request code (the same on
    // every connection to the server), from a connection of its own: GLUT
    // opens its own only in glutInit, and the window's size is asked before
    // that connection is known. Where it cannot connect, glutInit says why.
    x11.earlyDisplay = XOpenDisplay(displayName);
    if (Display* display = x11.earlyDisplay) {
        int event = 0, error = 0;
        if (!XQueryExtension(display, "GLX", &x11.glxRequestCode, &event, &error))
            x11.glxRequestCode = 0;
        const double dpi = resourceDpi(display);
        desktop.screen = {DisplayWidth(display, DefaultScreen(display)),
                          DisplayHeight(display, DefaultScreen(display)), dpi > 0.0 ? dpi / kBaseDpi : 1.0};
    }
}

WindowSize getScreenSize()
{
    Display* display = glXGetCurrentDisplay();
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (!XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth))
        return {};
    return {static_cast<int>(width), static_cast<int>(height)};
}

void joinPlatform()
{
    if (x11.earlyDisplay != nullptr) {
        XCloseDisplay(x11.earlyDisplay);
        x11.earlyDisplay = nullptr;
    }
    const int programGlutWindow = glutGetWindow();
    Display* display = glXGetCurrentDisplay();
    x11.programWindow = glXGetCurrentDrawable();
    limitWindowSize(display, x11.programWindow);
    glutSetMenuFont(glutGetMenu(), menuFontFor(desktop.screen.scale));

    x11.menuGlutWindow = menuWindowOf(programGlutWindow);
    glutSetWindow(x11.menuGlutWindow);
    x11.menuWindow = glXGetCurrentDrawable();
    glutSetWindow(programGlutWindow);
    x11.pointerDevice = findPointerDevice(display);
    glutMenuStatusFunc(menuStatus);
    glutWindowStatusFunc(windowStatus);

    for (int i = 0; i < kAtomCount; ++i)
        windowManagerAtoms[i] = XInternAtom(display, kWindowManagerAtomNames[i], False);
    hearAlso(display, x11.programWindow, PropertyChangeMask | FocusChangeMask);
    hearAlso(display, DefaultRootWindow(display), PropertyChangeMask);
    answerPings(display, x11.programWindow);
    x11.hiddenByWindowManager = windowManagerHidesWindow(display);
    spinWhileSeen();
}

void noticeEvent(Display* display, XEvent& event)
{
    if (x11.programWindow == None)
        return;
    const bool button = event.type == ButtonPress || event.type == ButtonRelease;
    if (button && x11.menuOpen) {
        const ButtonPoint point =
            menuButtonPoint(static_cast<int>(event.xbutton.button) - 1, event.xbutton.window == x11.programWindow,
                            {event.xbutton.x, event.xbutton.y}, {event.xbutton.x_root, event.xbutton.y_root});
        event.xbutton.x = point.x;
        event.xbutton.y = point.y;
        return;
    }
    if (event.type == FocusOut && x11.menuOpen && losesFocus(event.xfocus)) {
        closeMenu(display);
        return;
    }
    if (event.type == LeaveNotify && x11.menuOpen && leavesForAnotherSurface(display, event.xcrossing)) {
        glutTimerFunc(kLeaveCheckDelay, closeMenuIfPointerLeftX, 0);
        return;
    }
    if (event.type == ClientMessage && isPing(event.xclient)) {
        answerPing(display, event.xclient);
        return;
    }
    if (event.type == PropertyNotify && isWindowManagerProperty(event.xproperty)) {
        x11.hiddenByWindowManager = windowManagerHidesWindow(display);
        spinWhileSeen();
    }
}
