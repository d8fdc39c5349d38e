// x_session.cpp - child processes, a private Xvfb and an XTest client.
#include "x_session.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <initializer_list>
#include <iterator>
#include <sstream>
#include <thread>

// Runs child programs with their output going to a temporary file, starts a private Xvfb as one
// such child, and drives windows on it over an Xlib connection. The server comes first: the
// display name it reports is what clients and later children connect to. Input goes through XTest,
// and requests end with a sync, so the server has handled them on return; what other programs do
// in response is found by polling up to a deadline. Pictures, whether captured from a window or
// read from the server's screen file, come out as RGBA with the bottom row first.
extern char** environ;

namespace {

// Bounds the wait for Xvfb's display number, and also the wait for a Wine session to end.
constexpr std::chrono::milliseconds kServerStartLimit{10000};
// Used twice when a child is destroyed, after SIGTERM and again after SIGKILL, so a stubborn one
// can take about four seconds.
constexpr std::chrono::milliseconds kStopLimit{2000};

// Gives one number for both kinds of ending, as a shell does: exit status 3 gives 3, death by
// SIGKILL (9) gives 137.
int decodeStatus(int status)
{
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

// Errors from requests on windows that have just gone away are expected
// while polling; the calls that fail report it through their results.
int ignoreXError(Display*, XErrorEvent*)
{
    // Xlib ignores the value; returning at all is what matters, since its default handler would
    // end the test process.
    return 0;
}

// How far to shift a masked colour down to bit 0: 0xff0000 gives 16, 0x00ff00 gives 8. The test
// for zero keeps an empty mask from looping for ever; it gives 0.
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

// Needs at least one element in `argv`; the first is looked up in PATH. Failure does not throw:
// pid_ is left unset, and callers ask started().
Process::Process(const std::vector<std::string>& argv, const std::string& display,
                 const std::vector<std::string>& environment)
{
    char path[] = "/tmp/quennic-output-XXXXXX";
    // Creates the file and fills in its name, so the child can open it below without O_CREAT.
    const int outputFd = mkstemp(path);
    if (outputFd < 0)
        return;
    outputPath_ = path;
    // Only the name is kept: the child opens the file by it, and output() reads it the same way.
    close(outputFd);

    // DISPLAY, and whatever `environment` sets, replace what this process has.
    const auto replaced = [&](const char* entry) {
        // The name is compared with its equals sign, so that setting PATH= does not also drop an
        // entry such as PATHEXT=.
        const std::string name(entry, std::strcspn(entry, "=") + 1);
        if (name == "DISPLAY=")
            return true;
        return std::any_of(environment.begin(), environment.end(),
                           [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
    };
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (!replaced(*e))
            env.emplace_back(*e);
    }
    // With an empty display the child gets no DISPLAY at all, unless `environment` sets one; the
    // one inherited here has already been dropped.
    if (!display.empty())
        env.push_back("DISPLAY=" + display);
    env.insert(env.end(), environment.begin(), environment.end());

    // These arrays point into the strings of `argv` and `env`, so `env` must be complete before
    // the first pointer is taken: a later insertion could move its strings.
    std::vector<char*> args, envp;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env)
        envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order added. Reading from /dev/null gives end of file at
    // once, so a child never waits for a terminal.
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath_.c_str(), O_WRONLY | O_TRUNC, 0);
    // Duplicated after standard output is opened, so both share one file offset and neither
    // overwrites the other's text.
    posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    pid_t pid = -1;
    if (posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data()) == 0)
        pid_ = pid;
    posix_spawn_file_actions_destroy(&actions);
}

// Asks the child to end before forcing it, and waits after SIGKILL too, so that it is reaped and
// leaves no zombie. The output file goes last, once the child has had its time to stop.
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

// More than a query: the call that finds the child ended also reaps it and stores its status. A
// child can be reaped only once, and its pid may then be reused, so a stored status is checked
// before the pid is used again.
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

// Gives nothing when the limit passes, and leaves the child running. A child that never started
// also gives nothing, but at once, because running() is false for it.
std::optional<int> Process::waitForExit(std::chrono::milliseconds limit)
{
    const Deadline deadline = after(limit);
    while (running() && Clock::now() < deadline)
        std::this_thread::sleep_for(kPollInterval);
    return status_;
}

