// start_test.cpp - the program started again and again on an X server that
// nothing else is connected to, as a kiosk's or a handheld's session runs it.
// The test watches the screen from outside, through the server's file of it:
// a connection of its own would keep the server from resetting.
#include "session_test.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>

namespace {

// Enough starts to catch a start-up that fails one time in twenty.
constexpr int kStarts = 60;

bool screenShowsBox(const XServer& server)
{
    const std::optional<Image> screen = server.screenFromOutside();
    return screen && showsBox(*screen);
}

// Waits until the screen shows the box, or the program ends; empty if it
// showed, else what went wrong.
std::string waitForBox(const XServer& server, Process& program)
{
    const Deadline deadline = after(kWindowLimit);
    while (Clock::now() < deadline) {
        if (screenShowsBox(server))
            return "";
        if (!program.running())
            return "the program ended: " + program.output();
        std::this_thread::sleep_for(kPollInterval);
    }
    return "the screen never showed the box";
}

// Each start must draw the box, and never leave the server with no client
// before it has: a server resets then, and refuses the connection that comes
// during the reset, which a fast machine makes rare and a slow one common.
TEST(ServerWithNoOtherClient, EveryStartDrawsTheBoxWithoutResettingTheServer)
{
    SKIP_UNDER_WINE("Wine's own desktop process holds the X connection there, and the program opens none");
    XServer server(320, 240, XServer::WhenEmpty::kResets);
    if (!server.ok())
        GTEST_SKIP() << server.failure();
    int failed = 0;
    std::string firstFailure;
    for (int start = 1; start <= kStarts; ++start) {
        const int emptied = server.timesEmptied();
        {
            Process program({QUENNIC_PROGRAM, "-geometry", "160x120+0+0"}, server.display());
            ASSERT_TRUE(program.started());
            std::string failure = waitForBox(server, program);
            if (failure.empty() && server.timesEmptied() != emptied)
                failure = "the server was left with no client while the program started, and reset";
            if (!failure.empty() && failed++ == 0)
                firstFailure = "start " + std::to_string(start) + ": " + failure;
        }
        // The program's end leaves the server with no client, and its window
        // goes: the next start must draw its own, on a server reset afresh.
        const Deadline deadline = after(kExitLimit);
        while ((server.timesEmptied() == emptied || screenShowsBox(server)) && Clock::now() < deadline)
            std::this_thread::sleep_for(kPollInterval);
        ASSERT_GT(server.timesEmptied(), emptied) << "the server kept a client after the program ended";
        ASSERT_FALSE(screenShowsBox(server)) << "the box stayed on the screen after the program ended";
    }
    EXPECT_EQ(failed, 0) << failed << " of " << kStarts << " starts failed; the first, " << firstFailure;
}

} // namespace
