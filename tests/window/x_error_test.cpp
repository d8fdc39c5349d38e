// x_error_test.cpp - the program's one line for an X error, on an X server
// of its own: errors planted through the program's own error handler, from
// requests of the core protocol, of MIT-SHM and of GLX, which number their
// requests alike. Only GLX's context requests are a context that cannot be
// made.
#include "platform.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XShm.h>

#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

namespace {

// Draws from a shared-memory segment that was never attached: BadShmSeg,
// from MIT-SHM's PutImage, request 3 of its own.
void putImageFromNoSegment(Display* display)
{
    XShmSegmentInfo segment = {};
    segment.shmseg = XAllocID(display);
    const int screen = DefaultScreen(display);
    XImage* image = XShmCreateImage(display, DefaultVisual(display, screen), DefaultDepth(display, screen), ZPixmap,
                                    nullptr, &segment, 1, 1);
    ASSERT_NE(image, nullptr) << "no MIT-SHM on this server";
    XShmPutImage(display, DefaultRootWindow(display), DefaultGC(display, screen), image, 0, 0, 0, 0, 1, 1, False);
    XSync(display, False);
}

// Asks for an indirect context, which an X server without indirect GLX
// refuses: GLX's CreateContext, request 3 of its own.
void createIndirectContext(Display* display)
{
    setenv("LIBGL_ALWAYS_INDIRECT", "1", 1);
    int attributes[] = {GLX_RGBA, None};
    XVisualInfo* visual = glXChooseVisual(display, DefaultScreen(display), attributes);
    ASSERT_NE(visual, nullptr) << "no GLX visual";
    glXCreateContext(display, visual, nullptr, False);
    XSync(display, False);
}

// Asks for the geometry of a window that does not exist: BadDrawable, from
// the core protocol's GetGeometry, request 14.
void measureNoWindow(Display* display)
{
    Window root = None;
    int x = 0, y = 0;
    unsigned width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, XAllocID(display), &root, &x, &y, &width, &height, &border, &depth);
    XSync(display, False);
}

struct XErrorCase {
    const char* name;
    void (*plant)(Display*);
    const char* line; // the whole of stderr, as a regular expression
};

void PrintTo(const XErrorCase& c, std::ostream* out)
{
    *out << c.name;
}

class XErrors : public ::testing::TestWithParam<XErrorCase> {};

TEST_P(XErrors, AreReportedInOneLineThatNamesWhatFailed)
{
    XServer server(320, 240);
    if (!server.ok())
        GTEST_SKIP() << server.failure();
    std::string name = server.display();
    std::vector<char*> argv = {const_cast<char*>("quennic"), const_cast<char*>("-display"), name.data(), nullptr};
    EXPECT_EXIT(
        {
            preparePlatform(3, argv.data());
            Display* display = XOpenDisplay(name.c_str());
            if (display != nullptr)
                GetParam().plant(display);
        },
        ::testing::ExitedWithCode(1), GetParam().line);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, XErrors,
    ::testing::Values(
        XErrorCase{"shm_put_image", putImageFromNoSegment, "^quennic: X error: BadShmSeg[^\n]* \\(request [0-9]+\\.3\\)\n$"},
        XErrorCase{"glx_create_context", createIndirectContext,
                   "^quennic: the X server cannot make an OpenGL context \\([^\n]*\\)\n$"},
        XErrorCase{"core_get_geometry", measureNoWindow, "^quennic: X error: BadDrawable[^\n]* \\(request 14\\.0\\)\n$"}),
    [](const ::testing::TestParamInfo<XErrorCase>& test) { return std::string(test.param.name); });

} // namespace