// May be called while the child still runs; it then gives what has been written so far, which
// timesEmptied() relies on.
std::string Process::output() const
{
    std::ifstream in(outputPath_);
    std::ostringstream text;
    text << in.rdbuf();
    // Only the CR of a CR LF pair is dropped, so "a\r\nb" becomes "a\nb" and a lone CR stays.
    std::string written = text.str();
    // A Windows program's text output ends its lines with CR LF.
    if (kUnderWine)
        for (std::size_t at = written.find("\r\n"); at != std::string::npos; at = written.find("\r\n", at))
            written.erase(at, 1);
    return written;
}

// User and system time together. The /proc entry lasts only until the child is reaped, so call
// this before running() or waitForExit() has seen it end.
double Process::cpuSeconds() const
{
    std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command name, which is in parentheses; utime and
    // stime are the 14th and 15th of the line.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    unsigned long long ticks = 0;
    // The cut above removed fields 1 and 2, the pid and the name, so counting starts at 3. It is
    // made at the last parenthesis because the name may itself hold spaces and parentheses.
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i == 14 || i == 15)
            ticks += std::stoull(field);
    // At 100 ticks a second, 250 ticks give 2.5.
    return static_cast<double>(ticks) / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Ends with either display_ set or the reason in failure_; it does not return before Xvfb accepts
// connections or has failed.
XServer::XServer(int width, int height, WhenEmpty whenEmpty, const std::vector<std::string>& options)
{
    // Ends any session left from an earlier server, so that the next Windows program starts its
    // desktop on this one.
    endWineSession();
    // Xvfb writes the display number it chose to this pipe once it accepts
    // connections.
    int fds[2];
    // Both ends start as close-on-exec, so children do not inherit them by accident.
    if (pipe2(fds, O_CLOEXEC) != 0) {
        failure_ = "pipe failed";
        return;
    }
    // The write end alone is made inheritable. It keeps its number in the child, which is why that
    // number can be passed as an argument.
    fcntl(fds[1], F_SETFD, 0);
    const std::string screen = std::to_string(width) + "x" + std::to_string(height) + "x24";
    std::vector<std::string> argv = {"Xvfb", "-displayfd", std::to_string(fds[1]), "-screen", "0", screen,
                                     "-nolisten", "tcp"};
    // Without -noreset, Xvfb resets itself when its last client leaves. That case is watched from
    // outside: the screen is kept in a file and connections are logged, so looking does not add a
    // client.
    if (whenEmpty == WhenEmpty::kKeeps) {
        argv.push_back("-noreset");
    } else {
        char directory[] = "/tmp/quennic-screen-XXXXXX";
        // If no directory can be made, the server still starts, but without the screen file and
        // the audit log.
        if (mkdtemp(directory) != nullptr) {
            screenDirectory_ = directory;
            argv.insert(argv.end(), {"-fbdir", screenDirectory_, "-audit", "4"});
        }
    }
    argv.insert(argv.end(), options.begin(), options.end());
    process_ = std::make_unique<Process>(argv, "");
    // Our copy of the write end must be closed, or the read end would never report end of file if
    // Xvfb died, and the loop below would run to its deadline.
    close(fds[1]);
    if (!process_->started()) {
        close(fds[0]);
        failure_ = "Xvfb not found; install the xvfb package";
        return;
    }

    std::string number;
    const Deadline deadline = after(kServerStartLimit);
    while (Clock::now() < deadline) {
        // Waits in slices of 50 ms so that the deadline is looked at even when nothing arrives.
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 50) <= 0)
            continue;
        char c = 0;
        // The number comes as digits and a newline: '9', '9', '\n' makes ":99". End of file before
        // any digit means that Xvfb gave up, and leaves `number` empty.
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

// The order matters: Wine's session ends while its display is still there, and Xvfb stops before
// its file is removed, since rmdir needs an empty directory.
XServer::~XServer()
{
    endWineSession();
    process_.reset();
    if (!screenDirectory_.empty()) {
        std::remove((screenDirectory_ + "/Xvfb_screen0").c_str());
        rmdir(screenDirectory_.c_str());
    }
}

