// program_window_test.cpp - the built quennic executable, used as a person
// uses it: on its own X server, driven by real pointer and key events, judged
// by what its window shows and how the process ends.
#include "frame_fit.h"
#include "x_session.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

// The screen has to hold every window these tests ask for: the tallest is 150x450, the widest
// 400x200, and the one placed at +30+20 ends at x 350, y 260.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr char kTitle[] = "Quennic";
constexpr char kGeometry[] = "240x320+0+0";
constexpr unsigned int kRightButton = 3;

// Bounds on polling; a healthy run needs a small part of each.
constexpr auto kWindowLimit = 10000ms;
// Each wait starts its own deadline from this, so a menu case with three steps may use it up to
// four times: once in start() and once for each step.
constexpr auto kFrameLimit = 10000ms;
constexpr auto kExitLimit = 5000ms;

// Frames that must agree before a setting counts as shown.
constexpr int kAgreeingFrames = 3;

// The menu entries from top to bottom, as the user sees them.
enum Entry { kToggleCulling, kReverseCulling, kQuit };

bool hasColour(const Image& image, Colour colour)
{
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            if (image.at(x, y) == colour)
                return true;
    return false;
}

// Runs of rows holding black pixels: the lines of text in a menu.
int textLines(const Image& menu)
{
    int lines = 0;
    bool inLine = false;
    for (int y = 0; y < menu.height; ++y) {
        bool black = false;
        for (int x = 0; x < menu.width && !black; ++x)
            black = menu.at(x, y) == Colour::kBlack;
        // Adds one only where a row with black follows a row without, so rows blank, black, black,
        // blank, black count as two lines. A run that reaches the bottom row is counted already,
        // at its first row. Black that ran the full height, such as a border, would join all the
        // lines into one.
        lines += black && !inLine;
        inLine = black;
    }
    return lines;
}

class ProgramWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        server_ = std::make_unique<XServer>(kScreenWidth, kScreenHeight);
        // A skip in SetUp() also keeps the test body from running, so no test reaches the null x_
        // and program_ left behind here.
        if (!server_->ok())
            GTEST_SKIP() << server_->failure();
        x_ = std::make_unique<XClient>(server_->display());
        ASSERT_TRUE(x_->ok()) << x_->failure();
    }

    // Starts the program and waits for its window and a first drawn frame.
    void start(const std::string& geometry = kGeometry)
    {
        program_ = std::make_unique<Process>(std::vector<std::string>{QUENNIC_EXECUTABLE, "-geometry", geometry},
                                             server_->display());
        // ASSERT_ macros return only from this function. Callers wrap start() in
        // ASSERT_NO_FATAL_FAILURE, or they would go on with window_ still 0.
        ASSERT_TRUE(program_->started()) << "cannot run " << QUENNIC_EXECUTABLE;
        const std::optional<WindowId> window = x_->waitForWindow(kTitle, after(kWindowLimit));
        ASSERT_TRUE(window) << "no window titled \"" << kTitle << "\"; the program said: " << program_->output();
        window_ = *window;
        const std::optional<Rect> rect = x_->geometry(window_);
        ASSERT_TRUE(rect);
        // Recorded once, at the start. A later resize does not update it, so inWindow() keeps to
        // the geometry the window opened with.
        rect_ = *rect;

        // A window can exist before anything is drawn in it. Any one of the box's three colours is
        // proof of a drawn frame, whichever faces happen to be in view.
        const Deadline deadline = after(kFrameLimit);
        for (;;) {
            const std::optional<Image> image = x_->capture(window_);
            if (image && (hasColour(*image, Colour::kRed) || hasColour(*image, Colour::kGreen) ||
                          hasColour(*image, Colour::kBlue)))
                return;
            ASSERT_LT(Clock::now(), deadline) << "the window never showed the box";
        }
    }

    // A point inside the window, in fractions of its size from the top left.
    std::pair<int, int> inWindow(double fx, double fy) const
    {
        // Gives screen coordinates, as the pointer calls take them, with fractions of a pixel cut
        // off: (0.25, 0.2) in 240x320+0+0 is (60, 64).
        return {rect_.x + static_cast<int>(fx * rect_.width), rect_.y + static_cast<int>(fy * rect_.height)};
    }

    // Presses the left button at (x, y) and waits for the menu to appear.
    void openMenu(int x, int y, WindowId& menu, Rect& menuRect)
    {
        x_->click(x, y);
        // The menu is recognised only by not being window_, so an earlier menu must be gone before
        // this is called again.
        const std::optional<WindowId> window = x_->waitForOtherWindow(window_, after(kWindowLimit));
        ASSERT_TRUE(window) << "no menu appeared";
        // Handed back through references because a function that uses ASSERT_ macros must return
        // void.
        menu = *window;
        const std::optional<Rect> rect = x_->geometry(menu);
        ASSERT_TRUE(rect);
        menuRect = *rect;
    }

    // Opens the menu and clicks on an entry, as a user does.
    void choose(Entry entry)
    {
        WindowId menu = 0;
        Rect rect;
        const auto [x, y] = inWindow(0.2, 0.2);
        ASSERT_NO_FATAL_FAILURE(openMenu(x, y, menu, rect));
        // Splits the menu's height into three equal entries and takes the middle of one: 1/6, 3/6
        // or 5/6 of the way down. In a menu 60 pixels high these are 10, 30 and 50. The values of
        // Entry must therefore follow the order on screen.
        x_->click(rect.x + rect.width / 2, rect.y + (2 * entry + 1) * rect.height / 6);
        // Without this wait, the next openMenu() could take this menu for the new one.
        ASSERT_TRUE(x_->waitUntilHidden(menu, after(kWindowLimit))) << "the menu stayed open";
    }

    // Watches frames until they show `expected` and, between them, rule out
    // both other settings; a frame that shows it may be followed only by
    // frames that show it too.
    ::testing::AssertionResult showsSetting(Setting expected)
    {
        const Deadline deadline = after(kFrameLimit);
        std::optional<Image> previous;
        int agreeing = 0;
        bool ruledOut[kSettingCount] = {};
        std::string last = "no frame could be read";
        while (Clock::now() < deadline) {
            std::optional<Image> image = x_->capture(window_);
            // An unchanged picture is not counted again, so the agreeing frames are evidence from
            // different poses and not one frame read three times.
            if (!image || image == previous)
                continue;
            // The fit comes before the move below, which empties the image.
            const FrameFit fit = fitFrame(*image);
            previous = std::move(image);
            last = fit.describe();
            if (!fit.shows(expected)) {
                // Frames that miss the setting are allowed until the first that shows it, since
                // the picture may still be the one from before a menu choice. After that, a miss
                // means that the setting did not hold.
                if (agreeing > 0)
                    return ::testing::AssertionFailure()
                           << "a frame stopped showing " << settingName(expected) << ": " << last;
                continue;
            }
            ++agreeing;
            // Three frames are the least, not always enough: if the first rules out one other
            // setting and only the fifth rules out the second, success comes at the fifth.
            bool settled = agreeing >= kAgreeingFrames;
            for (Setting other : kAllSettings) {
                if (other == expected)
                    continue;
                // Gathered over all the agreeing frames, because a single pose can look the same
                // under two settings.
                ruledOut[static_cast<int>(other)] |= fit.rulesOut(other);
                settled = settled && ruledOut[static_cast<int>(other)];
            }
            if (settled)
                return ::testing::AssertionSuccess();
        }
        // Also reached when frames did show the setting but another one was never ruled out, hence
        // "alone" in the message.
        return ::testing::AssertionFailure() << "the frames never showed " << settingName(expected)
                                             << " alone; the last one, " << last;
    }

    ::testing::AssertionResult exitsWith(int expected)
    {
        const std::optional<int> status = program_->waitForExit(kExitLimit);
        if (!status)
            return ::testing::AssertionFailure() << "the program is still running";
        if (*status != expected)
            return ::testing::AssertionFailure() << "the program ended with status " << *status;
        return ::testing::AssertionSuccess();
    }

    // Members are destroyed in reverse order, so the program and the client go before the server
    // they are connected to. Keep the server first.
    std::unique_ptr<XServer> server_;
    std::unique_ptr<XClient> x_;
    std::unique_ptr<Process> program_;
    WindowId window_ = 0;
    Rect rect_;
};

struct GeometryCase {
    const char* geometry;
    Rect expected;
};

class ProgramGeometry : public ProgramWindow, public ::testing::WithParamInterface<GeometryCase> {};

