// no_console_test.cpp - the Windows program started as Explorer, a shortcut
// or the Start menu start it, with no console and no standard handles (under
// Wine, through no_console_start.exe): it shows the box as from a console,
// and what it would have written, a refusal say, waits in a message box.
#include "session_test.h"

#include <X11/keysym.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// The program and the starter as Windows paths, on Wine's Z: drive, which
// is the Unix root.
std::string windowsPath(std::string path)
{
    for (char& c : path)
        if (c == '/')
            c = '\\';
    return "Z:" + path;
}

// The command that starts the program with no console.
std::vector<std::string> startedWithoutConsole()
{
    std::vector<std::string> command = {QUENNIC_TEST_WINE};
    command.push_back(QUENNIC_NO_CONSOLE_START);
    command.push_back(windowsPath(QUENNIC_WINDOWS_PROGRAM));
    return command;
}

TEST(NoConsole, StartsAndShowsTheBox)
{
    ProgramSession session(startedWithoutConsole(), SessionTest::kScreenWidth, SessionTest::kScreenHeight);
    ASSERT_TRUE(session.hasServer()) << session.serverFailure();
    ASSERT_TRUE(succeeded(session.connect()));
    ASSERT_TRUE(succeeded(session.startWith({})));
    EXPECT_TRUE(succeeded(session.watchFor(Setting::kStart)));
    EXPECT_TRUE(succeeded(session.quitWithUp()));
}

// A refused command line, and a window system that can make no context:
// where the line cannot be written, it is shown in a message box, which stays
// until the user dismisses it, and then the program ends with status 1.
TEST(NoConsole, AFatalLineIsShownInAMessageBox)
{
    ProgramSession session(startedWithoutConsole(), SessionTest::kScreenWidth, SessionTest::kScreenHeight);
    ASSERT_TRUE(session.hasServer()) << session.serverFailure();
    ASSERT_TRUE(succeeded(session.connect()));
    std::vector<std::string> argv = startedWithoutConsole();
    argv.push_back("--bogus");
    Process program(argv, session.display());
    ASSERT_TRUE(program.started());
    const std::optional<WindowId> box = session.x().waitForWindow(kTitle, after(kWindowLimit));
    ASSERT_TRUE(box) << "no message box titled \"" << kTitle << "\"; the program said: " << program.output();
    EXPECT_TRUE(program.running()) << "the program ended before the message box was dismissed";
    EXPECT_EQ(program.output(), "") << "the line went somewhere nobody sees it";

    // Enter chooses the box's one button, once the box is Windows' active
    // window: as before any key under Wine, it is clicked with the right
    // button first, and Enter pressed again until the program ends.
    const std::optional<Rect> rect = session.x().geometry(*box);
    ASSERT_TRUE(rect);
    std::optional<int> status;
    for (const Deadline deadline = after(kExitLimit); !status && Clock::now() < deadline;) {
        session.x().click(rect->x + rect->width / 2, rect->y + 4, 3);
        ASSERT_TRUE(session.x().pressKey(XK_Return));
        status = program.waitForExit(kWineKeyAgain);
    }
    ASSERT_TRUE(status) << "Enter did not dismiss the message box";
    EXPECT_EQ(*status, 1);
}

} // namespace