int XServer::timesEmptied() const
{
    // Xvfb's audit lines: "AUDIT: <date>: <pid>: client 2 connected from ..."
    // and "...: client 2 disconnected".
    std::istringstream log(process_ ? process_->output() : "");
    // The clients connected at this point of the log, and how often that fell to zero. Two
    // connecting and both leaving count once; a third coming and going makes it two.
    int connected = 0, emptied = 0;
    for (std::string line; std::getline(log, line);) {
        if (line.rfind("AUDIT: ", 0) != 0)
            continue;
        if (line.find(" connected from ") != std::string::npos) {
            ++connected;
        } else if (line.size() >= 13 && line.compare(line.size() - 13, 13, " disconnected") == 0 && connected > 0) {
            emptied += --connected == 0;
        }
    }
    return emptied;
}

// Reads the screen without connecting, so it neither keeps the server occupied nor adds to the
// audit log. Gives nothing when there is no screen file or its layout is not the one handled here.
std::optional<Image> XServer::screenFromOutside() const
{
    // Xvfb keeps the screen as an XWD dump: a header of big-endian 32-bit
    // fields, a colour map and then the pixels, one row after another.
    std::ifstream in(screenDirectory_ + "/Xvfb_screen0", std::ios::binary);
    const std::string file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Positions counted in 32-bit fields, not bytes: kBitsPerPixel, 11, is at byte 44, and the 25
    // fields take 100 bytes.
    enum { kHeaderSize = 0, kWidth = 4, kHeight = 5, kByteOrder = 7, kBitsPerPixel = 11, kBytesPerLine = 12,
           kRedMask = 14, kGreenMask = 15, kBlueMask = 16, kColours = 19, kFields = 25 };
    constexpr std::size_t kColourEntry = 12;
    if (screenDirectory_.empty() || file.size() < 4 * kFields)
        return std::nullopt;
    const auto field = [&](int i) {
        std::uint32_t value = 0;
        // The most significant byte comes first: 00 00 05 00 gives 1280. The cast stops a byte
        // above 127 from being sign-extended.
        for (int b = 0; b < 4; ++b)
            value = value << 8 | static_cast<std::uint8_t>(file[4 * i + b]);
        return value;
    };
    // The header's stated size may exceed its fixed fields, so the field is used: a size of 160
    // with 256 colours puts the pixels at 160 + 256 * 12 = 3232.
    const std::size_t start = field(kHeaderSize) + field(kColours) * kColourEntry;
    const std::size_t line = field(kBytesPerLine);
    Image image;
    image.width = static_cast<int>(field(kWidth));
    image.height = static_cast<int>(field(kHeight));
    // The loops below read four bytes a pixel without further checks, so the pixel size, the
    // file's length and the row's length are settled here. A row may be longer than its pixels
    // need.
    if (field(kBitsPerPixel) != 32 || start + line * image.height > file.size() || line < 4u * image.width)
        return std::nullopt;
    // The pixels have a byte order of their own, apart from the header's, which is big-endian.
    const bool mostFirst = field(kByteOrder) == MSBFirst;
    const std::uint32_t masks[3] = {field(kRedMask), field(kGreenMask), field(kBlueMask)};
    image.rgba.resize(4 * static_cast<std::size_t>(image.width) * image.height);
    for (int row = 0; row < image.height; ++row) {
        // Turns the picture over: in one three rows high, the file's row 0 is written as row 2.
        std::uint8_t* out = &image.rgba[4 * static_cast<std::size_t>(image.height - 1 - row) * image.width];
        for (int column = 0; column < image.width; ++column, out += 4) {
            const char* bytes = &file[start + row * line + 4 * static_cast<std::size_t>(column)];
            std::uint32_t pixel = 0;
            for (int b = 0; b < 4; ++b)
                pixel |= static_cast<std::uint32_t>(static_cast<std::uint8_t>(bytes[b])) << (mostFirst ? 24 - 8 * b : 8 * b);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((pixel & masks[c]) >> maskShift(masks[c]));
            // The pixel's fourth byte carries no colour, so every pixel is made opaque.
            out[3] = 255;
        }
    }
    return image;
}

