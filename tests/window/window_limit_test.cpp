// window_limit_test.cpp - Mesa's software renderer never draws a window
// larger than the program's limit: a GLX window of its own, on its own X
// server, with a small limit, resized past it before a first frame and
// between frames. The program answers the renderer's size query itself; if a
// renderer ever stops asking through it, these fail.
#include "window_limit.h"
#include "x_session.h"

#include <gtest/gtest.h>

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <vector>

namespace {

constexpr int kLimitWidth = 100;
constexpr int kLimitHeight = 80;

class WindowLimit : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_ = std::make_unique<XServer>(640, 480);
        if (!server_->ok())
            GTEST_SKIP() << server_->failure();
        display_ = XOpenDisplay(server_->display().c_str());
        ASSERT_NE(display_, nullptr);
        int attributes[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_RED_SIZE, 8, GLX_GREEN_SIZE, 8, GLX_BLUE_SIZE, 8, None};
        visual_ = glXChooseVisual(display_, DefaultScreen(display_), attributes);
        ASSERT_NE(visual_, nullptr) << "no GLX visual";

        const Window root = DefaultRootWindow(display_);
        XSetWindowAttributes set = {};
        set.colormap = XCreateColormap(display_, root, visual_->visual, AllocNone);
        set.background_pixel = 0;
        set.event_mask = StructureNotifyMask;
        window_ = XCreateWindow(display_, root, 0, 0, 50, 40, 0, visual_->depth, InputOutput, visual_->visual,
                                CWColormap | CWBackPixel | CWEventMask, &set);
        XMapWindow(display_, window_);
        XEvent event;
        do
            XWindowEvent(display_, window_, StructureNotifyMask, &event);
        while (event.type != MapNotify);
        windowLimit.width = kLimitWidth;
        windowLimit.height = kLimitHeight;
    }

    void TearDown() override
    {
        windowLimit = {};
        if (display_ == nullptr)
            return;
        glXMakeCurrent(display_, None, nullptr);
        if (context_ != nullptr)
            glXDestroyContext(display_, context_);
        XFree(visual_);
        XCloseDisplay(display_);
    }

    void resize(int width, int height)
    {
        XResizeWindow(display_, window_, width, height);
        XSync(display_, False);
    }

    // Clears a frame red and returns the size the renderer drew it at: the
    // part of a large read that the framebuffer fills.
    std::pair<int, int> frameSize()
    {
        constexpr int kRead = 500;
        glClearColor(1.0f, 0.0f, 0.0f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        std::vector<unsigned char> pixels(4 * kRead * kRead, 0);
        glReadPixels(0, 0, kRead, kRead, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        int width = 0, height = 0;
        while (width < kRead && pixels[4 * width] == 255)
            ++width;
        while (height < kRead && pixels[4 * height * kRead] == 255)
            ++height;
        return {width, height};
    }

    // Whether the window shows red at (x, y), from the top left.
    bool showsRed(int x, int y)
    {
        XImage* image = XGetImage(display_, window_, x, y, 1, 1, AllPlanes, ZPixmap);
        if (image == nullptr)
            return false;
        const unsigned long pixel = XGetPixel(image, 0, 0);
        const bool red = (pixel & image->red_mask) == image->red_mask && (pixel & image->green_mask) == 0;
        XDestroyImage(image);
        return red;
    }

    std::unique_ptr<XServer> server_;
    Display* display_ = nullptr;
    XVisualInfo* visual_ = nullptr;
    Window window_ = 0;
    GLXContext context_ = nullptr;
};

TEST_F(WindowLimit, FramesOfAWindowPastTheLimitAreDrawnAtTheLimit)
{
    // Past the limit before the first frame: the first viewport is the limit.
    resize(300, 200);
    context_ = glXCreateContext(display_, visual_, nullptr, True);
    ASSERT_NE(context_, nullptr);
    ASSERT_TRUE(glXMakeCurrent(display_, window_, context_));
    GLint viewport[4] = {};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], kLimitWidth);
    EXPECT_EQ(viewport[3], kLimitHeight);
    EXPECT_EQ(frameSize(), std::make_pair(kLimitWidth, kLimitHeight));

    // The swapped image is the limit's size, at the window's top left.
    glXSwapBuffers(display_, window_);
    glFinish();
    XSync(display_, False);
    EXPECT_TRUE(showsRed(kLimitWidth - 1, kLimitHeight - 1));
    EXPECT_FALSE(showsRed(kLimitWidth, 0)) << "the swapped image is wider than the limit";
    EXPECT_FALSE(showsRed(0, kLimitHeight)) << "the swapped image is taller than the limit";

    // Between frames: the renderer takes the size afresh after each swap.
    const struct {
        int width, height;
        std::pair<int, int> drawn;
    } steps[] = {
        {60, 50, {60, 50}},
        {400, 60, {kLimitWidth, 60}},
        {90, 300, {90, kLimitHeight}},
        {kLimitWidth, kLimitHeight, {kLimitWidth, kLimitHeight}},
    };
    for (const auto& step : steps) {
        resize(step.width, step.height);
        EXPECT_EQ(frameSize(), step.drawn) << step.width << "x" << step.height;
        glXSwapBuffers(display_, window_);
    }
}

} // namespace
