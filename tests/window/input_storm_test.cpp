// input_storm_test.cpp - the built quennic executable under a long, seeded
// random run of what a user does: menu choices, menus opened and dismissed,
// other keys, pointer moves and clicks, and resizes. A model of the two
// settings says what each frame must show after every choice.
#include "session_test.h"

#include <X11/keysym.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

namespace {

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

class InputStorm : public SessionTest {
protected:
    int between(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }

    // A point in the window between these percentages of its size, drawn x
    // first, so that a seed gives the same run with any compiler.
    std::pair<int, int> pointIn(int lowPercent, int highPercent)
    {
        const double fx = between(lowPercent, highPercent) / 100.0;
        const double fy = between(lowPercent, highPercent) / 100.0;
        return session_->inWindow(fx, fy);
    }

    // A point in the window's upper left, where a menu opened there fits on the screen.
    std::pair<int, int> menuPoint() { return pointIn(5, 60); }

    // Does one action and says what went wrong, if anything.
    std::string step(Action action, Model& model)
    {
        switch (action) {
        case kToggle:
        case kReverse: {
            const std::string failure = session_->choose(action == kToggle ? kToggleCulling : kReverseCulling,
                                                         menuPoint());
            if (!failure.empty())
                return failure;
            (action == kToggle ? model.culling : model.frontFaceCCW) ^= true;
            return session_->watchFor(model.showing());
        }
        case kDismissMenu: {
            WindowId menu = 0;
            Rect rect;
            const auto [x, y] = menuPoint();
            const std::string failure = session_->openMenu(x, y, menu, rect);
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
            const auto [x, y] = pointIn(0, 99);
            session_->x().moveTo(x, y);
            return "";
        }
        case kOtherButton: {
            const auto [x, y] = pointIn(0, 99);
            session_->x().click(x, y, static_cast<unsigned int>(between(2, 5)));
            return "";
        }
        case kResize: {
            // No smaller than a menu, no larger than fits on the screen
            // from where the window is (under Wine, inside its own frame).
            const int width = between(160, kScreenWidth - session_->rect().x);
            const int height = between(160, kScreenHeight - session_->rect().y);
            const std::string failure = session_->resize(width, height);
            return failure.empty() ? session_->watchFor(model.showing()) : failure;
        }
        default:
            return "no such action";
        }
    }

    std::mt19937 random_;
};

TEST_F(InputStorm, EveryChoiceShowsTheSettingTheModelExpects)
{
    const auto seed = static_cast<unsigned int>(fromEnvironment("QUENNIC_STORM_SEED", kDefaultSeed));
    const auto steps = static_cast<int>(fromEnvironment("QUENNIC_STORM_STEPS", kDefaultSteps));
    random_.seed(seed);
    SCOPED_TRACE("replay with QUENNIC_STORM_SEED=" + std::to_string(seed));

    ASSERT_TRUE(succeeded(session_->start("240x320+0+0")));
    Model model;
    for (int i = 0; i < steps; ++i) {
        const auto action = static_cast<Action>(between(0, kActionCount - 1));
        const std::string failure = step(action, model);
        ASSERT_EQ(failure, "") << "step " << i << ", " << actionName(action);
        ASSERT_TRUE(session_->program().running()) << "step " << i << ", " << actionName(action)
                                                  << " ended the program: " << session_->program().output();
    }

    ASSERT_TRUE(succeeded(session_->watchFor(model.showing())));
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
    EXPECT_EQ(session_->program().output(), "");
}

} // namespace
