// xwayland_test.cpp - the program as most Linux laptops now run it: an X
// client of Xwayland under a Wayland compositor, mutter, started headless on
// a session bus of the test's own and driven by its remote-desktop input,
// where a press outside X's windows reaches no X client at all.
#include "program_session.h"

#include <gio/gio.h>
#include <gtest/gtest.h>

#include <glob.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

// The compositor's one monitor.
constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;

constexpr char kWaylandDisplay[] = "quennic-test";

// Several of mutter's frames.
constexpr std::chrono::milliseconds kFrameSettle{100};

// How long a move onto X's windows may take to reach X before it is taken
// for one mutter dropped, as it drops a move that comes before it has drawn
// a frame since the last, and is sent again from where X has the pointer.
constexpr std::chrono::milliseconds kMoveAgain{2000};

// How long a choice of "Quit" may take to end the program.
constexpr std::chrono::milliseconds kPressLimit{1000 * kTimeScale};

// The left button, as Linux input events number it (BTN_LEFT).
constexpr int kLeftButton = 0x110;

// Further than any screen: a move this far up and left puts the pointer at
// the top left corner, from where moves by so much go to a point.
constexpr double kFarther = 20000.0;

bool onPath(const std::string& program)
{
    const char* path = std::getenv("PATH");
    std::string rest = path != nullptr ? path : "";
    while (!rest.empty()) {
        const std::string::size_type colon = rest.find(':');
        const std::string directory = rest.substr(0, colon);
        if (!directory.empty() && access((directory + "/" + program).c_str(), X_OK) == 0)
            return true;
        rest = colon == std::string::npos ? "" : rest.substr(colon + 1);
    }
    return false;
}

