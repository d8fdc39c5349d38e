// x_session.h - the real program on a private X server: starting Xvfb and the
// quennic executable, finding their windows, sending real input through XTest
// and reading back what was drawn.
#pragma once

#include "gl_context.h"

#include <sys/types.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// True when the program the tests drive is a Windows build run by Wine
// (QUENNIC_TEST_PROGRAM names wine64), whose windows and output are those of
// a Windows program.
constexpr bool kUnderWine = QUENNIC_TEST_UNDER_WINE;

// Under Wine, the command that runs one of Wine's own Windows programs (reg,
// say) in the program's Wine prefix.
inline std::vector<std::string> wineCommand(const std::vector<std::string>& arguments)
{
    std::vector<std::string> command = {QUENNIC_TEST_WINE};
    command.insert(command.end(), arguments.begin(), arguments.end());
    return command;
}

using Clock = std::chrono::steady_clock;
using Deadline = Clock::time_point;

inline Deadline after(std::chrono::milliseconds limit)
{
    return Clock::now() + limit;
}

// How long a wait sleeps between two looks at what it waits for.
constexpr std::chrono::milliseconds kPollInterval{2};

// A child process whose standard output and error go to one temporary file.
// The destructor kills it if it is still running.
class Process {
public:
    // Runs argv[0] (searched on PATH) with the current environment, where
    // `display` replaces DISPLAY (an empty `display` removes it) and
    // `environment`'s NAME=VALUE entries replace or add to what it has.
    Process(const std::vector<std::string>& argv, const std::string& display,
            const std::vector<std::string>& environment = {});
    ~Process();
    Process(const Process&) = delete;
    Process& operator=(const Process&) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    bool running();
    // The exit status, or 128 + the signal number if a signal ended it; empty
    // if it is still running when the limit passes.
    std::optional<int> waitForExit(std::chrono::milliseconds limit);
    std::string output() const;
    // The CPU time it has used so far, all its threads, in seconds.
    double cpuSeconds() const;

private:
    pid_t pid_ = -1;
    std::optional<int> status_;
    std::string outputPath_;
};

// A virtual X server on a display number it picks itself (-displayfd), for
// the life of the object. When it cannot start, ok() is false and failure()
// says why and what to install.
class XServer {
public:
    // How the server behaves when its last client leaves. kKeeps is for
    // tests whose own short connections come and go; kResets is what X
    // servers do by default (a kiosk's, a handheld's, a bare Xvfb): the
    // server starts afresh, and a client that connects during that is
    // refused. A server that resets also shows its screen in a file, which
    // screenFromOutside() reads without connecting, and logs its clients.
    enum class WhenEmpty { kKeeps, kResets };

    // `options` go to Xvfb as well (-extension GLX leaves GLX out, say).
    XServer(int width, int height, WhenEmpty whenEmpty = WhenEmpty::kKeeps,
            const std::vector<std::string>& options = {});
    ~XServer();
    XServer(const XServer&) = delete;
    XServer& operator=(const XServer&) = delete;

    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }
    const std::string& display() const { return display_; }
    // The whole screen, row 0 at the bottom, read from the server's file of
    // it; empty where the server keeps no such file.
    std::optional<Image> screenFromOutside() const;
    // How many times so far the last client connected has left, from the
    // server's log of its clients (each time, a server that resets does).
    int timesEmptied() const;

private:
    // Under Wine, ends the Windows programs run so far and their desktop.
    static void endWineSession();

    std::unique_ptr<Process> process_;
    std::string display_;
    std::string failure_;
    std::string screenDirectory_;
};

using WindowId = unsigned long;
using KeySymbol = unsigned long;

struct Rect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct _XDisplay;

// A client connection with the XTest extension. Positions are in root window
// coordinates, with or without a window manager.
class XClient {
public:
    explicit XClient(const std::string& display);
    ~XClient();
    XClient(const XClient&) = delete;
    XClient& operator=(const XClient&) = delete;

    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

    // The first viewable window with this title, at the top or in a window
    // manager's frame, polled until the deadline.
    std::optional<WindowId> waitForWindow(const std::string& title, Deadline deadline);
    // A viewable top-level window that the window manager does not manage
    // (a pop-up menu), polled until the deadline.
    std::optional<WindowId> waitForPopup(Deadline deadline);
    // True once the window is unmapped or destroyed.
    bool waitUntilHidden(WindowId window, Deadline deadline);
    // True once a window manager has put the window into a frame of its own
    // and said how wide the frame is.
    bool waitUntilFramed(WindowId window, Deadline deadline);
    std::optional<Rect> geometry(WindowId window);
    // The window's contents with row 0 at the bottom; empty if it cannot be
    // read (unmapped, destroyed or partly off the screen).
    std::optional<Image> capture(WindowId window);

    // Where X has the pointer: its place on the root window, and the
    // top-level window it is over, None over none (as under Xwayland once it
    // has left for a surface that is not X's).
    struct PointerPlace {
        int x = 0, y = 0;
        WindowId over = 0;
    };
    PointerPlace pointer();

    void moveTo(int x, int y);
    // Presses and releases a mouse button (1 is the left one) at (x, y).
    void click(int x, int y, unsigned int button = 1);
    // Sends a press or release of `button` straight to the window, at (x, y)
    // in its own coordinates, past any grab: as one that reached the window
    // before a grab landed.
    void sendButton(WindowId window, int x, int y, unsigned int button, bool pressed);
    // The two halves of a click, for a press held or dragged.
    void press(int x, int y, unsigned int button = 1);
    void release(int x, int y, unsigned int button = 1);
    // Presses and releases the key; false if the keyboard has no such key.
    bool pressKey(KeySymbol key);
    // What a window manager sends when the user closes the window.
    void requestClose(WindowId window);
    // What a window manager does when the user drags the window's border.
    void resize(WindowId window, int width, int height);
    // What a window manager does when it places a new window.
    void place(WindowId window, int x, int y);
    // What a window manager does when the user iconifies the window, and
    // when they bring it back.
    void unmap(WindowId window);
    void map(WindowId window);
    // What a pager or a task bar asks a window manager for: iconify the
    // window, bring it back (activate it), maximise it, and show workspace
    // `desktop` (counted from 0).
    void iconify(WindowId window);
    void activate(WindowId window);
    void maximise(WindowId window);
    void showDesktop(int desktop);
    // Sets the root window's resources, as xrdb does (Xft.dpi: 192...).
    void setResources(const std::string& resources);

    // Gives the keyboard to the window, as a window manager does when the
    // user clicks or switches to another window.
    void focus(WindowId window);
    // Sends the window manager's _NET_WM_PING to the window; true once the
    // window has sent it back to the root window before the deadline.
    bool ping(WindowId window, Deadline deadline);

    // A plain window of this client's own, mapped, in one flat colour; it is
    // destroyed with the client.
    WindowId createWindow(const Rect& rect);
    // True once the root window has this property, polled until the deadline.
    bool waitForRootProperty(const std::string& property, Deadline deadline);

    // The window's WM_CLASS: its resource name and class.
    std::optional<std::pair<std::string, std::string>> windowClass(WindowId window);
    // The window's largest size in its WM_NORMAL_HINTS, if they give one.
    std::optional<std::pair<int, int>> maximumSize(WindowId window);
    // A 32-bit CARDINAL property of the window, such as _NET_WM_ICON.
    std::vector<unsigned long> cardinals(WindowId window, const std::string& property);

private:
    _XDisplay* display_ = nullptr;
    std::string failure_;
};
