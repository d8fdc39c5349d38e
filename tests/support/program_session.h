// program_session.h - one run of the real program on its own X server, with
// the steps a user takes: start it, open the menu, choose an entry, and watch
// the frames until they show a setting.
#pragma once

#include "frame_fit.h"
#include "x_session.h"

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

// The program's window's title.
constexpr char kTitle[] = "Quennic";

// The menu entries from top to bottom, as the user sees them.
enum Entry { kToggleCulling, kReverseCulling, kQuit };

// The middle of an entry, in root coordinates; the entries share the menu's
// height equally.
inline std::pair<int, int> entryCentre(const Rect& menu, Entry entry)
{
    return {menu.x + menu.width / 2, menu.y + (2 * entry + 1) * menu.height / 6};
}

// How a user chooses an entry: a click to open the menu and one on the
// entry, or a press held and dragged to the entry and released there.
enum class Gesture { kClick, kDrag };

// Whether the image shows any of the box's faces.
bool showsBox(const Image& image);

// Runs of rows holding black pixels: the lines of text in a menu's image.
int textLines(const Image& menu);

// The window managers the tests run the program under: openbox, Debian's
// small stacking one, and mutter, GNOME's, which composites every window.
enum class WindowManager { kOpenbox, kMutter };

const char* windowManagerName(WindowManager manager);

inline void PrintTo(WindowManager manager, std::ostream* out)
{
    *out << windowManagerName(manager);
}

// How the tests wait on the program. Every wait ends as soon as what it waits
// for happens. Watching frames for a setting fails on the program's own
// progress: once this many new frames have been fitted without showing it.
constexpr int kFramesToSettle = 300;

// Beyond that, each wait gives up only after a bound far past what a healthy
// run needs (a frame takes milliseconds, a slow emulated one a second or
// two), so that a slow or loaded machine never fails a test on the clock.
// Those that wait on the program are QUENNIC_TEST_TIME_SCALE times longer
// for a program that runs slower than built here, under an emulator.
constexpr int kTimeScale = QUENNIC_TEST_TIME_SCALE;
constexpr std::chrono::milliseconds kWindowLimit{30000 * kTimeScale};
constexpr std::chrono::milliseconds kFrameLimit{120000 * kTimeScale};
constexpr std::chrono::milliseconds kExitLimit{30000 * kTimeScale};
constexpr std::chrono::milliseconds kWindowManagerLimit{60000};
// How long a key may take to reach a Windows program under Wine before it
// is taken for lost.
constexpr std::chrono::milliseconds kWineKeyAgain{2000};

class ProgramSession {
public:
    // Starts the X server and connects to it; the program, run by `command`
    // (its path, or an emulator and its arguments before the path), starts later.
    ProgramSession(std::vector<std::string> command, int screenWidth, int screenHeight);

    // False when the X server could not start; serverFailure() says what to install.
    bool hasServer() const { return server_.ok(); }
    const std::string& serverFailure() const { return server_.failure(); }
    const std::string& display() const { return server_.display(); }

    // Each step returns an empty string on success, else what went wrong.
    std::string connect();
    // Starts a window manager on the server and waits until it manages the
    // screen; after connect(). Sets `missing` when it is not installed.
    std::string startWindowManager(WindowManager manager, bool& missing);
    std::string startWindowManager(bool& missing) { return startWindowManager(WindowManager::kOpenbox, missing); }
    // Starts the program with these arguments and waits for its window and a
    // first drawn frame.
    std::string startWith(const std::vector<std::string>& arguments);
    std::string start(const std::string& geometry) { return startWith({"-geometry", geometry}); }
    // Presses the left button at (x, y) and waits for the menu to appear.
    std::string openMenu(int x, int y, WindowId& menu, Rect& menuRect);
    // The same, with the button left down until x().release().
    std::string pressForMenu(int x, int y, WindowId& menu, Rect& menuRect);
    // Watches the open menu, with the pointer left where it is, until it
    // shows its three entries as three lines of text.
    std::string watchMenuShowItsEntries(WindowId menu);
    // Opens the menu at (x, y) in root coordinates and clicks on an entry;
    // or, dragging, presses there, drags to the entry once the menu shows and
    // releases there.
    std::string choose(Entry entry, std::pair<int, int> at, Gesture gesture = Gesture::kClick);
    // The same, with the menu opened near the window's top left.
    std::string choose(Entry entry) { return choose(entry, inWindow(0.2, 0.2)); }
    // Reads the window's place and size again, once the window manager has
    // moved it.
    std::string readPlace();
    // Resizes the window as a window manager would, and keeps its new size.
    std::string resize(int width, int height);
    // Makes the window the one keys go to, as a user does: with no window
    // manager, puts the pointer in its middle (under Wine, and clicks there
    // with the right button, with a window manager too).
    void pointKeysAtWindow();
    // Presses Up with the keys pointed at the window, and waits for the
    // program to end with status 0.
    std::string quitWithUp();
    // Watches frames until they show `expected` and, between them, rule out
    // both other settings; once a frame shows it, every later one of the same
    // size must too.
    // Fails after kFramesToSettle new frames that do not settle it.
    std::string watchFor(Setting expected);
    // Watches frames until a single one shows `expected` and rules out both
    // other settings, and hands it back; fails after kFramesToSettle new frames.
    std::string watchForTelling(Setting expected, Image& frame);

    // A point in the window, in fractions of its size from the top left.
    std::pair<int, int> inWindow(double fx, double fy) const;

    XClient& x() { return *x_; }
    Process& program() { return *program_; }
    WindowId window() const { return window_; }
    const Rect& rect() const { return rect_; }

private:
    // Waits for the menu to appear, and reads where it is.
    std::string waitForMenu(WindowId& menu, Rect& menuRect);
    // Captures and fits each new frame the window shows, handing it and its
    // fit to `next` until `next` gives an answer, kFramesToSettle frames have
    // been fitted or kFrameLimit has passed; gives that answer, or none, and
    // counts the frames fitted in `fitted`.
    using FrameStep = std::function<std::optional<std::string>(Image& frame, const FrameFit& fit)>;
    std::optional<std::string> fitNewFrames(const FrameStep& next, int& fitted);

    std::vector<std::string> command_;
    XServer server_;
    std::unique_ptr<Process> windowManager_;
    std::unique_ptr<XClient> x_;
    std::unique_ptr<Process> program_;
    WindowId window_ = 0;
    Rect rect_;
};
