// x_session.cpp - child processes, a private Xvfb and an XTest client.
#include "x_session.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

constexpr std::chrono::milliseconds kPollInterval{2};
constexpr std::chrono::milliseconds kServerStartLimit{10000};
constexpr std::chrono::milliseconds kStopLimit{2000};

int decodeStatus(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Errors from requests on windows that have just gone away are expected
// while polling; the calls that fail report it through their results.
int ignoreXError(Display*, XErrorEvent*)
{
    return 0;
}

int maskShift(unsigned long mask)
{
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

} // namespace

Process::Process(const std::vector<std::string>& argv, const std::string& display,
                 const std::vector<std::string>& environment)
{
    char path[] = "/tmp/quennic-output-XXXXXX";
    const int outputFd = mkstemp(path);
    if (outputFd < 0)
        return;
    outputPath_ = path;
    close(outputFd);

    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "DISPLAY=", 8) != 0)
            env.emplace_back(*e);
    }
    if (!display.empty())
        env.push_back("DISPLAY=" + display);
    env.insert(env.end(), environment.begin(), environment.end());

    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath_.c_str(), O_WRONLY | O_TRUNC, 0);
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

Process::~Process()
{
    if (running()) {
        kill(pid_, SIGTERM);
        if (!waitForExit(kStopLimit)) {
            kill(pid_, SIGKILL);
            waitForExit(kStopLimit);
        }
    }
    if (!outputPath_.empty())
        unlink(outputPath_.c_str());
}

bool Process::running()
{
    if (!started() || status_)
        return false;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) == pid_) {
        status_ = decodeStatus(status);
        return false;
    }
    return true;
}

std::optional<int> Process::waitForExit(std::chrono::milliseconds limit)
{
    const Deadline deadline = after(limit);
    while (running() && Clock::now() < deadline)
        std::this_thread::sleep_for(kPollInterval);
    return status_;
}

std::string Process::output() const
{
    std::ifstream in(outputPath_);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

XServer::XServer(int width, int height)
{
    // Xvfb writes the display number it chose to this pipe once it accepts
    // connections.
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = "pipe failed";
        return;
    }
    fcntl(fds[1], F_SETFD, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    process_ = std::make_unique<Process>(
        std::vector<std::string>{"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                 "-nolisten", "tcp", "-noreset"},
        "");
    close(fds[1]);
    if (!process_->started()) {
        close(fds[0]);
        failure_ = "Xvfb not found; install the xvfb package";
        return;
    }

    std::string number;
    const Deadline deadline = after(kServerStartLimit);
    while (Clock::now() < deadline) {
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        char c = 0;
        if (read(fds[0], &c, 1) != 1 || c == '\n')
            break;
        number += c;
    }
    close(fds[0]);
    if (number.empty()) {
        failure_ = "Xvfb did not start: " + process_->output();
        return;
    }
    display_ = ":" + number;
}

XServer::~XServer() = default;

XClient::XClient(const std::string& display)
{
    XSetErrorHandler(ignoreXError);
    display_ = XOpenDisplay(display.c_str());
    if (display_ == nullptr) {
        failure_ = "cannot connect to X display " + display;
        return;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(display_, &event, &error, &major, &minor))
        failure_ = "the X server has no XTest extension";
}

XClient::~XClient()
{
    if (display_ != nullptr)
        XCloseDisplay(display_);
}

namespace {

std::vector<Window> viewableTopLevels(Display* display)
{
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(display, children[i], &attributes) && attributes.map_state == IsViewable)
            found.push_back(children[i]);
    }
    if (children != nullptr)
        XFree(children);
    return found;
}

std::string windowTitle(Display* display, Window window)
{
    char* name = nullptr;
    std::string title;
    if (XFetchName(display, window, &name) && name != nullptr) {
        title = name;
        XFree(name);
    }
    return title;
}

} // namespace

std::optional<WindowId> XClient::waitForWindow(const std::string& title, Deadline deadline)
{
    do {
        for (Window w : viewableTopLevels(display_)) {
            if (windowTitle(display_, w) == title)
                return w;
        }
        std::this_thread::sleep_for(kPollInterval);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

std::optional<WindowId> XClient::waitForOtherWindow(WindowId except, Deadline deadline)
{
    do {
        for (Window w : viewableTopLevels(display_)) {
            if (w != except)
                return w;
        }
        std::this_thread::sleep_for(kPollInterval);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

bool XClient::waitUntilHidden(WindowId window, Deadline deadline)
{
    do {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
            return true;
        std::this_thread::sleep_for(kPollInterval);
    } while (Clock::now() < deadline);
    return false;
}

std::optional<Rect> XClient::geometry(WindowId window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes))
        return std::nullopt;
    return Rect{attributes.x, attributes.y, attributes.width, attributes.height};
}

std::optional<Image> XClient::capture(WindowId window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    XImage* x = XGetImage(display_, window, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (x == nullptr)
        return std::nullopt;
    const int shifts[3] = {maskShift(x->red_mask), maskShift(x->green_mask), maskShift(x->blue_mask)};
    const unsigned long masks[3] = {x->red_mask, x->green_mask, x->blue_mask};
    Image image;
    image.width = x->width;
    image.height = x->height;
    image.rgba.resize(4 * static_cast<std::size_t>(image.width) * image.height);
    for (int row = 0; row < image.height; ++row) {
        std::uint8_t* out = &image.rgba[4 * static_cast<std::size_t>(image.height - 1 - row) * image.width];
        for (int column = 0; column < image.width; ++column, out += 4) {
            const unsigned long pixel = XGetPixel(x, column, row);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((pixel & masks[c]) >> shifts[c]);
            out[3] = 255;
        }
    }
    XDestroyImage(x);
    return image;
}

void XClient::moveTo(int x, int y)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
}

void XClient::click(int x, int y, unsigned int button)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
}

bool XClient::pressKey(KeySymbol key)
{
    const KeyCode code = XKeysymToKeycode(display_, key);
    if (code == 0)
        return false;
    XTestFakeKeyEvent(display_, code, True, CurrentTime);
    XTestFakeKeyEvent(display_, code, False, CurrentTime);
    XSync(display_, False);
    return true;
}

void XClient::requestClose(WindowId window)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display_, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(display_, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

void XClient::resize(WindowId window, int width, int height)
{
    XResizeWindow(display_, window, width, height);
    XSync(display_, False);
}

void XClient::place(WindowId window, int x, int y)
{
    XMoveWindow(display_, window, x, y);
    XSync(display_, False);
}
