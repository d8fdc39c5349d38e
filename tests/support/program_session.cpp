// program_session.cpp - starting, steering and watching the real program.
#include "program_session.h"

#include <X11/keysym.h>

namespace {

// Frames that must agree before a setting counts as shown.
constexpr int kAgreeingFrames = 3;

} // namespace

int textLines(const Image& menu)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < menu.height; ++y) {
        bool black = false;
        for (int x = 0; x < menu.width && !black; ++x)
            black = menu.at(x, y) == Colour::kBlack;
        lines += black && !inLine;
        inLine = black;
    }
    return lines;
}

bool showsBox(const Image& image)
{
    return image.contains(Colour::kRed) || image.contains(Colour::kGreen) || image.contains(Colour::kBlue);
}

ProgramSession::ProgramSession(std::vector<std::string> command, int screenWidth, int screenHeight)
    : command_(std::move(command)), server_(screenWidth, screenHeight)
{
}

std::string ProgramSession::connect()
{
    x_ = std::make_unique<XClient>(server_.display());
    return x_->failure();
}

const char* windowManagerName(WindowManager manager)
{
    return manager == WindowManager::kMutter ? "mutter" : "openbox";
}

std::string ProgramSession::startWindowManager(WindowManager manager, bool& missing)
{
    // mutter runs here with no session bus: what it would offer there (screen
    // casts, remote desktops) the tests do not use, and it asks for nothing
    // it needs. A bus that does not exist keeps GLib from starting one.
    const std::vector<std::string> command = manager == WindowManager::kMutter
                                                 ? std::vector<std::string>{"mutter", "--x11", "--sm-disable"}
                                                 : std::vector<std::string>{"openbox", "--sm-disable"};
    windowManager_ = std::make_unique<Process>(command, server_.display(),
                                               std::vector<std::string>{"DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent"});
    missing = !windowManager_->started();
    const std::string name = windowManagerName(manager);
    if (missing)
        return name + " not found; install the " + name + " package";
    // openbox names its theme on the root window once it has loaded it, just
    // before it manages windows; mutter names the workspace it shows once
    // it manages the screen. Starting is slow the first time either runs on
    // a new system, while fontconfig builds its caches.
    const char* ready = manager == WindowManager::kMutter ? "_NET_CURRENT_DESKTOP" : "_OB_THEME";
    if (!x_->waitForRootProperty(ready, after(kWindowManagerLimit)))
        return name + " did not start: " + windowManager_->output();
    return "";
}

std::string ProgramSession::startWith(const std::vector<std::string>& arguments)
{
    std::vector<std::string> argv = command_;
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    program_ = std::make_unique<Process>(argv, server_.display());
    if (!program_->started())
        return "cannot run " + command_.front();
    const std::optional<WindowId> window = x_->waitForWindow(kTitle, after(kWindowLimit));
    if (!window)
        return std::string("no window titled \"") + kTitle + "\"; the program said: " + program_->output();
    window_ = *window;
    // A window manager may show the window before it has put it into its
    // frame, and so where it will be (mutter 48, whose frames another client
    // makes): its place is read once it is framed.
    if (windowManager_ && !x_->waitUntilFramed(window_, after(kWindowLimit)))
        return "the window manager never framed the window";
    std::optional<Rect> rect = x_->geometry(window_);
    // With no window manager, a window that names no place is left partly
    // off the screen; place it as a window manager would.
    if (rect && (rect->x < 0 || rect->y < 0)) {
        x_->place(window_, 0, 0);
        rect = x_->geometry(window_);
    }
    if (!rect)
        return "the window went away";
    rect_ = *rect;

    // The window's size once it draws: the program may have asked for
    // another, as it does for a window larger than the screen.
    const Deadline deadline = after(kFrameLimit);
    while (Clock::now() < deadline) {
        const std::optional<Image> image = x_->capture(window_);
        if (image && showsBox(*image)) {
            rect = x_->geometry(window_);
            if (!rect)
                return "the window went away";
            rect_ = *rect;
            return "";
        }
    }
    return "the window never showed the box";
}

std::pair<int, int> ProgramSession::inWindow(double fx, double fy) const
{
    return {rect_.x + static_cast<int>(fx * rect_.width), rect_.y + static_cast<int>(fy * rect_.height)};
}

std::string ProgramSession::openMenu(int x, int y, WindowId& menu, Rect& menuRect)
{
    x_->click(x, y);
    return waitForMenu(menu, menuRect);
}

std::string ProgramSession::pressForMenu(int x, int y, WindowId& menu, Rect& menuRect)
{
    x_->press(x, y);
    return waitForMenu(menu, menuRect);
}

std::string ProgramSession::waitForMenu(WindowId& menu, Rect& menuRect)
{
    const std::optional<WindowId> window = x_->waitForPopup(after(kWindowLimit));
    if (!window)
        return "no menu appeared";
    const std::optional<Rect> rect = x_->geometry(*window);
    if (!rect)
        return "the menu went away";
    menu = *window;
    menuRect = *rect;
    return "";
}

std::string ProgramSession::watchMenuShowItsEntries(WindowId menu)
{
    int lines = 0;
    const Deadline deadline = after(kFrameLimit);
    while (lines != 3 && Clock::now() < deadline) {
        const std::optional<Image> image = x_->capture(menu);
        lines = image ? textLines(*image) : 0;
    }
    return lines == 3 ? "" : "the menu shows " + std::to_string(lines) + " lines of text, not its three entries";
}

