// command_line_test.cpp - the command lines people type by mistake, and the
// ones that must go on working, given to the built quennic executable on its
// own X server: how it ends, what it says, and that no signal ends it.
#include "session_test.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kFirstSignalStatus = 128;

// About the size of a command line pasted by mistake.
const std::string kLongArgument(100 * 1024, '7');

using CommandLine = SessionTest;

struct RefusedCase {
    const char* name;
    std::vector<std::string> arguments;
    const char* message;
    std::vector<std::string> environment = {};
    // A shell redirection of the program's standard output, if any.
    const char* redirect = nullptr;
    // Why a Windows program cannot be given this, if it cannot.
    const char* notOnWindows = nullptr;
};

void PrintTo(const RefusedCase& c, std::ostream* out)
{
    *out << c.name;
}

class RefusedCommandLine : public CommandLine, public ::testing::WithParamInterface<RefusedCase> {};

// Each ends at once with status 1 and one line that says what is wrong: no
// signal, no raw X protocol error and no window.
TEST_P(RefusedCommandLine, EndsWithStatusOneAndOneLine)
{
    const RefusedCase& c = GetParam();
    SKIP_UNDER_WINE(c.notOnWindows);
    std::vector<std::string> argv = {QUENNIC_PROGRAM};
    if (c.redirect != nullptr)
        argv = {"sh", "-c", std::string("exec \"$0\" \"$@\" ") + c.redirect, QUENNIC_PROGRAM};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    Process program(argv, session_->display(), c.environment);
    ASSERT_TRUE(program.started());
    const std::optional<int> status = program.waitForExit(kExitLimit);
    ASSERT_TRUE(status) << "the program is still running";
    EXPECT_LT(*status, kFirstSignalStatus) << "ended by signal " << *status - kFirstSignalStatus;
    EXPECT_EQ(*status, 1);

    const std::string output = program.output();
    EXPECT_NE(output.find(GetParam().message), std::string::npos) << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "not one line: " << output;
    EXPECT_LT(output.size(), 300u) << "a long line: " << output.substr(0, 300) << "...";
}

const char kExpectedForm[] = "\": expected [=][WxH][{+-}X{+-}Y] in whole numbers, with a width and height from 1 to 32767"
                             " and a place from -32768 to 32767";

