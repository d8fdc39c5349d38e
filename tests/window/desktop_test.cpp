// desktop_test.cpp - the built quennic executable among other programs on a
// desktop: what its window tells the window manager and docks, that it takes
// no CPU while nobody can see it, that stopping it (Ctrl+Z, a debugger) never
// holds up another client, that resizes past its limit at any moment never
// end it, and its menu and its hidden window under real window managers,
// one of them compositing.
#include "session_test.h"

#include <gtest/gtest.h>

#include <GL/gl.h>

#include <signal.h>

#include <algorithm>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char kGeometry[] = "240x320+0+0";

// The sizes of the PNG icons, which the window's icon must hold.
constexpr unsigned long kIconSides[] = {16, 24, 32, 48, 64, 128, 256};

// The share of one core the program uses over `span`.
double coreShare(const Process& program, std::chrono::milliseconds span)
{
    const double before = program.cpuSeconds();
    std::this_thread::sleep_for(span);
    return (program.cpuSeconds() - before) / std::chrono::duration<double>(span).count();
}

// Waits until the window shows `count` frames, each different from the one before.
::testing::AssertionResult framesChange(ProgramSession& session, int count)
{
    std::optional<Image> last;
    int seen = 0;
    const Deadline deadline = after(kFrameLimit);
    while (seen < count && Clock::now() < deadline) {
        std::optional<Image> image = session.x().capture(session.window());
        if (image && !(last && *image == *last)) {
            ++seen;
            last = std::move(image);
        }
    }
    if (seen < count)
        return ::testing::AssertionFailure() << "only " << seen << " different frames";
    return ::testing::AssertionSuccess();
}

using Desktop = SessionTest;

TEST_F(Desktop, WindowNamesItsClassIconAndLargestSize)
{
    SKIP_UNDER_WINE("the window's X class and hints are Wine's: it names the class after quennic.exe, and does not "
                    "pass the largest size the program gives Windows on to X");
    ASSERT_TRUE(succeeded(session_->start(kGeometry)));
    const WindowId window = session_->window();

    const auto names = session_->x().windowClass(window);
    ASSERT_TRUE(names) << "no WM_CLASS";
    EXPECT_EQ(names->first, "quennic");
    EXPECT_EQ(names->second, "Quennic") << "the desktop entry's StartupWMClass";

    // The renderer's largest viewport, as a context of the same Mesa has it.
    int limit[2] = {0, 0};
    {
        HeadlessContext context(GlApi::kDesktop, 16, 16);
        ASSERT_TRUE(context.ok()) << context.failure();
        glGetIntegerv(GL_MAX_VIEWPORT_DIMS, limit);
    }
    const auto largest = session_->x().maximumSize(window);
    ASSERT_TRUE(largest) << "WM_NORMAL_HINTS give no largest size";
    EXPECT_EQ(largest->first, std::min(limit[0], 32767));
    EXPECT_EQ(largest->second, std::min(limit[1], 32767));

    // _NET_WM_ICON: width, height, then the pixels as 0xAARRGGBB, per size.
    const std::vector<unsigned long> icon = session_->x().cardinals(window, "_NET_WM_ICON");
    std::vector<unsigned long> sides;
    for (std::size_t at = 0; at + 2 <= icon.size();) {
        const unsigned long width = icon[at], height = icon[at + 1];
        ASSERT_EQ(width, height) << "icon " << sides.size();
        ASSERT_LE(at + 2 + width * height, icon.size()) << "icon of " << width << " is cut short";
        // The icons show the box's red front and green side, opaque, on a
        // transparent background: a panel's or a task bar's own shows round
        // the box, and through its open top.
        bool red = false, green = false;
        for (std::size_t i = at + 2; i < at + 2 + width * height; ++i) {
            // Xlib hands back 32-bit values as longs, sign-extended.
            const unsigned long p = icon[i] & 0xffffffffUL;
            const int a = (p >> 24) & 0xff, r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            red = red || (a == 0xff && r > 200 && g < 60 && b < 60);
            green = green || (a == 0xff && g > 200 && r < 60 && b < 60);
        }
        EXPECT_TRUE(red && green) << "the " << width << " icon is not the box's picture";
        const auto alphaAt = [&](unsigned long x, unsigned long y) {
            return (icon[at + 2 + y * width + x] >> 24) & 0xff;
        };
        for (const auto& [x, y] : {std::pair{0UL, 0UL}, {width - 1, 0UL}, {0UL, height - 1}, {width - 1, height - 1}})
            EXPECT_EQ(alphaAt(x, y), 0u)
                << "the " << width << " icon's corner " << x << "," << y << " is not transparent";
        EXPECT_EQ(alphaAt(width / 2, height / 2), 0xffu) << "the " << width << " icon's middle is not opaque";
        sides.push_back(width);
        at += 2 + width * height;
    }
    EXPECT_EQ(sides, std::vector<unsigned long>(std::begin(kIconSides), std::end(kIconSides)));
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
}

