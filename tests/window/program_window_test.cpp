// program_window_test.cpp - the built quennic executable, used as a person
// uses it: on its own X server, driven by real pointer and key events, judged
// by what its window shows and how the process ends.
#include "session_test.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr char kGeometry[] = "240x320+0+0";
constexpr unsigned int kMiddleButton = 2;
constexpr unsigned int kRightButton = 3;

class ProgramWindow : public SessionTest {
protected:
    void start(const std::string& geometry = kGeometry)
    {
        ASSERT_TRUE(succeeded(session_->start(geometry)));
    }

    ::testing::AssertionResult showsSetting(Setting expected)
    {
        return succeeded(session_->watchFor(expected));
    }

    ::testing::AssertionResult exitsWith(int expected)
    {
        const std::optional<int> status = session_->program().waitForExit(kExitLimit);
        if (!status)
            return ::testing::AssertionFailure() << "the program is still running";
        if (*status != expected)
            return ::testing::AssertionFailure() << "the program ended with status " << *status;
        return ::testing::AssertionSuccess();
    }
};

struct GeometryCase {
    const char* geometry;
    Rect expected;
};

void PrintTo(const GeometryCase& c, std::ostream* out)
{
    *out << c.geometry;
}

class ProgramGeometry : public ProgramWindow, public ::testing::WithParamInterface<GeometryCase> {};

// The starting picture: culling on, counter-clockwise front faces, so only the
// outside of the box shows.
TEST_P(ProgramGeometry, TitledWindowOfTheRequestedGeometryShowsTheOutside)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam().geometry));
    const Rect& rect = session_->rect();
    expectFramed(rect.x, GetParam().expected.x, true);
    expectFramed(rect.y, GetParam().expected.y, true);
    EXPECT_EQ(rect.width, GetParam().expected.width);
    EXPECT_EQ(rect.height, GetParam().expected.height);
    EXPECT_TRUE(showsSetting(Setting::kStart));
}

INSTANTIATE_TEST_SUITE_P(Geometries, ProgramGeometry,
                         ::testing::Values(GeometryCase{"240x320+0+0", {0, 0, 240, 320}},
                                           GeometryCase{"320x240+30+20", {30, 20, 320, 240}}));

TEST_F(ProgramWindow, DrawsOnlyFlatColoursAndSpins)
{
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<Image> frames;
    const Deadline deadline = after(kFrameLimit);
    while (frames.size() < 5 && Clock::now() < deadline) {
        std::optional<Image> image = session_->x().capture(session_->window());
        if (image && (frames.empty() || !(*image == frames.back())))
            frames.push_back(std::move(*image));
    }
    ASSERT_EQ(frames.size(), 5u) << "the picture stopped changing";
    for (const Image& frame : frames)
        EXPECT_FALSE(frame.contains(Colour::kOther)) << "a pixel is not flat black, red, green or blue";
}

TEST_F(ProgramWindow, MenuOpensAtThePressShowingThreeEntriesAndCanBeDismissed)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const auto [x, y] = session_->inWindow(0.25, 0.2);
    WindowId menu = 0;
    Rect rect;
    ASSERT_TRUE(succeeded(session_->openMenu(x, y, menu, rect)));
    EXPECT_EQ(rect.x, x);
    EXPECT_EQ(rect.y, y);

    // The first opening draws the entries at once, with the pointer still.
    EXPECT_TRUE(succeeded(session_->watchMenuShowItsEntries(menu)));

    // A click with another button away from the menu closes it without a choice.
    const auto [outsideX, outsideY] = session_->inWindow(0.9, 0.9);
    session_->x().click(outsideX, outsideY, kRightButton);
    ASSERT_TRUE(session_->x().waitUntilHidden(menu, after(kWindowLimit))) << "the menu stayed open";
    EXPECT_TRUE(showsSetting(Setting::kStart));
    EXPECT_TRUE(session_->program().running());
}

// A press in the window outside the open menu closes it without a choice,
// wherever the window stands: even at the point of the window that is as far
// from the window's corner as an entry is from the screen's, which a press
// measured from the window's corner would take for that entry.
TEST_F(ProgramWindow, PressInTheWindowOutsideTheMenuClosesItWithoutAChoice)
{
    ASSERT_NO_FATAL_FAILURE(start("360x360+220+80"));
    const auto [x, y] = session_->inWindow(0.05, 0.05);
    WindowId menu = 0;
    Rect rect;
    ASSERT_TRUE(succeeded(session_->openMenu(x, y, menu, rect)));
    const auto [entryX, entryY] = entryCentre(rect, kToggleCulling);
    const Rect& window = session_->rect();
    session_->x().click(window.x + entryX, window.y + entryY, kRightButton);
    ASSERT_TRUE(session_->x().waitUntilHidden(menu, after(kWindowLimit))) << "the menu stayed open";
    EXPECT_TRUE(showsSetting(Setting::kStart)) << "the press chose an entry";
}