void XServer::endWineSession()
{
    // Wine's desktop process starts with the first Windows program and
    // belongs to that program's X server, or to none; later programs share
    // it while the session lasts. Each server has a session of its own.
    if (!kUnderWine)
        return;
    // If the command outlasts the wait, this object's destructor stops it on return.
    Process wineserver({QUENNIC_TEST_WINE_END}, "");
    wineserver.waitForExit(kServerStartLimit);
}

// The error handler belongs to the whole process, not to this connection. A display without XTest
// sets failure_ but stays open until the destructor closes it.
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

// Direct children only, from the bottom of the stack to the top; empty if the window is gone. It
// is a snapshot, so a listed window may vanish before it is used.
std::vector<Window> children(Display* display, Window window)
{
    Window root = 0, parent = 0;
    Window* list = nullptr;
    unsigned int count = 0;
    std::vector<Window> found;
    if (!XQueryTree(display, window, &root, &parent, &list, &count))
        return found;
    found.assign(list, list + count);
    if (list != nullptr)
        XFree(list);
    return found;
}

bool viewable(Display* display, Window window)
{
    // IsViewable needs every ancestor mapped as well, so a mapped window inside a hidden frame
    // does not count.
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable;
}

// A pop-up: shown, drawn, managed by no window manager, and larger than
// the 1 x 1 windows a window manager keeps for itself.
bool isPopup(Display* display, Window window)
{
    XWindowAttributes attributes;
    return XGetWindowAttributes(display, window, &attributes) && attributes.map_state == IsViewable &&
           attributes.override_redirect && attributes.c_class == InputOutput && attributes.width > 1 &&
           attributes.height > 1;
}

// A window without a title and one that has gone both give an empty string.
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

// A frame made by mutter-x11-frames, mutter's client that draws its frames.
bool isMutterFrame(Display* display, Window window)
{
    XClassHint hint = {};
    if (!XGetClassHint(display, window, &hint))
        return false;
    const bool frame = hint.res_name != nullptr && std::strcmp(hint.res_name, "mutter-x11-frames") == 0;
    XFree(hint.res_name);
    XFree(hint.res_class);
    return frame;
}

// A CARDINAL property of format 32, as the longs Xlib hands back.
std::vector<unsigned long> cardinalsOf(Display* display, Window window, Atom property)
{
    const Atom type = XA_CARDINAL;
    std::vector<unsigned long> values;
    // Offsets and counts are in 32-bit items, so they can be added directly. A property of 70000
    // values takes two calls: 65536, then 4464 from offset 65536.
    for (long offset = 0;;) {
        Atom actualType = None;
        int format = 0;
        unsigned long count = 0, left = 0;
        unsigned char* data = nullptr;
        constexpr long kChunk = 1 << 16;
        if (XGetWindowProperty(display, window, property, offset, kChunk, False, type, &actualType, &format, &count,
                               &left, &data) != Success)
            return values;
        if (actualType == type && format == 32) {
            const auto* longs = reinterpret_cast<const unsigned long*>(data);
            values.insert(values.end(), longs, longs + count);
        }
        if (data != nullptr)
            XFree(data);
        // Ends on the last chunk, and also when the property is absent or of another type, which
        // gives an empty list.
        if (actualType != type || format != 32 || left == 0)
            return values;
        offset += static_cast<long>(count);
    }
}

} // namespace