// The ways a window can be out of sight: with no window manager, unmapped
// (as when iconified) or covered by another window; under one, iconified or
// on another workspace, where a compositing one keeps it mapped.
struct Hiding {
    const char* name;
    bool managed;             // needs a window manager
    const char* notOnWindows; // why a Windows program cannot show this, if it cannot
    void (*hide)(ProgramSession& session, std::optional<WindowId>& cover);
    void (*show)(ProgramSession& session, const std::optional<WindowId>& cover);
};

const Hiding kHidings[] = {
    {"Unmapped", false,
     "an X window unmapped behind Wine's back is not a minimised Windows one (WindowManaged's iconified window is)",
     [](ProgramSession& session, std::optional<WindowId>&) { session.x().unmap(session.window()); },
     [](ProgramSession& session, const std::optional<WindowId>&) { session.x().map(session.window()); }},
    {"Covered", false, "freeglut on Windows reports no covered window",
     [](ProgramSession& session, std::optional<WindowId>& cover) {
         cover = session.x().createWindow({0, 0, 400, 400});
     },
     [](ProgramSession& session, const std::optional<WindowId>& cover) { session.x().unmap(*cover); }},
    {"Iconified", true, nullptr,
     [](ProgramSession& session, std::optional<WindowId>&) { session.x().iconify(session.window()); },
     [](ProgramSession& session, const std::optional<WindowId>&) { session.x().activate(session.window()); }},
    {"OnAnotherWorkspace", true, nullptr,
     [](ProgramSession& session, std::optional<WindowId>&) { session.x().showDesktop(1); },
     [](ProgramSession& session, const std::optional<WindowId>&) { session.x().showDesktop(0); }},
};

void PrintTo(const Hiding& hiding, std::ostream* out)
{
    *out << hiding.name;
}

// While nobody can see the window the program waits for events, taking no
// CPU; shown again, it spins on.
void takesNoCpuWhileHidden(ProgramSession& session, const Hiding& hiding)
{
    constexpr double kMostShare = 0.05;
    std::optional<WindowId> cover;
    hiding.hide(session, cover);
    // The program hears of it, and its last frame ends.
    std::this_thread::sleep_for(300ms);
    const double share = coreShare(session.program(), 2000ms);
    EXPECT_LT(share, kMostShare) << "the program used " << 100 * share << " % of a core, " << hiding.name;
    hiding.show(session, cover);
    EXPECT_TRUE(framesChange(session, 3)) << "the box did not spin on once shown, " << hiding.name;
}

class HiddenWindow : public Desktop, public ::testing::WithParamInterface<Hiding> {};

TEST_P(HiddenWindow, TakesNoCpuAndSpinsOnWhenShownAgain)
{
    SKIP_UNDER_WINE(GetParam().notOnWindows);
    ASSERT_TRUE(succeeded(session_->start(kGeometry)));
    takesNoCpuWhileHidden(*session_, GetParam());
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
}

INSTANTIATE_TEST_SUITE_P(Ways, HiddenWindow, ::testing::Values(kHidings[0], kHidings[1]),
                         caseName<Hiding>);

