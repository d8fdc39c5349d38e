// input_storm_test.cpp - the built quennic executable under a long, seeded
// random run of what a user does: menu choices, menus opened and dismissed,
// other keys, pointer moves and clicks, and resizes. A model of the two
// settings says what each frame must show after every choice.
#include "program_session.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr unsigned int kDefaultSeed = 20261222;
constexpr int kDefaultSteps = 300;

// QUENNIC_STORM_SEED replays a run; QUENNIC_STORM_STEPS makes it longer.
unsigned long fromEnvironment(const char* name, unsigned long fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? std::strtoul(value, nullptr, 10) : fallback;
}

// Culling and the winding, as the menu choices so far have left them.
struct Model {
    bool culling = true;
    bool frontFaceCCW = true;

    Setting showing() const
    {
        if (!culling)
            return Setting::kCullingOff;
        return frontFaceCCW ? Setting::kStart : Setting::kReversed;
    }
};

enum Action { kToggle, kReverse, kDismissMenu, kOtherKey, kMove, kOtherButton, kResize, kActionCount };

const char* actionName(Action action)
{
    switch (action) {
    case kToggle:
        return "Toggle Culling";
    case kReverse:
        return "Reverse Culling";
    case kDismissMenu:
        return "menu opened and dismissed";
    case kOtherKey:
        return "a key other than Up";
    case kMove:
        return "pointer move";
    case kOtherButton:
        return "click with another button";
    case kResize:
        return "resize";
    default:
        return "?";
    }
}

const KeySymbol kOtherKeys[] = {XK_Down, XK_Left, XK_Right, XK_Prior, XK_Next, XK_Home,  XK_End,
                                XK_F1,   XK_F10,  XK_F12,   XK_a,     XK_q,    XK_space, XK_Return,
                                XK_Escape, XK_Tab};

class InputStorm : public ::testing::Test {
protected:
    void SetUp() override
    {
        session_ = std::make_unique<ProgramSession>(QUENNIC_EXECUTABLE, kScreenWidth, kScreenHeight);
        if (!session_->hasServer())
            GTEST_SKIP() << session_->serverFailure();
        ASSERT_TRUE(session_->connect().empty());
    }

    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // A point in the window's upper left, where a menu opened there fits on the screen.
    std::pair<int, int> menuPoint() { return session_->inWindow(between(5, 60) / 100.0, between(5, 60) / 100.0); }

    // Does one action and says what went wrong, if anything.
    std::string step(Action action, Model& model)
    {
        switch (action) {
        case kToggle:
        case kReverse: {
            WindowId menu = 0;
            Rect rect;
            const auto [x, y] = menuPoint();
            std::string failure = session_->openMenu(x, y, menu, rect);
            if (!failure.empty())
                return failure;
            const auto [entryX, entryY] = entryCentre(rect, action == kToggle ? kToggleCulling : kReverseCulling);
            session_->x().moveTo(entryX, entryY);
            session_->x().click(entryX, entryY);
            if (!session_->x().waitUntilHidden(menu, after(kWindowLimit)))
                return "the menu stayed open";
            (action == kToggle ? model.culling : model.frontFaceCCW) ^= true;
            return session_->watchFor(model.showing());
        }
        case kDismissMenu: {
            WindowId menu = 0;
            Rect rect;
            const auto [x, y] = menuPoint();
            std::string failure = session_->openMenu(x, y, menu, rect);
            if (!failure.empty())
                return failure;
            // The menu opens at the press, so above and left of it is the window.
            const Rect& window = session_->rect();
            const int outsideX = between(window.x, rect.x - 1);
            const int outsideY = between(window.y, rect.y - 1);
            session_->x().click(outsideX, outsideY, static_cast<unsigned int>(between(2, 3)));
            return session_->x().waitUntilHidden(menu, after(kWindowLimit)) ? "" : "the menu stayed open";
        }
        case kOtherKey:
            return session_->x().pressKey(kOtherKeys[between(0, std::size(kOtherKeys) - 1)]) ? "" : "no such key";
        case kMove: {
            const auto [x, y] = session_->inWindow(between(0, 99) / 100.0, between(0, 99) / 100.0);
            session_->x().moveTo(x, y);
            return "";
        }
        case kOtherButton: {
            const auto [x, y] = session_->inWindow(between(0, 99) / 100.0, between(0, 99) / 100.0);
            session_->x().click(x, y, static_cast<unsigned int>(between(2, 5)));
            return "";
        }
        case kResize: {
            // No smaller than a menu, no larger than the screen.
            std::string failure = session_->resize(between(160, kScreenWidth), between(160, kScreenHeight));
            return failure.empty() ? session_->watchFor(model.showing()) : failure;
        }
        default:
            return "no such action";
        }
    }

    std::unique_ptr<ProgramSession> session_;
    std::mt19937 random_;
};

TEST_F(InputStorm, EveryChoiceShowsTheSettingTheModelExpects)
{
    const auto seed = static_cast<unsigned int>(fromEnvironment("QUENNIC_STORM_SEED", kDefaultSeed));
    const auto steps = static_cast<int>(fromEnvironment("QUENNIC_STORM_STEPS", kDefaultSteps));
    random_.seed(seed);
    SCOPED_TRACE("replay with QUENNIC_STORM_SEED=" + std::to_string(seed));

    ASSERT_TRUE(session_->start("240x320+0+0").empty());
    Model model;
    for (int i = 0; i < steps; ++i) {
        const auto action = static_cast<Action>(between(0, kActionCount - 1));
        const std::string failure = step(action, model);
        ASSERT_EQ(failure, "") << "step " << i << ", " << actionName(action);
        ASSERT_TRUE(session_->program().running()) << "step " << i << ", " << actionName(action)
                                                  << " ended the program: " << session_->program().output();
    }

    ASSERT_EQ(session_->watchFor(model.showing()), "");
    const auto [x, y] = session_->inWindow(0.5, 0.5);
    session_->x().moveTo(x, y);
    ASSERT_TRUE(session_->x().pressKey(XK_Up));
    EXPECT_EQ(session_->program().waitForExit(kExitLimit), 0);
    EXPECT_EQ(session_->program().output(), "");
}

} // namespace
