// session_test.h - what the window tests share: a fixture with the program's
// own X server, and a session step's result as an assertion.
#pragma once

#include "program_session.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <string>

inline ::testing::AssertionResult succeeded(const std::string& failure)
{
    if (failure.empty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << failure;
}

// Skips a test of what a Windows program under Wine cannot show, saying why;
// a null `why` is a case that Wine shows, which runs.
#define SKIP_UNDER_WINE(why)                                                                                           \
    do {                                                                                                               \
        const char* const skipReason = (why);                                                                          \
        if (kUnderWine && skipReason != nullptr)                                                                       \
            GTEST_SKIP() << "under Wine: " << skipReason;                                                              \
    } while (false)

// A parameterised case's name in the test's, from its `name` field.
template <typename Case>
std::string caseName(const ::testing::TestParamInfo<Case>& test)
{
    return test.param.name;
}

// On Windows -geometry places the window's frame, and a window as large as
// the screen keeps its frame on it too: the client area is within this
// much of the place, and of the screen's size.
constexpr int kMostWindowsFrame = 40;

// A place or side of the program's window against the one expected: the
// same, or under Wine, where it is `framed`, within the frame of it.
inline void expectFramed(int side, int expected, bool framed)
{
    if (kUnderWine && framed) {
        EXPECT_LE(std::abs(side - expected), kMostWindowsFrame) << side << " for " << expected;
        return;
    }
    EXPECT_EQ(side, expected);
}

// An X server with a 640 x 480 screen and a client on it; each test starts
// the program itself. Skips, naming the package, where Xvfb is missing.
class SessionTest : public ::testing::Test {
public:
    static constexpr int kScreenWidth = 640;
    static constexpr int kScreenHeight = 480;

protected:
    void SetUp() override
    {
        session_ = std::make_unique<ProgramSession>(std::vector<std::string>{QUENNIC_PROGRAM}, kScreenWidth, kScreenHeight);
        if (!session_->hasServer())
            GTEST_SKIP() << session_->serverFailure();
        ASSERT_TRUE(succeeded(session_->connect()));
    }

    std::unique_ptr<ProgramSession> session_;
};