// Looks at least once, even if the deadline has already passed.
std::optional<WindowId> XClient::waitForWindow(const std::string& title, Deadline deadline)
{
    do {
        // A window manager puts each window it manages into a frame of its
        // own. mutter from 48 on has its frames made by a client of its own,
        // which titles each as the window it holds, and shows it before the
        // window is in it: its frames are passed over.
        for (Window top : children(display_, DefaultRootWindow(display_))) {
            // Nothing inside a hidden top-level window can be viewable, so its children need no
            // look.
            if (!viewable(display_, top))
                continue;
            std::vector<Window> candidates = {top};
            // Without a window manager the program's window is itself a child of the root; with
            // one it is a level down, in a frame. Both places are searched.
            const std::vector<Window> inFrame = children(display_, top);
            candidates.insert(candidates.end(), inFrame.begin(), inFrame.end());
            for (Window w : candidates)
                if (windowTitle(display_, w) == title && viewable(display_, w) && !isMutterFrame(display_, w))
                    return w;
        }
        std::this_thread::sleep_for(kPollInterval);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

std::optional<WindowId> XClient::waitForPopup(Deadline deadline)
{
    // Wine maps a Windows pop-up window as one the window manager manages,
    // not as an override-redirect one; freeglut titles its menu's.
    if (kUnderWine)
        return waitForWindow("freeglut menu", deadline);
    do {
        // A window manager puts no frame around override-redirect windows, so the root's own
        // children are enough.
        for (Window w : children(display_, DefaultRootWindow(display_)))
            if (isPopup(display_, w))
                return w;
        std::this_thread::sleep_for(kPollInterval);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

// A destroyed window counts as hidden too: the query for its attributes fails.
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

bool XClient::waitUntilFramed(WindowId window, Deadline deadline)
{
    // The manager says how wide its frame is (_NET_FRAME_EXTENTS) once it
    // knows, which for mutter 48 is when its frames client has drawn it.
    const Atom extents = XInternAtom(display_, "_NET_FRAME_EXTENTS", False);
    // Gives up at once if the window is gone, since it can no longer be framed.
    do {
        Window root = 0, parent = 0;
        Window* list = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(display_, window, &root, &parent, &list, &count))
            return false;
        if (list != nullptr)
            XFree(list);
        // Both signs are needed: being moved out of the root shows that a frame exists, and the
        // extents show that the manager knows its size.
        if (parent != root && !cardinalsOf(display_, window, extents).empty())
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
    // In a window manager's frame the window's own position is in the frame.
    int x = 0, y = 0;
    // Translating the point one border width up and left of the origin gives the border's outer
    // corner in root coordinates. The width and height leave the border out.
    Window child = 0;
    if (!XTranslateCoordinates(display_, window, DefaultRootWindow(display_), -attributes.border_width,
                               -attributes.border_width, &x, &y, &child))
        return std::nullopt;
    return Rect{x, y, attributes.width, attributes.height};
}

std::optional<Image> XClient::capture(WindowId window)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display_, window, &attributes) || attributes.map_state != IsViewable)
        return std::nullopt;
    // The window can vanish after the check above, or reach beyond the screen; the error then goes
    // to the handler that ignores it, and a null image comes back.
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
        // Bottom row first, as in screenFromOutside(), so both kinds of picture can be treated
        // alike.
        std::uint8_t* out = &image.rgba[4 * static_cast<std::size_t>(image.height - 1 - row) * image.width];
        for (int column = 0; column < image.width; ++column, out += 4) {
            // XGetPixel deals with the image's byte order and pixel size, so only the masks matter
            // here.
            const unsigned long pixel = XGetPixel(x, column, row);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>((pixel & masks[c]) >> shifts[c]);
            out[3] = 255;
        }
    }
    XDestroyImage(x);
    return image;
}

XClient::PointerPlace XClient::pointer()
{
    PointerPlace place;
    Window root = None, child = None;
    int windowX = 0, windowY = 0;
    unsigned int buttons = 0;
    XQueryPointer(display_, DefaultRootWindow(display_), &root, &child, &place.x, &place.y, &windowX, &windowY,
                  &buttons);
    // This is the root's direct child under the pointer: the frame when a window manager runs, not
    // the window inside it, and None over the bare root.
    place.over = child;
    return place;
}

// Screen -1 means the one the pointer is on. The server treats the event as coming from a real
// mouse.
void XClient::moveTo(int x, int y)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XSync(display_, False);
}

// The motion comes first, so that the press and the release both happen at (x, y).
void XClient::click(int x, int y, unsigned int button)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
}

// The button stays down for the whole server until release(), so the two must be paired.
void XClient::press(int x, int y, unsigned int button)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, button, True, CurrentTime);
    XSync(display_, False);
}