INSTANTIATE_TEST_SUITE_P(
    Mistakes, RefusedCommandLine,
    ::testing::Values(
        RefusedCase{"LargerThanTheRendererDraws", {"-geometry", "32767x32767"},
                    "quennic: -geometry size 32767x32767 is larger than this renderer can draw; expected at most "},
        RefusedCase{"PastTheXLimit", {"-geometry", "65535x65535"}, kExpectedForm},
        RefusedCase{"FarPastTheXLimit", {"-geometry", "99999x99999"}, kExpectedForm},
        RefusedCase{"Garbage", {"-geometry", "garbage"}, "quennic: -geometry \"garbage\": expected"},
        RefusedCase{"OnlyTheX", {"-geometry", "x"}, "quennic: -geometry \"x\": expected"},
        RefusedCase{"NoHeight", {"-geometry", "300x"}, "quennic: -geometry \"300x\": expected"},
        RefusedCase{"ZeroSize", {"-geometry", "0x0"}, "quennic: -geometry \"0x0\": expected"},
        RefusedCase{"LongValue", {"-geometry", kLongArgument}, "7777...\": expected", {}, nullptr,
                    "a Windows command line holds at most 32,767 characters"},
        RefusedCase{"GeometryWithoutValue", {"-geometry"}, "-geometry parameter must be followed"},
        RefusedCase{"DisplayWithoutValue", {"-display"}, "-display parameter must be followed"},
        RefusedCase{"DisplayWithNoServer", {"-display", ":65000"}, "quennic: failed to open display ':65000'", {}, nullptr,
                    "on Windows -display names a display device, not an X server"},
        RefusedCase{"PlaceOutsideX", {"-geometry", "100x100+99999999999+0"}, kExpectedForm},
        RefusedCase{"PlaceJustOutsideX", {"-geometry", "100x100-32769+0"}, kExpectedForm},
        RefusedCase{"DoubleDashGeometry", {"--geometry", "240x320"},
                    "quennic: unknown option \"--geometry\"; see quennic --help"},
        RefusedCase{"GeometryWithEquals", {"-geometry=240x320"},
                    "quennic: unknown option \"-geometry=240x320\"; see quennic --help"},
        RefusedCase{"UnknownLongOption", {"--bogus"}, "quennic: unknown option \"--bogus\"; see quennic --help"},
        RefusedCase{"ShortHelp", {"-h"}, "quennic: unknown option \"-h\"; see quennic --help"},
        RefusedCase{"StrayArgument", {kLongArgument, "-geometry", "240x320+0+0"},
                    "quennic: unexpected argument \"7777777777777777777777777777777777777777...\"; see quennic --help", {},
                    nullptr, "a Windows command line holds at most 32,767 characters"},
        // Xvfb, as most X servers today, makes no indirect GLX contexts.
        RefusedCase{"IndirectWithNoIndirectGlx", {"-indirect"},
                    "quennic: the X server cannot make the indirect OpenGL context -indirect asks for; run without "
                    "-indirect",
                    {}, nullptr, "Windows has no GLX, so no indirect contexts"},
        RefusedCase{"NoFixedFunctionPipeline", {}, "cannot draw fixed-function OpenGL, which the box is drawn with",
                    {"MESA_GL_VERSION_OVERRIDE=3.2FC"}, nullptr,
                    "Wine's WGL makes a compatibility context whatever version Mesa is told to report"},
        RefusedCase{"HelpIntoAFullDevice", {"--help"}, "quennic: write error: No space left on device", {},
                    ">/dev/full"},
        RefusedCase{"VersionIntoAClosedOutput", {"--version"}, "quennic: write error: Bad file descriptor", {},
                    ">&-"}),
    caseName<RefusedCase>);

struct KeptCase {
    const char* name;
    std::vector<std::string> arguments;
    int width, height;
    std::optional<std::pair<int, int>> place; // where the window must be, if it says
    const char* notOnWindows = nullptr;       // why a Windows program cannot show this, if it cannot
};

void PrintTo(const KeptCase& c, std::ostream* out)
{
    *out << c.name;
}

class KeptCommandLine : public CommandLine, public ::testing::WithParamInterface<KeptCase> {};

// Each opens the window at the size it asks for, or the screen's where that
// is smaller, draws the box, says nothing, and ends with status 0 on Up.
TEST_P(KeptCommandLine, OpensTheWindowAndQuitsWithStatusZero)
{
    const KeptCase& c = GetParam();
    SKIP_UNDER_WINE(c.notOnWindows);
    ASSERT_TRUE(succeeded(session_->startWith(c.arguments)));
    expectFramed(session_->rect().width, c.width, c.width == SessionTest::kScreenWidth);
    expectFramed(session_->rect().height, c.height, c.height == SessionTest::kScreenHeight);
    if (c.place) {
        expectFramed(session_->rect().x, c.place->first, true);
        expectFramed(session_->rect().y, c.place->second, true);
    }
    EXPECT_TRUE(succeeded(session_->watchFor(Setting::kStart)));
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
    EXPECT_EQ(session_->program().output(), "");
}

