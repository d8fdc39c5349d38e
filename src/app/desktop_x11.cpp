// desktop_x11.cpp - the program on an X desktop: one line for an X error or
// a context that cannot draw the box, the window's icon and largest size, the
// screen's size, a menu that closes on a press anywhere else and that draws
// at once, and a loop that waits while nobody can see the window.
#include "desktop.h"
#include "desktop_x11.h"

#include "scene.h"
#include "setup.h"
#include "window_limit.h"

#include <GL/freeglut.h>
#include <GL/glx.h>
#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

constexpr const char* kIndirectOption = "-indirect";

// GLX requests that make a context: glXCreateContext, glXCreateNewContext
// and glXCreateContextAttribsARB.
constexpr int kGlxCreateContextRequests[] = {3, 24, 34};

// The first extension's major request code; core requests are below it.
constexpr int kFirstExtensionRequest = 128;

// How long after the menu opens the program keeps trying to settle it, and
// how long it waits between tries while another client holds the pointer,
// in milliseconds.
constexpr int kSettleTime = 500;
constexpr int kRegrabDelay = 10;

bool indirectAsked = false;
int menuGlutWindow = 0;
Window menuWindow = None;
bool menuOpen = false;
int menuOpenedAt = 0;
bool menuSized = false;

// How freeglut's message begins when it cannot make the context.
constexpr const char* kNoContextMessage = "Unable to create OpenGL";

bool createsContext(const XErrorEvent& error)
{
    if (error.request_code < kFirstExtensionRequest)
        return false;
    for (int request : kGlxCreateContextRequests)
        if (error.minor_code == request)
            return true;
    return false;
}

void reportNoIndirectContext(const char* detail)
{
    std::fprintf(stderr, "quennic: the X server cannot make the indirect OpenGL context %s asks for%s; run without %s\n",
                 kIndirectOption, detail, kIndirectOption);
}

// freeglut's fatal errors, in the program's own words where it has them.
// freeglut goes on after this handler, so it ends the program itself, at
// once: the libraries' exit handlers would close the X connection and so
// report an X error still on its way as well.
void reportGlutError(const char* format, va_list arguments)
{
    char message[512] = "";
    std::vsnprintf(message, sizeof message, format, arguments);
    if (indirectAsked && std::strncmp(message, kNoContextMessage, std::strlen(kNoContextMessage)) == 0)
        reportNoIndirectContext("");
    else
        std::fprintf(stderr, "quennic: %s\n", message);
    std::_Exit(1);
}

// Xlib's own handler writes seven lines of protocol detail and exits; this
// says in one line what went wrong and exits with the status a failed set-up
// has. It makes no X request, as an error handler must not.
int reportXError(Display* display, XErrorEvent* error)
{
    char text[256] = "";
    XGetErrorText(display, error->error_code, text, sizeof text);
    if (createsContext(*error) && indirectAsked)
        reportNoIndirectContext((std::string(" (") + text + ")").c_str());
    else if (createsContext(*error))
        std::fprintf(stderr, "quennic: the X server cannot make an OpenGL context (%s)\n", text);
    else
        std::fprintf(stderr, "quennic: X error: %s (request %d.%d)\n", text, error->request_code, error->minor_code);
    std::exit(1);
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
    hints.max_width = rendererMaxWidth;
    hints.max_height = rendererMaxHeight;
    XSetWMNormalHints(display, window, &hints);
}

// freeglut numbers windows in the order they are made, and glutCreateMenu
// makes the menu's window right after the program's window.
int menuWindowOf(int programWindow)
{
    return programWindow + 1;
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
    glutSetWindow(menuGlutWindow);
    glutSwapBuffers();
    glutSetWindow(current);
}

// A timer, set in the pass of the loop in which the menu opens. freeglut
// sizes and shows the menu's window later in that pass, and draws there in a
// later one, after the timers; this tries again at once until the window is
// shown, so that one try comes between the two.
void settleMenu(int /*value*/)
{
    if (!menuOpen)
        return;
    const bool inTime = glutGet(GLUT_ELAPSED_TIME) - menuOpenedAt < kSettleTime;
    // While the menu is open, a press anywhere comes to this program: on
    // another window or the desktop it lands outside the menu, and freeglut
    // closes the menu as it does for a press with another button.
    const unsigned mask = ButtonPressMask | ButtonReleaseMask | PointerMotionMask;
    const int result = XGrabPointer(glXGetCurrentDisplay(), menuWindow, True, mask, GrabModeAsync, GrabModeAsync,
                                    None, None, CurrentTime);
    if (result == GrabNotViewable) {
        if (inTime)
            glutTimerFunc(0, settleMenu, 0);
        return;
    }
    if (!menuSized) {
        sizeMenuForFirstDrawing();
        menuSized = true;
    }
    // A window manager may hold the pointer a moment longer while it passes
    // the press that opened the menu on.
    if (result == AlreadyGrabbed && inTime)
        glutTimerFunc(kRegrabDelay, settleMenu, 0);
}

void menuStatus(int status, int /*x*/, int /*y*/)
{
    menuOpen = status == GLUT_MENU_IN_USE;
    if (menuOpen) {
        menuOpenedAt = glutGet(GLUT_ELAPSED_TIME);
        glutTimerFunc(0, settleMenu, 0);
    } else {
        Display* display = glXGetCurrentDisplay();
        XUngrabPointer(display, CurrentTime);
        XFlush(display);
    }
}

// Nothing is drawn in a window nobody can see, so the spin stops there and
// the loop sleeps until an event comes; it goes on from where it was when
// the window shows again.
void windowStatus(int state)
{
    switch (state) {
    case GLUT_HIDDEN:
    case GLUT_FULLY_COVERED:
        glutIdleFunc(nullptr);
        break;
    default:
        glutIdleFunc(idle);
        break;
    }
}

} // namespace

void setWindowIcon(Display* display, Window window)
{
    const std::vector<unsigned long> icon(kIconData, kIconData + kIconDataLength);
    XChangeProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(icon.data()), static_cast<int>(icon.size()));
}

void prepareDesktop(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        indirectAsked = indirectAsked || std::strcmp(argv[i], kIndirectOption) == 0;
    glutInitErrorFunc(reportGlutError);
    XSetErrorHandler(reportXError);
}

bool contextDrawsFixedFunction()
{
    // A core or forward-compatible profile has no fixed-function pipeline
    // and refuses the calls init() made with an error. Running out of memory
    // is not that: it says the window is too large for the renderer, which
    // run() reports next.
    bool refused = false;
    for (GLenum error = glGetError(); error != GL_NO_ERROR; error = glGetError())
        refused = refused || error != GL_OUT_OF_MEMORY;
    if (!refused)
        return true;
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    std::fprintf(stderr, "quennic: this OpenGL context (%s) cannot draw fixed-function OpenGL, which the box is drawn with\n",
                 version != nullptr ? version : "of no version");
    return false;
}

void findScreenLimit()
{
    Display* display = glXGetCurrentDisplay();
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    if (XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border, &depth))
        fitWindowLimitToScreen(static_cast<int>(width), static_cast<int>(height));
}

void joinDesktop()
{
    const int programWindow = glutGetWindow();
    Display* display = glXGetCurrentDisplay();
    limitWindowSize(display, glXGetCurrentDrawable());

    menuGlutWindow = menuWindowOf(programWindow);
    glutSetWindow(menuGlutWindow);
    menuWindow = glXGetCurrentDrawable();
    glutSetWindow(programWindow);
    glutMenuStatusFunc(menuStatus);
    glutWindowStatusFunc(windowStatus);
}