void XClient::release(int x, int y, unsigned int button)
{
    XTestFakeMotionEvent(display_, -1, x, y, CurrentTime);
    XTestFakeButtonEvent(display_, button, False, CurrentTime);
    XSync(display_, False);
}

// The key goes to whatever has the focus, which must be arranged first. No modifier is pressed, so
// a symbol that needs Shift arrives as its unshifted key. False means the keyboard has no such key
// and nothing was sent.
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

// Hands the event straight to the window: the pointer does not move and no button is really held,
// unlike press() and release().
void XClient::sendButton(WindowId window, int x, int y, unsigned int button, bool pressed)
{
    Window child = None;
    XEvent event = {};
    event.xbutton.type = pressed ? ButtonPress : ButtonRelease;
    event.xbutton.window = window;
    event.xbutton.root = DefaultRootWindow(display_);
    event.xbutton.same_screen = True;
    event.xbutton.button = button;
    event.xbutton.x = x;
    event.xbutton.y = y;
    XTranslateCoordinates(display_, window, event.xbutton.root, x, y, &event.xbutton.x_root, &event.xbutton.y_root,
                          &child);
    // With an empty event mask the event goes to the client that created the window.
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
}

// The window must be viewable; otherwise the server refuses, and the error is ignored without a
// sign to the caller.
void XClient::focus(WindowId window)
{
    XSetInputFocus(display_, window, RevertToPointerRoot, CurrentTime);
    XSync(display_, False);
}

// The program answers by sending the same message on to the root window, which shows that its
// event loop is running.
bool XClient::ping(WindowId window, Deadline deadline)
{
    const Window root = DefaultRootWindow(display_);
    const Atom protocols = XInternAtom(display_, "WM_PROTOCOLS", False);
    const Atom ping = XInternAtom(display_, "_NET_WM_PING", False);
    // Told of what clients send to the root, as a window manager is.
    XSelectInput(display_, root, SubstructureNotifyMask);
    // The timestamp that tells this ping's answer from any other.
    constexpr long kStamp = 4242;
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = protocols;
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(ping);
    event.xclient.data.l[1] = kStamp;
    event.xclient.data.l[2] = static_cast<long>(window);
    XSendEvent(display_, window, False, NoEventMask, &event);
    XSync(display_, False);
    bool answered = false;
    while (!answered && Clock::now() < deadline) {
        XEvent reply = {};
        // Does not block, so the deadline still holds; events of other kinds stay in the queue.
        if (!XCheckTypedWindowEvent(display_, root, ClientMessage, &reply)) {
            std::this_thread::sleep_for(kPollInterval);
            continue;
        }
        const XClientMessageEvent& message = reply.xclient;
        // An answer must repeat the protocol, the stamp and the window, so another window's reply
        // does not count.
        answered = message.message_type == protocols && static_cast<Atom>(message.data.l[0]) == ping &&
                   message.data.l[1] == kStamp && static_cast<Window>(message.data.l[2]) == window;
    }
    // Ends the selection, or events about the root's children would go on filling this
    // connection's queue.
    XSelectInput(display_, root, NoEventMask);
    return answered;
}

// Only a request: the program decides what to do, and may not have acted when this returns.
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
    // A window manager may intercept the request and grant another size, or grant it later, so the
    // sync does not prove the new size.
    XResizeWindow(display_, window, width, height);
    XSync(display_, False);
}

void XClient::place(WindowId window, int x, int y)
{
    XMoveWindow(display_, window, x, y);
    XSync(display_, False);
}

void XClient::unmap(WindowId window)
{
    XUnmapWindow(display_, window);
    XSync(display_, False);
}

void XClient::map(WindowId window)
{
    XMapWindow(display_, window);
    XSync(display_, False);
}

namespace {

// A request to the window manager, sent to the root window as EWMH says.
void askWindowManager(Display* display, Window window, const char* message, std::initializer_list<long> data)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, message, False);
    event.xclient.format = 32;
    // The message has room for five longs, so `data` must not hold more; those not given stay
    // zero.
    std::copy(data.begin(), data.end(), event.xclient.data.l);
    // These masks are what bring the message to the window manager, which listens for both on the
    // root.
    XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XSync(display, False);
}