// A stopped program must never leave the X server held: a new client, which
// connects and makes round trips, gets through every time.
TEST_F(Desktop, StoppingTheProgramNeverHoldsUpAnotherClient)
{
    constexpr int kStops = 20;
    constexpr auto kPatience = 2000ms;
    ASSERT_TRUE(succeeded(session_->start(kGeometry)));
    const pid_t pid = session_->program().pid();
    std::mt19937 random(18);
    std::uniform_int_distribution<int> pause(0, 30);

    int held = 0;
    for (int i = 0; i < kStops; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        ASSERT_EQ(kill(pid, SIGSTOP), 0);
        const std::string display = session_->display();
        std::future<bool> other = std::async(std::launch::async, [display] { return XClient(display).ok(); });
        if (other.wait_for(kPatience) != std::future_status::ready)
            ++held;
        kill(pid, SIGCONT);
        EXPECT_TRUE(other.get()) << "the other client could not connect";
    }
    EXPECT_EQ(held, 0) << held << " of " << kStops << " stops held up another client";
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
}

// A script resizing the window past the renderer's limit at random moments,
// with no window manager to step in, never ends the program, and never
// undoes the size the script leaves the window at.
TEST_F(Desktop, ResizesPastTheLimitAtRandomMomentsNeverEndIt)
{
    constexpr int kRounds = 12;
    const std::pair<int, int> huge[] = {{32767, 32767}, {65535, 65535}, {20000, 300}};
    ASSERT_TRUE(succeeded(session_->start(kGeometry)));
    std::mt19937 random(60);
    std::uniform_int_distribution<int> pause(0, 40);
    for (int i = 0; i < kRounds; ++i) {
        const auto [width, height] = huge[i % std::size(huge)];
        session_->x().resize(session_->window(), width, height);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        session_->x().resize(session_->window(), 240, 320);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        ASSERT_TRUE(session_->program().running())
            << "round " << i << ", " << width << "x" << height << ": the program ended with status "
            << session_->program().waitForExit(kExitLimit).value_or(-1) << ": " << session_->program().output();
    }
    // Once it draws again it has sent every request it makes, and the
    // window has the size the script left it at: no ask-back that landed
    // late has undone it.
    EXPECT_TRUE(succeeded(session_->watchFor(Setting::kStart)));
    const std::optional<Rect> rect = session_->x().geometry(session_->window());
    ASSERT_TRUE(rect) << "the window went away";
    EXPECT_EQ(std::make_pair(rect->width, rect->height), std::make_pair(240, 320))
        << "an ask-back undid the script's last size";
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
    EXPECT_EQ(session_->program().output(), "");
}

// Why a press on the bare desktop cannot close the menu of a Windows program
// under Wine and mutter.
constexpr char kDesktopPressUnheard[] =
    "mutter moves no focus on a press on the bare desktop, and a Windows program hears of a press outside its "
    "windows only as a loss of focus, so its menu stays open (on Windows the press activates the desktop's own "
    "window)";

// Under a real window manager: openbox, and mutter, which composites.
class WindowManaged : public Desktop, public ::testing::WithParamInterface<WindowManager> {
protected:
    void SetUp() override
    {
        Desktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bool missing = false;
        const std::string failure = session_->startWindowManager(GetParam(), missing);
        if (missing)
            GTEST_SKIP() << failure;
        ASSERT_TRUE(succeeded(failure));
    }
};

INSTANTIATE_TEST_SUITE_P(Desktops, WindowManaged, ::testing::Values(WindowManager::kOpenbox, WindowManager::kMutter),
                         [](const auto& test) { return std::string(windowManagerName(test.param)); });

// Under a window manager, beside another client's window: the menu shows its
// entries when it first opens, and a press on the other window, or on the
// desktop, closes it without a choice, as on any desktop.
TEST_P(WindowManaged, MenuDrawsAtOnceAndClosesOnAPressOnAnotherWindowOrTheDesktop)
{
    const Rect other = {400, 100, 200, 200};
    session_->x().createWindow(other);
    const std::pair<int, int> presses[] = {{other.x + other.width / 2, other.y + other.height / 2},
                                           {kScreenWidth - 10, kScreenHeight - 10}};
    ASSERT_TRUE(succeeded(session_->start("240x320+10+10")));
    ASSERT_TRUE(succeeded(session_->choose(kToggleCulling)));
    ASSERT_TRUE(succeeded(session_->watchFor(Setting::kCullingOff)));

    for (int opening = 0; opening < 2; ++opening) {
        if (opening == 1 && GetParam() == WindowManager::kMutter)
            SKIP_UNDER_WINE(kDesktopPressUnheard);
        const auto [pressX, pressY] = presses[opening];
        const auto [x, y] = session_->inWindow(0.3, 0.2);
        WindowId menu = 0;
        Rect rect;
        ASSERT_TRUE(succeeded(session_->openMenu(x, y, menu, rect))) << "opening " << opening;
        EXPECT_TRUE(succeeded(session_->watchMenuShowItsEntries(menu))) << "opening " << opening;

        session_->x().click(pressX, pressY);
        EXPECT_TRUE(session_->x().waitUntilHidden(menu, after(kWindowLimit)))
            << "opening " << opening << ": the menu stayed open";
        EXPECT_TRUE(succeeded(session_->watchFor(Setting::kCullingOff))) << "opening " << opening;
    }
    ASSERT_TRUE(succeeded(session_->choose(kQuit)));
    EXPECT_EQ(session_->program().waitForExit(kExitLimit), std::optional<int>(0));
}