std::string ProgramSession::choose(Entry entry, std::pair<int, int> at, Gesture gesture)
{
    WindowId menu = 0;
    Rect rect;
    const bool drag = gesture == Gesture::kDrag;
    const std::string failure =
        drag ? pressForMenu(at.first, at.second, menu, rect) : openMenu(at.first, at.second, menu, rect);
    if (!failure.empty())
        return failure;
    const auto [entryX, entryY] = entryCentre(rect, entry);
    if (drag) {
        // Down the menu's left half, as a hand drags, to the entry's middle.
        x_->moveTo(rect.x + rect.width / 4, rect.y + rect.height / 2);
        x_->moveTo(entryX, entryY);
        x_->release(entryX, entryY);
    } else {
        x_->click(entryX, entryY);
    }
    return x_->waitUntilHidden(menu, after(kWindowLimit)) ? "" : "the menu stayed open";
}

void ProgramSession::pointKeysAtWindow()
{
    const auto [x, y] = inWindow(0.5, 0.5);
    x_->moveTo(x, y);
    // Wine gives keys only to the window it takes for Windows' active one:
    // with no window manager the last one clicked, and under one the one
    // focused, which a press on the desktop may have left none. A
    // right-button click, which the program ignores, makes it so.
    if (kUnderWine)
        x_->click(x, y, 3);
}

std::string ProgramSession::quitWithUp()
{
    // Under Wine, a key that comes while Wine is still making the window
    // Windows' active one, as after a press on the desktop, may go to no
    // window: there the window is clicked and Up pressed again each
    // kWineKeyAgain until the program ends.
    const Deadline deadline = after(kExitLimit);
    std::optional<int> status;
    do {
        pointKeysAtWindow();
        if (!x_->pressKey(XK_Up))
            return "no Up key";
        status = program_->waitForExit(kUnderWine ? kWineKeyAgain : kExitLimit);
    } while (!status && Clock::now() < deadline);
    if (!status)
        return "Up did not end the program";
    if (*status != 0)
        return "the program ended with status " + std::to_string(*status);
    return "";
}

std::string ProgramSession::resize(int width, int height)
{
    x_->resize(window_, width, height);
    return readPlace();
}

std::string ProgramSession::readPlace()
{
    const std::optional<Rect> rect = x_->geometry(window_);
    if (!rect)
        return "the window went away";
    rect_ = *rect;
    return "";
}

std::optional<std::string> ProgramSession::fitNewFrames(const FrameStep& next, int& fitted)
{
    const Deadline deadline = after(kFrameLimit);
    std::optional<Image> previous;
    fitted = 0;
    while (fitted < kFramesToSettle && Clock::now() < deadline) {
        std::optional<Image> image = x_->capture(window_);
        if (!image || image == previous)
            continue;
        const FrameFit fit = fitFrame(*image);
        ++fitted;
        if (std::optional<std::string> answer = next(*image, fit))
            return answer;
        previous = std::move(image);
    }
    return std::nullopt;
}

std::string ProgramSession::watchFor(Setting expected)
{
    int agreeing = 0;
    bool ruledOut[kSettingCount] = {};
    std::string last = "no frame could be read";
    int fitted = 0;
    int width = 0;
    int height = 0;
    const std::optional<std::string> answer = fitNewFrames([&](Image& frame, const FrameFit& fit) -> std::optional<std::string> {
        last = fit.describe();
        // A window of a new size may be read before the program has drawn it
        // at that size (a slow, emulated program under a window manager that
        // maximises it): the frames start agreeing afresh.
        if (frame.width != width || frame.height != height) {
            width = frame.width;
            height = frame.height;
            agreeing = 0;
        }
        if (!fit.shows(expected)) {
            if (agreeing > 0)
                return std::string("a frame stopped showing ") + settingName(expected) + ": " + last;
            return std::nullopt;
        }
        ++agreeing;
        bool settled = agreeing >= kAgreeingFrames;
        for (Setting other : kAllSettings) {
            if (other == expected)
                continue;
            ruledOut[static_cast<int>(other)] |= fit.rulesOut(other);
            settled = settled && ruledOut[static_cast<int>(other)];
        }
        return settled ? std::optional<std::string>("") : std::nullopt;
    }, fitted);
    if (answer)
        return *answer;
    return std::string("the frames never showed ") + settingName(expected) + " alone, in " + std::to_string(fitted) +
           " frames; the last one, " + last;
}

std::string ProgramSession::watchForTelling(Setting expected, Image& frame)
{
    int fitted = 0;
    const std::optional<std::string> answer = fitNewFrames([&](Image& image, const FrameFit& fit) -> std::optional<std::string> {
        bool telling = fit.shows(expected);
        for (Setting other : kAllSettings)
            telling = telling && (other == expected || fit.rulesOut(other));
        if (!telling)
            return std::nullopt;
        frame = std::move(image);
        return "";
    }, fitted);
    if (answer)
        return *answer;
    return std::string("no frame showed ") + settingName(expected) + " alone, in " + std::to_string(fitted) + " frames";
}
