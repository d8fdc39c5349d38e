// desktop_test.cpp - the built quennic executable among other programs on a
// desktop: what its window tells the window manager and docks, that it takes
// no CPU while nobody can see it, that stopping it (Ctrl+Z, a debugger) never
// holds up another client, that resizes past its limit at any moment never
// end it, and its menu under a real window manager with another client's
// window beside it.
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
        // The icons show the box's red front and green side on black.
        bool opaque = true, red = false, green = false;
        for (std::size_t i = at + 2; i < at + 2 + width * height; ++i) {
            // Xlib hands back 32-bit values as longs, sign-extended.
            const unsigned long p = icon[i] & 0xffffffffUL;
            const int r = (p >> 16) & 0xff, g = (p >> 8) & 0xff, b = p & 0xff;
            opaque = opaque && (p >> 24) == 0xff;
            red = red || (r > 200 && g < 60 && b < 60);
            green = green || (g > 200 && r < 60 && b < 60);
        }
        EXPECT_TRUE(opaque && red && green) << "the " << width << " icon is not the box's picture";
        sides.push_back(width);
        at += 2 + width * height;
    }
    EXPECT_EQ(sides, std::vector<unsigned long>(std::begin(kIconSides), std::end(kIconSides)));
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
}

struct HiddenCase {
    const char* name;
    bool coveredByAnotherWindow; // else unmapped, as when iconified
};

void PrintTo(const HiddenCase& c, std::ostream* out)
{
    *out << c.name;
}

class HiddenWindow : public Desktop, public ::testing::WithParamInterface<HiddenCase> {};

// While nobody can see the window the program waits for events; shown
// again, it spins on and still quits on Up.
TEST_P(HiddenWindow, TakesNoCpuAndSpinsOnWhenShownAgain)
{
    constexpr double kMostShare = 0.05;
    ASSERT_TRUE(succeeded(session_->start(kGeometry)));
    const WindowId window = session_->window();

    std::optional<WindowId> cover;
    if (GetParam().coveredByAnotherWindow)
        cover = session_->x().createWindow({0, 0, 400, 400});
    else
        session_->x().unmap(window);
    std::this_thread::sleep_for(300ms);
    const double share = coreShare(session_->program(), 2000ms);
    EXPECT_LT(share, kMostShare) << "the program used " << 100 * share << " % of a core while hidden";

    if (cover)
        session_->x().unmap(*cover);
    else
        session_->x().map(window);
    EXPECT_TRUE(framesChange(*session_, 3)) << "the box did not spin on";
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
}

INSTANTIATE_TEST_SUITE_P(Ways, HiddenWindow,
                         ::testing::Values(HiddenCase{"Unmapped", false}, HiddenCase{"Covered", true}),
                         [](const auto& info) { return std::string(info.param.name); });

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

class WindowManaged : public Desktop {
protected:
    void SetUp() override
    {
        Desktop::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        bool missing = false;
        const std::string failure = session_->startWindowManager(missing);
        if (missing)
            GTEST_SKIP() << failure;
        ASSERT_TRUE(succeeded(failure));
    }
};

// Under a window manager, beside another client's window: the menu shows its
// entries when it first opens, and a press on the other window, or on the
// desktop, closes it without a choice, as on any desktop.
TEST_F(WindowManaged, MenuDrawsAtOnceAndClosesOnAPressOnAnotherWindowOrTheDesktop)
{
    const Rect other = {400, 100, 200, 200};
    session_->x().createWindow(other);
    const std::pair<int, int> presses[] = {{other.x + other.width / 2, other.y + other.height / 2},
                                           {kScreenWidth - 10, kScreenHeight - 10}};
    ASSERT_TRUE(succeeded(session_->start("240x320+10+10")));
    ASSERT_TRUE(succeeded(session_->choose(kToggleCulling)));
    ASSERT_TRUE(succeeded(session_->watchFor(Setting::kCullingOff)));

    for (int opening = 0; opening < 2; ++opening) {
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

} // namespace