// A press or release can reach the program's window after the menu opens
// and before its pointer grab lands (the grab waits for the menu's window to
// be shown, which a slow machine takes a while to do). Sent there at the
// point that is as far from the window's corner as an entry is from the
// screen's, neither may choose that entry: a right-button press closes the
// menu, and a left-button release, as of the press that opened it, leaves it
// open.
TEST_F(ProgramWindow, ButtonsThatReachTheWindowBeforeTheMenusGrabChooseNothing)
{
    SKIP_UNDER_WINE("a Windows program grabs no pointer for a press to come before, and hands every press and release "
                    "to freeglut in the screen's coordinates while the menu is open");
    struct Case {
        const char* what;
        unsigned int button;
        bool pressed;
    };
    const Case cases[] = {{"a right-button press", kRightButton, true}, {"a left-button release", 1, false}};
    ASSERT_NO_FATAL_FAILURE(start("360x360+220+80"));
    for (const Case& sent : cases) {
        const auto [x, y] = session_->inWindow(0.05, 0.05);
        WindowId menu = 0;
        Rect rect;
        ASSERT_TRUE(succeeded(session_->openMenu(x, y, menu, rect))) << sent.what;
        const auto [entryX, entryY] = entryCentre(rect, kToggleCulling);
        session_->x().sendButton(session_->window(), entryX, entryY, sent.button, sent.pressed);
        if (!sent.pressed) {
            const auto [outsideX, outsideY] = session_->inWindow(0.9, 0.9);
            session_->x().click(outsideX, outsideY, kRightButton);
        }
        ASSERT_TRUE(session_->x().waitUntilHidden(menu, after(kWindowLimit))) << sent.what << ": the menu stayed open";
        EXPECT_TRUE(showsSetting(Setting::kStart)) << sent.what << " chose an entry";
    }
}

// Another button than the menu's closes it without a choice, on an entry
// too, and also while the menu's button is still down from the press that
// opened it; the release that ends that press then chooses nothing either.
TEST_F(ProgramWindow, AnotherButtonOnAnEntryClosesTheMenuWithoutAChoice)
{
    struct Case {
        const char* what;
        unsigned int button;
        bool dragging;
    };
    const Case cases[] = {{"a middle click", kMiddleButton, false},
                          {"a right click", kRightButton, false},
                          {"a middle click during a drag", kMiddleButton, true},
                          {"a right click during a drag", kRightButton, true}};
    ASSERT_NO_FATAL_FAILURE(start());
    for (const Case& c : cases) {
        const auto [x, y] = session_->inWindow(0.1, 0.1);
        WindowId menu = 0;
        Rect rect;
        ASSERT_TRUE(succeeded(c.dragging ? session_->pressForMenu(x, y, menu, rect)
                                         : session_->openMenu(x, y, menu, rect)))
            << c.what;
        const auto [toggleX, toggleY] = entryCentre(rect, kToggleCulling);
        session_->x().click(toggleX, toggleY, c.button);
        ASSERT_TRUE(session_->x().waitUntilHidden(menu, after(kWindowLimit))) << c.what << ": the menu stayed open";
        if (c.dragging) {
            const auto [reverseX, reverseY] = entryCentre(rect, kReverseCulling);
            session_->x().release(reverseX, reverseY);
        }
        EXPECT_TRUE(showsSetting(Setting::kStart)) << c.what << " chose an entry";
    }
}

// Under Xwayland a press on a window or a desktop that is not X's reaches
// no X client, so the menu's grab never sees it: all the program hears is
// that its window lost the keyboard. The menu closes then, as it does for a
// press outside it.
TEST_F(ProgramWindow, MenuClosesWhenTheWindowLosesTheKeyboard)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const WindowId other = session_->x().createWindow({400, 300, 100, 100});
    session_->x().focus(session_->window());
    const auto [x, y] = session_->inWindow(0.1, 0.1);
    WindowId menu = 0;
    Rect rect;
    ASSERT_TRUE(succeeded(session_->openMenu(x, y, menu, rect)));
    session_->x().focus(other);
    ASSERT_TRUE(session_->x().waitUntilHidden(menu, after(kWindowLimit))) << "the menu stayed open";
    EXPECT_TRUE(showsSetting(Setting::kStart));
    EXPECT_TRUE(session_->program().running());
}

// A window manager pings a window to tell a program that has stopped
// answering, which it offers to end, from one that is busy.
TEST_F(ProgramWindow, AnswersTheWindowManagersPing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(session_->x().ping(session_->window(), after(kWindowLimit))) << "no answer";
}

struct MenuStep {
    Entry entry;
    Setting then;
};

struct MenuCase {
    const char* name;
    std::vector<MenuStep> steps;
};

void PrintTo(const MenuCase& c, std::ostream* out)
{
    *out << c.name;
}