// Pressing, dragging to an entry and releasing there chooses that entry,
// wherever the window is on the screen and however far from its corner:
// near it, far from it, and maximised under the window manager's title bar.
TEST_P(WindowManaged, PressDragAndReleaseChoosesTheEntryUnderTheRelease)
{
    ASSERT_TRUE(succeeded(session_->start("240x240+10+10")));
    const std::pair<int, int> places[] = {{10, 10}, {380, 200}};
    for (int place = 0; place < 3; ++place) {
        if (place < 2)
            session_->x().place(session_->window(), places[place].first, places[place].second);
        else
            session_->x().maximise(session_->window());
        // The window is where the window manager put it once it draws there.
        ASSERT_TRUE(succeeded(session_->watchFor(Setting::kStart))) << "place " << place;
        ASSERT_TRUE(succeeded(session_->readPlace())) << "place " << place;
        const std::pair<Entry, Setting> steps[] = {{kReverseCulling, Setting::kReversed},
                                                   {kReverseCulling, Setting::kStart},
                                                   {kToggleCulling, Setting::kCullingOff},
                                                   {kToggleCulling, Setting::kStart}};
        for (const auto& [entry, showing] : steps) {
            ASSERT_TRUE(succeeded(session_->choose(entry, session_->inWindow(0.2, 0.2), Gesture::kDrag)))
                << "place " << place;
            ASSERT_TRUE(succeeded(session_->watchFor(showing))) << "place " << place << ", " << settingName(showing);
        }
    }
    ASSERT_TRUE(succeeded(session_->choose(kQuit, session_->inWindow(0.3, 0.3), Gesture::kDrag)));
    EXPECT_EQ(session_->program().waitForExit(kExitLimit), std::optional<int>(0));
}

// A menu opened by a press held a while, then released where it was pressed,
// stays open, and a press outside it closes it without a choice.
TEST_P(WindowManaged, MenuOpenedByALongPressClosesOnAPressOutside)
{
    if (GetParam() == WindowManager::kMutter)
        SKIP_UNDER_WINE(kDesktopPressUnheard);
    ASSERT_TRUE(succeeded(session_->start("240x320+10+10")));
    for (const auto hold : {600ms, 1000ms}) {
        const auto [x, y] = session_->inWindow(0.3, 0.2);
        WindowId menu = 0;
        Rect rect;
        ASSERT_TRUE(succeeded(session_->pressForMenu(x, y, menu, rect))) << hold.count() << " ms";
        std::this_thread::sleep_for(hold);
        session_->x().release(x, y);
        EXPECT_TRUE(succeeded(session_->watchMenuShowItsEntries(menu))) << hold.count() << " ms";

        session_->x().click(kScreenWidth - 10, kScreenHeight - 10);
        EXPECT_TRUE(session_->x().waitUntilHidden(menu, after(kWindowLimit)))
            << hold.count() << " ms: the menu stayed open";
        EXPECT_TRUE(succeeded(session_->watchFor(Setting::kStart))) << hold.count() << " ms";
    }
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
}

// Iconified, or on another workspace, the window cannot be seen even where a
// compositing window manager keeps it mapped.
TEST_P(WindowManaged, TakesNoCpuIconifiedOrOnAnotherWorkspace)
{
    ASSERT_TRUE(succeeded(session_->start(kGeometry)));
    for (const Hiding& hiding : kHidings)
        if (hiding.managed)
            takesNoCpuWhileHidden(*session_, hiding);
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
}