// Who asks, in EWMH's requests: a pager, which window managers obey at once.
constexpr long kFromPager = 2;

} // namespace

// This too is a message to the window manager; without one nothing happens.
void XClient::iconify(WindowId window)
{
    XIconifyWindow(display_, window, DefaultScreen(display_));
    XSync(display_, False);
}

void XClient::activate(WindowId window)
{
    askWindowManager(display_, window, "_NET_ACTIVE_WINDOW", {kFromPager, CurrentTime, 0});
}

void XClient::maximise(WindowId window)
{
    constexpr long kAdd = 1;
    // One message names both directions, so the window grows in height and width as a single
    // change.
    askWindowManager(display_, window, "_NET_WM_STATE",
                     {kAdd, static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_VERT", False)),
                      static_cast<long>(XInternAtom(display_, "_NET_WM_STATE_MAXIMIZED_HORZ", False)), kFromPager});
}

// Desktops count from 0.
void XClient::showDesktop(int desktop)
{
    askWindowManager(display_, DefaultRootWindow(display_), "_NET_CURRENT_DESKTOP", {desktop, CurrentTime});
}

// Replaces all earlier resources. Xlib reads them when a client connects, so they must be set
// before the program starts.
void XClient::setResources(const std::string& resources)
{
    XChangeProperty(display_, DefaultRootWindow(display_), XA_RESOURCE_MANAGER, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(resources.data()), static_cast<int>(resources.size()));
    XSync(display_, False);
}

// The window belongs to this connection and goes away when it closes.
WindowId XClient::createWindow(const Rect& rect)
{
    const int screen = DefaultScreen(display_);
    const Window window = XCreateSimpleWindow(display_, DefaultRootWindow(display_), rect.x, rect.y, rect.width,
                                              rect.height, 0, 0, WhitePixel(display_, screen));
    XStoreName(display_, window, "other client");
    // Placed where it asks to be, as a user would have placed it.
    XSizeHints hints = {};
    hints.flags = USPosition | USSize;
    hints.x = rect.x;
    hints.y = rect.y;
    hints.width = rect.width;
    hints.height = rect.height;
    // Set before mapping, because a window manager reads the hints when it first places the
    // window.
    XSetWMNormalHints(display_, window, &hints);
    XMapWindow(display_, window);
    XSync(display_, False);
    return window;
}

bool XClient::waitForRootProperty(const std::string& property, Deadline deadline)
{
    const Atom atom = XInternAtom(display_, property.c_str(), False);
    do {
        int count = 0;
        // With no properties this is null and the count is 0, so the search covers an empty range
        // and finds nothing.
        Atom* properties = XListProperties(display_, DefaultRootWindow(display_), &count);
        const bool found = std::find(properties, properties + count, atom) != properties + count;
        if (properties != nullptr)
            XFree(properties);
        if (found)
            return true;
        std::this_thread::sleep_for(kPollInterval);
    } while (Clock::now() < deadline);
    return false;
}

// Gives nothing when the class is not set at all; a missing half comes back as an empty string.
std::optional<std::pair<std::string, std::string>> XClient::windowClass(WindowId window)
{
    XClassHint hint = {};
    if (!XGetClassHint(display_, window, &hint))
        return std::nullopt;
    std::pair<std::string, std::string> names(hint.res_name != nullptr ? hint.res_name : "",
                                              hint.res_class != nullptr ? hint.res_class : "");
    XFree(hint.res_name);
    XFree(hint.res_class);
    return names;
}

std::optional<std::pair<int, int>> XClient::maximumSize(WindowId window)
{
    XSizeHints hints = {};
    long supplied = 0;
    // Without the PMaxSize flag the maximum fields carry no meaning, so they are not handed on.
    if (!XGetWMNormalHints(display_, window, &hints, &supplied) || !(hints.flags & PMaxSize))
        return std::nullopt;
    return std::make_pair(hints.max_width, hints.max_height);
}

// An absent property, one of another type and an empty one all give an empty list.
std::vector<unsigned long> XClient::cardinals(WindowId window, const std::string& property)
{
    return cardinalsOf(display_, window, XInternAtom(display_, property.c_str(), False));
}