class ProgramMenu : public ProgramWindow, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ProgramMenu, ChoicesChangeThePicture)
{
    ASSERT_NO_FATAL_FAILURE(start());
    for (const MenuStep& step : GetParam().steps) {
        ASSERT_TRUE(succeeded(session_->choose(step.entry)));
        ASSERT_TRUE(showsSetting(step.then));
    }
    EXPECT_TRUE(session_->program().running());
}

INSTANTIATE_TEST_SUITE_P(
    Sequences, ProgramMenu,
    ::testing::Values(
        MenuCase{"ReverseTwice", {{kReverseCulling, Setting::kReversed}, {kReverseCulling, Setting::kStart}}},
        MenuCase{"ToggleTwice", {{kToggleCulling, Setting::kCullingOff}, {kToggleCulling, Setting::kStart}}},
        MenuCase{"ReverseWhileCullingIsOff",
                 {{kToggleCulling, Setting::kCullingOff},
                  {kReverseCulling, Setting::kCullingOff},
                  {kToggleCulling, Setting::kReversed}}}),
    caseName<MenuCase>);

TEST_F(ProgramWindow, QuitEndsTheProgramWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_TRUE(succeeded(session_->choose(kQuit)));
    EXPECT_TRUE(exitsWith(0));
}

TEST_F(ProgramWindow, UpKeyEndsTheProgramWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start());
    session_->pointKeysAtWindow();
    ASSERT_TRUE(session_->x().pressKey(XK_Up));
    EXPECT_TRUE(exitsWith(0));
}

TEST_F(ProgramWindow, OtherKeysChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    session_->pointKeysAtWindow();
    const KeySymbol keys[] = {XK_Down, XK_Left, XK_Right, XK_Prior, XK_Next, XK_Home, XK_End, XK_Insert,
                              XK_F1,   XK_F2,   XK_F3,    XK_F4,    XK_F5,   XK_F6,   XK_F7,  XK_F8,
                              XK_F9,   XK_F10,  XK_F11,   XK_F12,   XK_a,    XK_q,    XK_space, XK_Return,
                              XK_Escape};
    for (KeySymbol key : keys)
        ASSERT_TRUE(session_->x().pressKey(key)) << "no key for keysym " << key;
    EXPECT_TRUE(showsSetting(Setting::kStart));
    ASSERT_TRUE(session_->program().running()) << "a key other than Up ended the program";

    // The keys above went the same way as this one.
    ASSERT_TRUE(session_->x().pressKey(XK_Up));
    EXPECT_TRUE(exitsWith(0));
}

TEST_F(ProgramWindow, CloseRequestEndsTheProgramWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start());
    session_->x().requestClose(session_->window());
    EXPECT_TRUE(exitsWith(0));
}

struct Size {
    int width, height;
};

void PrintTo(const Size& size, std::ostream* out)
{
    *out << size.width << "x" << size.height;
}

class ProgramResize : public ProgramWindow, public ::testing::WithParamInterface<Size> {};

TEST_P(ProgramResize, PictureRefitsTheNewSize)
{
    ASSERT_NO_FATAL_FAILURE(start());
    session_->x().resize(session_->window(), GetParam().width, GetParam().height);
    const std::optional<Rect> rect = session_->x().geometry(session_->window());
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->width, GetParam().width);
    EXPECT_EQ(rect->height, GetParam().height);
    EXPECT_TRUE(showsSetting(Setting::kStart));
}

INSTANTIATE_TEST_SUITE_P(Sizes, ProgramResize,
                         ::testing::Values(Size{400, 200}, Size{150, 450}, Size{320, 320}));

TEST(ProgramWithoutDisplay, ReportsItAndEndsWithStatusOne)
{
    Process program({QUENNIC_PROGRAM}, "");
    ASSERT_TRUE(program.started());
    const std::optional<int> status = program.waitForExit(kExitLimit);
    ASSERT_TRUE(status) << "the program is still running";
    EXPECT_EQ(*status, 1);
    // On Windows there is no display to open: the window cannot be made.
    const char* said = kUnderWine ? "quennic: Failed to create a window" : "failed to open display";
    EXPECT_NE(program.output().find(said), std::string::npos) << program.output();
}

// With no display at all, these answer and end with status 0, so they are
// answered before the display is opened.
TEST(ProgramWithoutDisplay, AnswersHelpAndVersion)
{
    const struct {
        const char* option;
        const char* starts;
    } cases[] = {
        {"--help", "Usage: quennic [OPTION]...\n"},
        {"--version", "quennic " QUENNIC_VERSION "\n"},
    };
    for (const auto& c : cases) {
        Process program({QUENNIC_PROGRAM, c.option}, "");
        ASSERT_TRUE(program.started());
        const std::optional<int> status = program.waitForExit(kExitLimit);
        ASSERT_TRUE(status) << c.option << ": the program is still running";
        EXPECT_EQ(*status, 0) << c.option << ": " << program.output();
        EXPECT_EQ(program.output().rfind(c.starts, 0), 0u) << c.option << ": " << program.output();
    }
}

} // namespace