// What a process has written after `prefix`, to the end of that line, once
// it has; empty if it has not by the deadline.
std::optional<std::string> waitForLine(const Process& process, const std::string& prefix, Deadline deadline)
{
    do {
        const std::string output = process.output();
        const std::string::size_type at = output.find(prefix);
        const std::string::size_type end = at == std::string::npos ? at : output.find('\n', at);
        if (end != std::string::npos)
            return output.substr(at + prefix.size(), end - at - prefix.size());
        std::this_thread::sleep_for(kPollInterval);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

// The first file that matches the pattern, once there is one.
std::optional<std::string> waitForFile(const std::string& pattern, Deadline deadline)
{
    do {
        glob_t found = {};
        const bool any = glob(pattern.c_str(), 0, nullptr, &found) == 0 && found.gl_pathc > 0;
        const std::string first = any ? found.gl_pathv[0] : "";
        globfree(&found);
        if (any)
            return first;
        std::this_thread::sleep_for(kPollInterval);
    } while (Clock::now() < deadline);
    return std::nullopt;
}

// mutter's remote desktop: a session of its input, which lives as long as
// the connection to the bus that made it, so the test holds it.
class RemoteInput {
public:
    RemoteInput(const std::string& busAddress, Deadline deadline)
    {
        GError* error = nullptr;
        bus_ = g_dbus_connection_new_for_address_sync(
            busAddress.c_str(),
            static_cast<GDBusConnectionFlags>(G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                                              G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
            nullptr, nullptr, &error);
        if (bus_ == nullptr) {
            failure_ = std::string("cannot connect to the session bus: ") + error->message;
            g_error_free(error);
            return;
        }
        // mutter offers its remote desktop on the bus a moment after it starts.
        GVariant* reply = nullptr;
        while ((reply = call("/org/gnome/Mutter/RemoteDesktop", "org.gnome.Mutter.RemoteDesktop", "CreateSession",
                             nullptr)) == nullptr &&
               Clock::now() < deadline)
            std::this_thread::sleep_for(kPollInterval);
        if (reply == nullptr)
            return;
        const gchar* session = nullptr;
        g_variant_get(reply, "(&o)", &session);
        session_ = session;
        g_variant_unref(reply);
        failure_.clear();
        send("Start", nullptr);
        send("NotifyPointerMotionRelative", g_variant_new("(dd)", -kFarther, -kFarther));
    }

    ~RemoteInput()
    {
        if (!session_.empty())
            send("Stop", nullptr);
        if (bus_ != nullptr)
            g_object_unref(bus_);
    }

    RemoteInput(const RemoteInput&) = delete;
    RemoteInput& operator=(const RemoteInput&) = delete;

    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

    void moveTo(int x, int y)
    {
        send("NotifyPointerMotionRelative", g_variant_new("(dd)", double(x - x_), double(y - y_)));
        x_ = x;
        y_ = y;
    }

    // Takes X's word for where the pointer is, after a move that never came.
    void pointerIsAt(int x, int y)
    {
        x_ = x;
        y_ = y;
    }

    void click()
    {
        send("NotifyPointerButton", g_variant_new("(ib)", kLeftButton, TRUE));
        send("NotifyPointerButton", g_variant_new("(ib)", kLeftButton, FALSE));
    }

private:
    GVariant* call(const std::string& path, const char* interface, const char* method, GVariant* arguments)
    {
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_sync(bus_, "org.gnome.Mutter.RemoteDesktop", path.c_str(), interface,
                                                      method, arguments, nullptr, G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                                                      &error);
        if (reply == nullptr) {
            failure_ = std::string("mutter's remote desktop: ") + method + ": " + error->message;
            g_error_free(error);
        }
        return reply;
    }

    void send(const char* method, GVariant* arguments)
    {
        if (GVariant* reply = call(session_, "org.gnome.Mutter.RemoteDesktop.Session", method, arguments))
            g_variant_unref(reply);
    }

    GDBusConnection* bus_ = nullptr;
    std::string session_;
    std::string failure_;
    int x_ = 0, y_ = 0;
};

class Xwayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        const std::pair<const char*, const char*> needed[] = {
            {"mutter", "mutter"}, {"Xwayland", "xwayland"}, {"dbus-daemon", "dbus-daemon"}};
        for (const auto& [program, package] : needed)
            if (!onPath(program))
                GTEST_SKIP() << program << " not found; install the " << package << " package";

        char directory[] = "/tmp/quennic-wayland-XXXXXX";
        ASSERT_NE(mkdtemp(directory), nullptr);
        runtimeDirectory_ = directory;
        bus_ = std::make_unique<Process>(std::vector<std::string>{"dbus-daemon", "--session", "--nofork", "--print-address"},
                                         "");
        const std::optional<std::string> address = waitForLine(*bus_, "unix:", after(kWindowManagerLimit));
        ASSERT_TRUE(address) << "the session bus did not start: " << bus_->output();
        busAddress_ = "unix:" + *address;
        compositor_ = std::make_unique<Process>(
            std::vector<std::string>{"mutter", "--wayland", "--headless", "--sm-disable", "--wayland-display",
                                     kWaylandDisplay, "--virtual-monitor",
                                     std::to_string(kScreenWidth) + "x" + std::to_string(kScreenHeight)},
            "", environment());
        const std::optional<std::string> display =
            waitForLine(*compositor_, "Using public X11 display ", after(kWindowManagerLimit));
        ASSERT_TRUE(display) << "mutter started no Xwayland: " << compositor_->output();
        display_ = display->substr(0, display->find(','));
        const std::optional<std::string> authority =
            waitForFile(runtimeDirectory_ + "/.mutter-Xwaylandauth.*", after(kWindowManagerLimit));
        ASSERT_TRUE(authority) << "mutter made no Xwayland authority file: " << compositor_->output();
        authority_ = *authority;
        // This process's own X connections use it as well.
        setenv("XAUTHORITY", authority_.c_str(), 1);
        x_ = std::make_unique<XClient>(display_);
        ASSERT_TRUE(x_->ok()) << x_->failure() << "; mutter said: " << compositor_->output();
    }

    void TearDown() override
    {
        program_.reset();
        input_.reset();
        x_.reset();
        compositor_.reset();
        bus_.reset();
        unsetenv("XAUTHORITY");
        if (!runtimeDirectory_.empty())
            std::system(("rm -rf '" + runtimeDirectory_ + "'").c_str());
    }

    std::vector<std::string> environment() const
    {
        return {"XDG_RUNTIME_DIR=" + runtimeDirectory_, "DBUS_SESSION_BUS_ADDRESS=" + busAddress_,
                "XAUTHORITY=" + authority_};
    }

    // mutter takes a move in at its next frame and a press at once: a move
    // to a point on X's windows is waited for, as X sees it, before anything
    // else is sent.
    ::testing::AssertionResult moveTo(int x, int y)
    {
        input_->moveTo(x, y);
        const Deadline deadline = after(kWindowLimit);
        Deadline again = after(kMoveAgain);
        XClient::PointerPlace place;
        while (Clock::now() < deadline) {
            place = x_->pointer();
            if (place.x == x && place.y == y)
                return ::testing::AssertionSuccess();
            if (Clock::now() >= again) {
                input_->pointerIsAt(place.x, place.y);
                input_->moveTo(x, y);
                again = after(kMoveAgain);
            }
            std::this_thread::sleep_for(kPollInterval);
        }
        return ::testing::AssertionFailure() << "the pointer never got to (" << x << ", " << y << "); X has it at ("
                                             << place.x << ", " << place.y << ")";
    }

    // Starts the program and opens its menu with a click in its window.
    void startAndOpenMenu(Rect& window, WindowId& menu, Rect& menuRect)
    {
        program_ = std::make_unique<Process>(std::vector<std::string>{QUENNIC_PROGRAM, "-geometry", "240x320+0+0"},
                                             display_, environment());
        const std::optional<WindowId> found = x_->waitForWindow(kTitle, after(kWindowLimit));
        ASSERT_TRUE(found) << "no window; the program said: " << program_->output();
        ASSERT_TRUE(x_->waitUntilFramed(*found, after(kWindowLimit)));
        window = x_->geometry(*found).value_or(Rect{});
        // Once it has drawn, the compositor shows it, and a press there is the program's.
        const Deadline deadline = after(kFrameLimit);
        std::optional<Image> frame;
        while (!(frame && showsBox(*frame)) && Clock::now() < deadline)
            frame = x_->capture(*found);
        ASSERT_TRUE(frame && showsBox(*frame)) << "the window never showed the box";
        // A remote desktop asked for while mutter is still starting takes no
        // input: it is asked for once mutter shows a window.
        input_ = std::make_unique<RemoteInput>(busAddress_, after(kWindowManagerLimit));
        ASSERT_TRUE(input_->ok()) << input_->failure();
        ASSERT_TRUE(moveTo(window.x + 40, window.y + 40));
        input_->click();
        const std::optional<WindowId> popup = x_->waitForWindow("freeglut menu", after(kWindowLimit));
        ASSERT_TRUE(popup) << "the menu did not open";
        menu = *popup;
        menuRect = x_->geometry(menu).value_or(Rect{});
        // The program draws the menu's entries once it has its pointer grab;
        // until Xwayland has that, a move may not reach it.
        const Deadline drawn = after(kFrameLimit);
        std::optional<Image> image;
        while (!(image && textLines(*image) == 3) && Clock::now() < drawn)
            image = x_->capture(menu);
        ASSERT_TRUE(image && textLines(*image) == 3) << "the menu never showed its entries";
    }

    ::testing::AssertionResult quitsFromTheMenu(const Rect& menuRect)
    {
        const auto [quitX, quitY] = entryCentre(menuRect, kQuit);
        if (::testing::AssertionResult moved = moveTo(quitX, quitY); !moved)
            return moved;
        input_->click();
        const std::optional<int> status = program_->waitForExit(kExitLimit);
        if (status == 0)
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << (status ? "the program ended with status " + std::to_string(*status)
                                                        : std::string("\"Quit\" did not end the program"));
    }

    std::string runtimeDirectory_;
    std::string busAddress_;
    std::string display_;
    std::string authority_;
    std::unique_ptr<Process> bus_;
    std::unique_ptr<Process> compositor_;
    std::unique_ptr<XClient> x_;
    std::unique_ptr<RemoteInput> input_;
    std::unique_ptr<Process> program_;
};

// A press on the compositor's bare desktop reaches no X client: the menu
// closes as the pointer leaves X's windows for it, and opens and chooses
// as ever afterwards.
TEST_F(Xwayland, MenuClosesWhenThePointerLeavesForTheDesktop)
{
    Rect window, menuRect;
    WindowId menu = 0;
    ASSERT_NO_FATAL_FAILURE(startAndOpenMenu(window, menu, menuRect));
    // Off "Quit", which the press would choose if it came to the menu. X
    // cannot see the move off its windows; mutter takes it only once it has
    // drawn a frame since the last (at 60 a second), which no client sees.
    const auto [quitX, quitY] = entryCentre(menuRect, kQuit);
    ASSERT_TRUE(moveTo(quitX, quitY));
    std::this_thread::sleep_for(kFrameSettle);
    input_->moveTo(kScreenWidth - 40, kScreenHeight - 40);
    input_->click();
    ASSERT_TRUE(x_->waitUntilHidden(menu, after(kWindowLimit))) << "the menu stayed open";
    EXPECT_FALSE(program_->waitForExit(kPressLimit)) << "the press on the desktop chose \"Quit\"";

    ASSERT_TRUE(moveTo(window.x + 40, window.y + 40));
    input_->click();
    ASSERT_TRUE(x_->waitForWindow("freeglut menu", after(kWindowLimit))) << "the menu did not open again";
    EXPECT_TRUE(quitsFromTheMenu(x_->geometry(menu).value_or(Rect{})));
}

// Moving between X's own windows is no leaving: over the program's window
// outside the menu and back, the menu stays open and chooses.
TEST_F(Xwayland, MenuStaysOpenWhileThePointerMovesOverTheWindow)
{
    Rect window, menuRect;
    WindowId menu = 0;
    ASSERT_NO_FATAL_FAILURE(startAndOpenMenu(window, menu, menuRect));
    ASSERT_TRUE(moveTo(menuRect.x + menuRect.width / 2, menuRect.y + menuRect.height / 2));
    ASSERT_TRUE(moveTo(window.x + window.width - 20, window.y + window.height - 20));
    EXPECT_TRUE(quitsFromTheMenu(menuRect));
}

} // namespace