TEST_P(ProgramGeometry, WindowIsTitledAndHasTheRequestedGeometry)
{
    ASSERT_NO_FATAL_FAILURE(start(GetParam().geometry));
    EXPECT_EQ(rect_.x, GetParam().expected.x);
    EXPECT_EQ(rect_.y, GetParam().expected.y);
    EXPECT_EQ(rect_.width, GetParam().expected.width);
    EXPECT_EQ(rect_.height, GetParam().expected.height);
    EXPECT_TRUE(showsSetting(Setting::kStart));
}

// Width and height differ in both cases, and so do x and y in the second, so a swapped pair cannot
// pass.
INSTANTIATE_TEST_SUITE_P(Geometries, ProgramGeometry,
                         ::testing::Values(GeometryCase{"240x320+0+0", {0, 0, 240, 320}},
                                           GeometryCase{"320x240+30+20", {30, 20, 320, 240}}));

TEST_F(ProgramWindow, DrawsOnlyFlatColoursAndSpins)
{
    ASSERT_NO_FATAL_FAILURE(start());
    std::vector<Image> frames;
    const Deadline deadline = after(kFrameLimit);
    while (frames.size() < 5 && Clock::now() < deadline) {
        std::optional<Image> image = x_->capture(window_);
        // Each frame is compared only with the one before it; a pose may come round again later.
        if (image && (frames.empty() || !(*image == frames.back())))
            frames.push_back(std::move(*image));
    }
    ASSERT_EQ(frames.size(), 5u) << "the picture stopped changing";
    for (const Image& frame : frames)
        EXPECT_FALSE(hasColour(frame, Colour::kOther)) << "a pixel is not flat black, red, green or blue";
}

TEST_F(ProgramWindow, StartsWithTheOutsideShowing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    EXPECT_TRUE(showsSetting(Setting::kStart));
}

TEST_F(ProgramWindow, MenuOpensAtThePressWithThreeEntriesAndCanBeDismissed)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const auto [x, y] = inWindow(0.25, 0.2);
    WindowId menu = 0;
    Rect rect;
    ASSERT_NO_FATAL_FAILURE(openMenu(x, y, menu, rect));
    EXPECT_EQ(rect.x, x);
    EXPECT_EQ(rect.y, y);

    // The menu draws itself as the pointer moves over its entries.
    int lines = 0;
    const Deadline deadline = after(kFrameLimit);
    // Goes round the entries until one capture shows all three lines together. A capture taken
    // before the menu has redrawn just leads to another round.
    for (int entry = 0; lines != 3 && Clock::now() < deadline; entry = (entry + 1) % 3) {
        x_->moveTo(rect.x + rect.width / 2, rect.y + (2 * entry + 1) * rect.height / 6);
        const std::optional<Image> image = x_->capture(menu);
        lines = image ? textLines(*image) : 0;
    }
    EXPECT_EQ(lines, 3) << "the menu does not show three lines of text";

    // A click with another button away from the menu closes it without a choice.
    const auto [outsideX, outsideY] = inWindow(0.9, 0.9);
    x_->click(outsideX, outsideY, kRightButton);
    ASSERT_TRUE(x_->waitUntilHidden(menu, after(kWindowLimit))) << "the menu stayed open";
    EXPECT_TRUE(showsSetting(Setting::kStart));
    EXPECT_TRUE(program_->running());
}

struct MenuStep {
    Entry entry;
    Setting then;
};

struct MenuCase {
    const char* name;
    std::vector<MenuStep> steps;
};

class ProgramMenu : public ProgramWindow, public ::testing::WithParamInterface<MenuCase> {};

TEST_P(ProgramMenu, ChoicesChangeThePicture)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // The steps run in one process, each starting from the setting the last one left.
    for (const MenuStep& step : GetParam().steps) {
        ASSERT_NO_FATAL_FAILURE(choose(step.entry));
        ASSERT_TRUE(showsSetting(step.then));
    }
    EXPECT_TRUE(program_->running());
}