INSTANTIATE_TEST_SUITE_P(
    Working, KeptCommandLine,
    ::testing::Values(KeptCase{"Size", {"-geometry", "240x320"}, 240, 320, std::nullopt},
                      KeptCase{"SizeAndPlace", {"-geometry", "=320x240+10+10"}, 320, 240, {{10, 10}}},
                      KeptCase{"OnlyAPlace", {"-geometry", "+30+20"}, 300, 300, {{30, 20}}},
                      KeptCase{"Iconic", {"-iconic", "-geometry", "240x320+0+0"}, 240, 320, {{0, 0}},
                               "Windows, and so Wine, starts an -iconic window minimised, with no window manager too"},
                      KeptCase{"Sync", {"-sync", "-geometry", "240x320+0+0"}, 240, 320, {{0, 0}}},
                      KeptCase{"DirectAndGlDebug", {"-direct", "-gldebug", "-geometry", "240x320+0+0"}, 240, 320, {{0, 0}}},
                      KeptCase{"PlaceAtTheEdgesOfX", {"-geometry", "240x320-32768+32767"}, 240, 320, std::nullopt,
                               "Wine does not show a window placed wholly off the screen"},
                      KeptCase{"LargerThanTheScreen", {"-geometry", "1000x700+0+0"}, SessionTest::kScreenWidth, SessionTest::kScreenHeight,
                               {{0, 0}},
                               "Wine's frame puts a window of the screen's size partly past the screen, where X cannot read it back"},
                      KeptCase{"WiderThanTheScreen", {"-geometry", "2000x200+0+0"}, SessionTest::kScreenWidth, 200, {{0, 0}},
                               "Wine's frame puts a window of the screen's size partly past the screen, where X cannot read it back"}),
    caseName<KeptCase>);

// A window manager or a script may make the window larger than the renderer
// draws: the program must keep running, bring it back within the screen,
// answer the menu, and draw again once the window is a size it can draw.
TEST_F(CommandLine, ResizePastTheLimitWhileRunningIsUndone)
{
    constexpr int kHuge = 32767;
    ASSERT_TRUE(succeeded(session_->start("240x320+0+0")));
    session_->x().resize(session_->window(), kHuge, kHuge);

    std::optional<Rect> rect;
    const Deadline deadline = after(kWindowLimit);
    do
        rect = session_->x().geometry(session_->window());
    while (rect && (rect->width > kScreenWidth || rect->height > kScreenHeight) && Clock::now() < deadline);
    if (!rect) {
        const std::optional<int> status = session_->program().waitForExit(kExitLimit);
        FAIL() << "the window went away; the program ended with status "
               << (status ? std::to_string(*status) : std::string("unknown")) << ": "
               << session_->program().output();
    }
    EXPECT_EQ(rect->width, kScreenWidth) << "the program did not bring the window back to the screen";
    EXPECT_EQ(rect->height, kScreenHeight) << "the program did not bring the window back to the screen";
    ASSERT_TRUE(session_->program().running()) << session_->program().output();

    session_->x().resize(session_->window(), 240, 320);
    // A frame of the shrink itself may still be drawn for the larger size:
    // the renderer follows the window before the program hears of the
    // resize. After such a frame the watch starts once more.
    std::string shown = session_->watchFor(Setting::kStart);
    if (shown.rfind("a frame stopped showing", 0) == 0)
        shown = session_->watchFor(Setting::kStart);
    EXPECT_TRUE(succeeded(shown));
    ASSERT_TRUE(succeeded(session_->choose(kToggleCulling)));
    EXPECT_TRUE(succeeded(session_->watchFor(Setting::kCullingOff)));
    EXPECT_TRUE(succeeded(session_->quitWithUp()));
    EXPECT_EQ(session_->program().output(), "");
}

// An X server with no GLX, as a remote one or a VNC server may be: the window
// can have no OpenGL context (and under Wine, WGL has no pixel format). The
// program ends with status 1 and one line, rather than spinning on a black
// window.
TEST(NoOpenGL, AServerWithoutGlxEndsWithStatusOneAndOneLine)
{
    XServer server(SessionTest::kScreenWidth, SessionTest::kScreenHeight, XServer::WhenEmpty::kKeeps,
                   {"-extension", "GLX"});
    ASSERT_TRUE(server.ok()) << server.failure();
    Process program({QUENNIC_PROGRAM}, server.display());
    ASSERT_TRUE(program.started());
    const std::optional<int> status = program.waitForExit(kExitLimit);
    ASSERT_TRUE(status) << "the program is still running";
    EXPECT_EQ(*status, 1);
    const std::string output = program.output();
    EXPECT_NE(output.find(kUnderWine ? "quennic: the window has no OpenGL context"
                                     : "quennic: OpenGL GLX extension not supported by display"),
              std::string::npos)
        << output;
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "not one line: " << output;
}

} // namespace
