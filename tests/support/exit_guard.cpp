// exit_guard.cpp - makes a test fail when the code under test ends the
// process in the middle of it. Without this, an exit(0) from a callback that
// should have done nothing would end the run with status 0, and pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

namespace {

const ::testing::TestInfo* runningTest = nullptr;

class ExitGuard : public ::testing::EmptyTestEventListener {
    void OnTestStart(const ::testing::TestInfo& info) override { runningTest = &info; }
    void OnTestEnd(const ::testing::TestInfo&) override { runningTest = nullptr; }
};

void failIfATestWasCutShort()
{
    // A death test's child is expected to exit; its parent judges how.
    if (runningTest && !::testing::internal::InDeathTestChild()) {
        std::fprintf(stderr, "the process exited during %s.%s\n", runningTest->test_suite_name(),
                     runningTest->name());
        _exit(1);
    }
}

const bool installed = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new ExitGuard);
    std::atexit(failIfATestWasCutShort);
    return true;
}();

} // namespace