// The last case reverses while culling is off, which must not change the picture, yet the choice
// must be remembered: turning culling on again gives kReversed, not kStart.
INSTANTIATE_TEST_SUITE_P(
    Sequences, ProgramMenu,
    ::testing::Values(
        MenuCase{"ReverseTwice", {{kReverseCulling, Setting::kReversed}, {kReverseCulling, Setting::kStart}}},
        MenuCase{"ToggleTwice", {{kToggleCulling, Setting::kCullingOff}, {kToggleCulling, Setting::kStart}}},
        MenuCase{"ReverseWhileCullingIsOff",
                 {{kToggleCulling, Setting::kCullingOff},
                  {kReverseCulling, Setting::kCullingOff},
                  {kToggleCulling, Setting::kReversed}}}),
    [](const ::testing::TestParamInfo<MenuCase>& info) { return std::string(info.param.name); });

TEST_F(ProgramWindow, QuitEndsTheProgramWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start());
    ASSERT_NO_FATAL_FAILURE(choose(kQuit));
    EXPECT_TRUE(exitsWith(0));
}

TEST_F(ProgramWindow, UpKeyEndsTheProgramWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start());
    // With no window manager, keys go to the window under the pointer.
    const auto [x, y] = inWindow(0.5, 0.5);
    x_->moveTo(x, y);
    ASSERT_TRUE(x_->pressKey(XK_Up));
    EXPECT_TRUE(exitsWith(0));
}

TEST_F(ProgramWindow, OtherKeysChangeNothing)
{
    ASSERT_NO_FATAL_FAILURE(start());
    const auto [x, y] = inWindow(0.5, 0.5);
    x_->moveTo(x, y);
    const KeySymbol keys[] = {XK_Down, XK_Left, XK_Right, XK_Prior, XK_Next, XK_Home, XK_End, XK_Insert,
                              XK_F1,   XK_F2,   XK_F3,    XK_F4,    XK_F5,   XK_F6,   XK_F7,  XK_F8,
                              XK_F9,   XK_F10,  XK_F11,   XK_F12,   XK_a,    XK_q,    XK_space, XK_Return,
                              XK_Escape};
    for (KeySymbol key : keys)
        ASSERT_TRUE(x_->pressKey(key)) << "no key for keysym " << key;
    // Watching frames first gives the keys time to act. Asking at once whether the program runs
    // could pass before it had handled them.
    EXPECT_TRUE(showsSetting(Setting::kStart));
    ASSERT_TRUE(program_->running()) << "a key other than Up ended the program";

    // The keys above went the same way as this one.
    ASSERT_TRUE(x_->pressKey(XK_Up));
    EXPECT_TRUE(exitsWith(0));
}

TEST_F(ProgramWindow, CloseRequestEndsTheProgramWithStatusZero)
{
    ASSERT_NO_FATAL_FAILURE(start());
    x_->requestClose(window_);
    EXPECT_TRUE(exitsWith(0));
}

// Only the width and height of the parameter are used.
class ProgramResize : public ProgramWindow, public ::testing::WithParamInterface<Rect> {};

TEST_P(ProgramResize, PictureRefitsTheNewSize)
{
    ASSERT_NO_FATAL_FAILURE(start());
    x_->resize(window_, GetParam().width, GetParam().height);
    // Read afresh, since rect_ still holds the size from the start.
    const std::optional<Rect> rect = x_->geometry(window_);
    ASSERT_TRUE(rect);
    EXPECT_EQ(rect->width, GetParam().width);
    EXPECT_EQ(rect->height, GetParam().height);
    EXPECT_TRUE(showsSetting(Setting::kStart));
}

// Wider than high, higher than wide, and square: aspect ratios of 2, 1/3 and 1, against 3/4 at the
// start.
INSTANTIATE_TEST_SUITE_P(Sizes, ProgramResize,
                         ::testing::Values(Rect{0, 0, 400, 200}, Rect{0, 0, 150, 450}, Rect{0, 0, 320, 320}));

// Uses no fixture and so needs no X server: it runs even where the other tests are skipped.
TEST(ProgramWithoutDisplay, ReportsItAndEndsWithStatusOne)
{
    Process program({QUENNIC_EXECUTABLE}, "");
    ASSERT_TRUE(program.started());
    const std::optional<int> status = program.waitForExit(kExitLimit);
    ASSERT_TRUE(status) << "the program is still running";
    EXPECT_EQ(*status, 1);
    EXPECT_NE(program.output().find("failed to open display"), std::string::npos) << program.output();
}

} // namespace