struct ScreenCase {
    const char* name;
    int screenWidth, screenHeight;
    const char* resources; // the root window's, as xrdb sets them
    int dpi;               // the same scale as Windows has it
    Rect window;           // x and y are checked where they are not -1
    int entryHeight;
};

// Under Wine, a Windows program takes the desktop's scale from Windows'
// registry, not from X's resources: it is set there for the life of the
// object, then put back to Windows' own 96 dpi.
class WindowsDpi {
public:
    WindowsDpi(const std::string& display, int dpi) : display_(display), changed_(kUnderWine && dpi != kBaseDpi)
    {
        if (changed_)
            set(dpi);
    }
    ~WindowsDpi()
    {
        if (changed_)
            set(kBaseDpi);
    }
    WindowsDpi(const WindowsDpi&) = delete;
    WindowsDpi& operator=(const WindowsDpi&) = delete;

private:
    static constexpr int kBaseDpi = 96;

    void set(int dpi) const
    {
        Process reg(wineCommand({"reg", "add", "HKCU\\Control Panel\\Desktop", "/v", "LogPixels", "/t", "REG_DWORD",
                                 "/d", std::to_string(dpi), "/f"}),
                    display_);
        EXPECT_EQ(reg.waitForExit(kExitLimit), std::optional<int>(0)) << "reg add LogPixels: " << reg.output();
    }

    std::string display_;
    bool changed_;
};

void PrintTo(const ScreenCase& c, std::ostream* out)
{
    *out << c.name;
}

class DefaultWindow : public ::testing::TestWithParam<ScreenCase> {};

// With no -geometry, on a screen too small for the 300 x 300 default the
// window covers the screen, as on a handheld, and on a scaled desktop the
// window and the menu's entries are larger; the box shows whole, and the
// menu's entries can be read and chosen.
TEST_P(DefaultWindow, FitsTheScreenAndTheDesktopsScale)
{
    const ScreenCase& c = GetParam();
    ProgramSession session({QUENNIC_PROGRAM}, c.screenWidth, c.screenHeight);
    if (!session.hasServer())
        GTEST_SKIP() << session.serverFailure();
    ASSERT_TRUE(succeeded(session.connect()));
    session.x().setResources(c.resources);
    const WindowsDpi dpi(session.display(), c.dpi);
    ASSERT_TRUE(succeeded(session.startWith({})));
    const Rect& window = session.rect();
    EXPECT_EQ(std::make_pair(window.width, window.height), std::make_pair(c.window.width, c.window.height));
    if (c.window.x >= 0) {
        EXPECT_EQ(std::make_pair(window.x, window.y), std::make_pair(c.window.x, c.window.y));
    }
    EXPECT_TRUE(succeeded(session.watchFor(Setting::kStart)));

    WindowId menu = 0;
    Rect rect;
    const auto [x, y] = session.inWindow(0.2, 0.2);
    ASSERT_TRUE(succeeded(session.openMenu(x, y, menu, rect)));
    // Three entries and freeglut's border of 2 pixels above and below.
    EXPECT_EQ((rect.height - 4) / 3, c.entryHeight);
    EXPECT_TRUE(succeeded(session.watchMenuShowItsEntries(menu)));
    const auto [quitX, quitY] = entryCentre(rect, kQuit);
    session.x().click(quitX, quitY);
    EXPECT_EQ(session.program().waitForExit(kExitLimit), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(
    Screens, DefaultWindow,
    ::testing::Values(ScreenCase{"PortraitHandheld", 240, 320, "", 96, {0, 0, 240, 320}, 25},
                      ScreenCase{"LandscapeHandheld", 320, 240, "", 96, {0, 0, 320, 240}, 25},
                      ScreenCase{"Desktop96Dpi", 640, 480, "Xft.dpi:\t96\n", 96, {-1, -1, 300, 300}, 25},
                      ScreenCase{"Desktop192Dpi", 3840, 2160, "Xft.antialias:\t1\nXft.dpi:\t192\n", 192,
                                 {-1, -1, 600, 600}, 31}),
    caseName<ScreenCase>);

} // namespace
