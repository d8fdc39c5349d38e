// setup_test.cpp - the start-up sequence, the render state init() sets and
// the projection reshape() builds.
#include "program_fixture.h"

#include "camera.h"
#include "command_line.h"
#include "platform.h"
#include "scene.h"
#include "options.h"
#include "window_limit.h"

#include <gmock/gmock.h>

#include <GL/glut.h>

#include <algorithm>
#include <cstddef>
#include <cmath>
#include <fstream>
#include <ostream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

using ::testing::ElementsAre;
using ::testing::Pair;

namespace {

#ifdef _WIN32
constexpr bool kOnWindows = true;
#else
constexpr bool kOnWindows = false;
#endif

Mat4f currentMatrix(GLenum which)
{
    Mat4f m;
    glGetFloatv(which, m.data());
    return m;
}

Mat4f identity()
{
    Mat4f m;
    makeIdentityf(m);
    return m;
}

} // namespace

class Startup : public ProgramTest {
protected:
    // No init() or reshape() yet: run() makes every call of its own.
    void SetUp() override { open(240, 320); }
};

// run()'s order matters where a later call needs an earlier one: the error
// handlers before GLUT's connection, GLUT before its window, the window
// before the state set in its context, that state before the callbacks,
// the menu before its entries and its button, and all of it before the
// loop, which does not return.
TEST_F(Startup, RunCallsGlutInTheOrderItNeedsAndWiresTheCallbacks)
{
    char program[] = "quennic";
    char geometry[] = "-geometry";
    char size[] = "240x320";
    char* argv[] = {program, geometry, size, nullptr};

    EXPECT_EQ(run(3, argv), 0);

    const auto& glut = standin::glut;
    const auto at = [&](const std::string& call) {
        return std::find(glut.calls.begin(), glut.calls.end(), call) - glut.calls.begin();
    };
    const std::pair<const char*, const char*> needs[] = {
        {"preparePlatform", "glutInit"},
        {"glutInit", "glutInitDisplayMode"},
        {"glutInitDisplayMode", "glutCreateWindow"},
        {"glutCreateWindow", "glutDisplayFunc"},
        {"glutCreateMenu", "glutAddMenuEntry"},
        {"glutAddMenuEntry", "glutAttachMenu"},
    };
    for (const auto& [first, then] : needs) {
        EXPECT_LT(at(first), static_cast<std::ptrdiff_t>(glut.calls.size())) << first << " is called";
        EXPECT_LT(at(first), at(then)) << first << " before " << then;
    }
    ASSERT_FALSE(glut.calls.empty());
    EXPECT_EQ(glut.calls.back(), "glutMainLoop");
    EXPECT_EQ(glut.argc, 3) << "the command line goes to GLUT unchanged";
    EXPECT_THAT(glut.arguments, ElementsAre("quennic", "-geometry", "240x320"));
    EXPECT_EQ(glut.argv, argv);
    EXPECT_EQ(glut.displayMode, static_cast<unsigned>(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH));
    EXPECT_EQ(glut.windowTitle, "Quennic");
    EXPECT_FALSE(glut.depthTestOnAtCreateWindow);
    EXPECT_TRUE(glut.depthTestOnAtDisplayFunc) << "init() runs after the window and before the callbacks";
    EXPECT_EQ(glut.display, &display);
    EXPECT_EQ(glut.reshape, &reshape);
    EXPECT_EQ(glut.special, &special);
    EXPECT_EQ(glut.idle, &idle);
    EXPECT_EQ(glut.menu, &menu);
    EXPECT_THAT(glut.menuEntries,
                ElementsAre(Pair("Toggle Culling", 3), Pair("Reverse Culling", 2), Pair("Quit", 1)));
    EXPECT_EQ(glut.menuButton, GLUT_LEFT_BUTTON);
}

// --help and --version are answered before GLUT sees the command line, so
// they work with no display; anything else goes to GLUT.
TEST_F(Startup, AnswersHelpAndVersionWithoutOpeningAnything)
{
    const struct {
        std::vector<std::string> arguments;
        const char* output;
    } cases[] = {
        {{"--version"}, "quennic " QUENNIC_VERSION "\n"},
        {{"-geometry", "240x320", "--version"}, "quennic " QUENNIC_VERSION "\n"},
        {{"--help"}, "Usage: quennic [OPTION]...\n"},
        {{"-iconic", "--help", "--version"}, "Usage: quennic [OPTION]...\n"},
#ifdef _WIN32
        // What Windows' own programs take for --help.
        {{"/?"}, "Usage: quennic [OPTION]...\n"},
#endif
    };
    for (const auto& c : cases) {
        CommandLine line(c.arguments);

        standin::reset();
        ::testing::internal::CaptureStdout();
        EXPECT_EQ(run(line.argc(), line.argv()), 0);
        const std::string output = ::testing::internal::GetCapturedStdout();

        EXPECT_THAT(output, ::testing::StartsWith(c.output)) << line.last();
        EXPECT_TRUE(standin::glut.calls.empty()) << line.last() << ": GLUT was called";
    }
}

TEST_F(Startup, UsageNamesTheControlsAndFreeglutsOptions)
{
    char program[] = "quennic";
    char help[] = "--help";
    char* argv[] = {program, help, nullptr};
    ::testing::internal::CaptureStdout();
    run(2, argv);
    const std::string usage = ::testing::internal::GetCapturedStdout();
    for (const char* text : {"Toggle Culling", "Reverse Culling", "Quit", "Up key", "-display", "-geometry",
                             "-iconic", "-gldebug", "--version"})
        EXPECT_THAT(usage, ::testing::HasSubstr(text));
    // X's own options, which freeglut takes only from an X server's command line.
    for (const char* text : {"-direct", "-indirect", "-sync"}) {
        if (kOnWindows)
            EXPECT_THAT(usage, ::testing::Not(::testing::HasSubstr(text)));
        else
            EXPECT_THAT(usage, ::testing::HasSubstr(text));
    }
}

TEST_F(Startup, TheFirstPassOfTheLoopDrawsTheBox)
{
    char program[] = "quennic";
    char* argv[] = {program, nullptr};
    run(1, argv);

    // What GLUT's loop does first: report the size, draw, then idle.
    const auto& glut = standin::glut;
    glut.reshape(width_, height_);
    glut.display();
    glut.idle();
    EXPECT_EQ(glut.swaps, 1);
    EXPECT_EQ(glut.redisplays, 1);

    View start;
    start.width = width_;
    start.height = height_;
    EXPECT_EQ(compareWithReference(readImage(width_, height_), start), "");
}

TEST_F(Startup, InitSetsTheRenderStateOnce)
{
    init();

    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_TRUE(glIsEnabled(GL_VERTEX_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_COLOR_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_NORMAL_ARRAY));
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_COORD_ARRAY));

    const struct {
        const char* name;
        GLenum query;
        GLint expected;
    } integers[] = {
        {"culled face", GL_CULL_FACE_MODE, GL_BACK},
        {"front face", GL_FRONT_FACE, GL_CCW},
        {"vertex size", GL_VERTEX_ARRAY_SIZE, 3},
        {"vertex type", GL_VERTEX_ARRAY_TYPE, GL_FLOAT},
        {"vertex stride", GL_VERTEX_ARRAY_STRIDE, 0},
    };
    for (const auto& row : integers) {
        GLint value = -1;
        glGetIntegerv(row.query, &value);
        EXPECT_EQ(value, row.expected) << row.name;
    }

    GLfloat clearColour[4] = {-1, -1, -1, -1};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    EXPECT_THAT(clearColour, ElementsAre(0.0f, 0.0f, 0.0f, 0.0f));
    GLfloat clearDepth = -1;
    glGetFloatv(GL_DEPTH_CLEAR_VALUE, &clearDepth);
    EXPECT_EQ(clearDepth, 1.0f);

    void* pointer = nullptr;
    glGetPointerv(GL_VERTEX_ARRAY_POINTER, &pointer);
    EXPECT_EQ(pointer, static_cast<const void*>(boxVertices));
    EXPECT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR));
}

// A 45-degree field of view and planes at 1 and 100, as numbers: the focal
// length, cot(22.5 degrees), and the depth's scale and offset.
constexpr float kFocal = 2.4142134f;
constexpr float kDepthScale = -1.020202f;
constexpr float kDepthOffset = -2.0202019f;

struct ReshapeCase {
    const char* name;
    int width, height;
    float aspect; // 0: the projection stays the identity
};

std::ostream& operator<<(std::ostream& out, const ReshapeCase& c)
{
    return out << c.width << "x" << c.height;
}

class Reshape : public ProgramTest, public ::testing::WithParamInterface<ReshapeCase> {};

// Each case follows an earlier reshape to another size, so a projection that
// accumulated instead of starting from identity would show.
TEST_P(Reshape, FitsViewportAndProjectionAndLeavesModelviewCurrent)
{
    const ReshapeCase& c = GetParam();
    glMatrixMode(GL_MODELVIEW);
    glTranslatef(1.0f, 2.0f, 3.0f);

    reshape(c.width, c.height);

    Mat4f expected = identity();
    if (c.aspect != 0.0f)
        expected = {kFocal / c.aspect, 0, 0, 0, 0, kFocal, 0, 0, 0, 0, kDepthScale, -1, 0, 0, kDepthOffset, 0};
    const Mat4f projection = currentMatrix(GL_PROJECTION_MATRIX);
    for (int i = 0; i < 16; ++i) {
        EXPECT_TRUE(std::isfinite(projection[i])) << "element " << i;
        EXPECT_FLOAT_EQ(projection[i], expected[i]) << "element " << i;
    }

    GLint viewport[4] = {-1, -1, -1, -1};
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_THAT(viewport, ElementsAre(0, 0, c.width, c.height));

    GLint mode = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(currentMatrix(GL_MODELVIEW_MATRIX), identity());
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, Reshape,
    ::testing::Values(ReshapeCase{"portrait", 240, 320, 0.75f}, ReshapeCase{"landscape", 320, 240, 1.3333334f},
                      ReshapeCase{"square", 240, 240, 1.0f}, ReshapeCase{"zero_width", 0, 320, 0.0f},
                      ReshapeCase{"zero_height_counts_as_one_row", 320, 0, 320.0f}),
    [](const auto& test) { return std::string(test.param.name); });

// Runs run() on this command line after the program's name, and keeps what it
// wrote to stderr.
struct Outcome {
    int status = -1;
    std::string err;
};

Outcome runWith(std::vector<std::string> arguments)
{
    CommandLine line(std::move(arguments));
    Outcome result;
    ::testing::internal::CaptureStderr();
    result.status = run(line.argc(), line.argv());
    result.err = ::testing::internal::GetCapturedStderr();
    return result;
}

TEST_F(Startup, RefusesAMalformedGeometryBeforeOpeningAnything)
{
    const Outcome result = runWith({"-geometry", "0x0"});
    EXPECT_EQ(result.status, 1);
    EXPECT_THAT(result.err, ::testing::StartsWith("quennic: -geometry \"0x0\": expected"));
    EXPECT_TRUE(standin::glut.calls.empty()) << "GLUT was called";
}

// What GLUT leaves of the command line is a mistake: the run stops after
// glutInit, before any window, with one line that names the first of it.
TEST_F(Startup, RefusesWhatGlutLeavesBeforeOpeningAWindow)
{
    const struct {
        std::vector<std::string> arguments;
        const char* line;
    } cases[] = {
        {{"--geometry", "240x320"}, "quennic: unknown option \"--geometry\"; see quennic --help\n"},
        {{"-geometry=240x320"}, "quennic: unknown option \"-geometry=240x320\"; see quennic --help\n"},
        {{"-iconic", "-h"}, "quennic: unknown option \"-h\"; see quennic --help\n"},
        {{"-geometry", "240x320", "box", "--bogus"}, "quennic: unexpected argument \"box\"; see quennic --help\n"},
        {{std::string(1000, 'x')}, "quennic: unexpected argument \"xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx...\"; "
                                   "see quennic --help\n"},
    };
    for (const auto& c : cases) {
        standin::reset();
        const Outcome result = runWith(c.arguments);
        EXPECT_EQ(result.status, 1) << c.line;
        EXPECT_EQ(result.err, c.line);
        EXPECT_THAT(standin::glut.calls, ElementsAre("preparePlatform", "glutInit")) << c.line;
    }
}

// A context that cannot draw fixed-function OpenGL ends the run before any
// callback is registered.
TEST_F(Startup, StopsOnAContextThatCannotDrawTheBox)
{
    standin::glut.contextDraws = false;
    EXPECT_EQ(runWith({}).status, 1);
    EXPECT_THAT(standin::glut.calls, ElementsAre("preparePlatform", "glutInit", "askDefaultWindow", "glutInitDisplayMode",
                                                 "glutCreateWindow", "contextDrawsFixedFunction"));
}

// The renderer's limit is known once the context exists; the run stops there,
// before any callback is registered or a frame drawn.
TEST_F(Startup, RefusesAGeometryLargerThanTheRendererDraws)
{
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    if (dims[0] >= kMaxWindowSide)
        GTEST_SKIP() << "this renderer draws every size X can carry";

    const std::string tooWide = std::to_string(dims[0] + 1) + "x100";
    const Outcome result = runWith({"-geometry", tooWide});
    EXPECT_EQ(result.status, 1);
    EXPECT_EQ(result.err, "quennic: -geometry size " + tooWide + " is larger than this renderer can draw; expected at most " +
                              std::to_string(dims[0]) + "x" + std::to_string(dims[1]) + "\n");
    EXPECT_THAT(standin::glut.calls, ElementsAre("preparePlatform", "glutInit", "glutInitDisplayMode",
                                                 "glutCreateWindow", "contextDrawsFixedFunction"));

    standin::reset();
    const std::string largest = std::to_string(dims[0]) + "x" + std::to_string(dims[1]);
    EXPECT_EQ(runWith({"-geometry", largest}).status, 0);
    EXPECT_EQ(standin::glut.calls.back(), "glutMainLoop");
}

// A -geometry with only a position, or none, asks the desktop for its
// default window (freeglut would make one of a size it never set), saying
// whether the command line placed it; a size on the command line is GLUT's.
TEST_F(Startup, GeometryWithoutASizeAsksForTheDefaultWindow)
{
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"-geometry", "+30+20"}, "askDefaultWindow(placed)"},
        {{"-geometry", "=-10-10"}, "askDefaultWindow(placed)"},
        {{"-geometry", ""}, "askDefaultWindow"},
        {{"-geometry", "="}, "askDefaultWindow"},
        {{}, "askDefaultWindow"},
    };
    for (const auto& [line, call] : cases) {
        standin::reset();
        EXPECT_EQ(runWith(line).status, 0) << call;
        const auto& calls = standin::glut.calls;
        ASSERT_GE(calls.size(), 4u) << call;
        EXPECT_THAT(std::vector<std::string>(calls.begin() + 1, calls.begin() + 4),
                    ElementsAre("glutInit", call, "glutInitDisplayMode"));
    }
    standin::reset();
    runWith({"-geometry", "240x320+30+20"});
    EXPECT_THAT(standin::glut.calls, ::testing::Not(::testing::Contains(::testing::StartsWith("askDefaultWindow"))));
}

struct DefaultWindowCase {
    const char* name;
    DesktopScreen screen;
    int width, height;
};

// GLUT's 300 x 300, scaled by the desktop and rounded, or the whole screen
// where that does not fit.
TEST(DefaultWindow, IsGlutsSquareScaledByTheDesktopOrTheScreenItDoesNotFit)
{
    const DefaultWindowCase cases[] = {
        {"screen not known", {0, 0, 1.0}, 300, 300},
        {"96 dpi", {640, 480, 1.0}, 300, 300},
        {"192 dpi", {3840, 2160, 2.0}, 600, 600},
        {"268 dpi", {3840, 2160, 268.0 / 96.0}, 838, 838},
        {"below 96 dpi", {640, 480, 0.75}, 300, 300},
        {"no number", {640, 480, std::nan("")}, 300, 300},
        {"portrait handheld", {240, 320, 1.0}, 240, 320},
        {"landscape handheld", {320, 240, 1.0}, 320, 240},
        {"just fits", {300, 300, 1.0}, 300, 300},
        {"scaled past the screen", {1920, 1080, 4.0}, 1920, 1080},
        {"scaled past X", {32767, 32767, 1e9}, 32767, 32767},
    };
    for (const DefaultWindowCase& c : cases) {
        const WindowSize size = defaultWindowSize(c.screen);
        EXPECT_EQ(std::make_pair(size.width, size.height), std::make_pair(c.width, c.height)) << c.name;
    }
}

// What the renderer reports as its largest viewport, within X's limit; a
// report of nothing leaves X's limit rather than a window of no size.
TEST(RendererLimit, IsTheLargestViewportWithinXsLimit)
{
    const std::pair<int, int> cases[] = {
        {16384, 16384}, {1, 1}, {kMaxWindowSide, kMaxWindowSide}, {40000, kMaxWindowSide},
        {0, kMaxWindowSide}, {-1, kMaxWindowSide},
    };
    for (const auto& [reported, side] : cases)
        EXPECT_EQ(rendererSide(reported), side) << "reported " << reported;
}

// The desktop's half of the fitting table the page's fit is held to as
// well: each side of the window within the limit's.
TEST(WindowFit, KeepsEachSideWithinTheLimitAsTheTableSays)
{
    std::ifstream table(QUENNIC_WINDOW_FIT_TABLE);
    ASSERT_TRUE(table) << "cannot read " << QUENNIC_WINDOW_FIT_TABLE;
    int rows = 0;
    for (std::string line; std::getline(table, line);) {
        const auto first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        std::istringstream row(line);
        int width, height, limitWidth, limitHeight, fitWidth, fitHeight;
        ASSERT_TRUE(row >> width >> height >> limitWidth >> limitHeight >> fitWidth >> fitHeight) << line;
        const WindowSize fitted = fitToLimit(width, height, limitWidth, limitHeight);
        EXPECT_EQ(std::make_pair(fitted.width, fitted.height), std::make_pair(fitWidth, fitHeight)) << line;
        ++rows;
    }
    EXPECT_GT(rows, 0) << "no rows in " << QUENNIC_WINDOW_FIT_TABLE;
}

// A window made larger than the renderer draws while the program runs is
// asked back within the limit, from the size it has by then, and no frame is
// drawn or swapped until the reshape that says it fits.
TEST_F(ProgramTest, ReshapeBeyondTheLimitAsksForAFittingWindowAndDrawsNothingUntilThen)
{
    findWindowLimit();
    GLint dims[2] = {0, 0};
    glGetIntegerv(GL_MAX_VIEWPORT_DIMS, dims);
    EXPECT_EQ(windowLimit.width, std::min<int>(dims[0], kMaxWindowSide));
    EXPECT_EQ(windowLimit.height, std::min<int>(dims[1], kMaxWindowSide));
    const Mat4f projection = currentMatrix(GL_PROJECTION_MATRIX);

    const struct {
        int width, height;
        std::pair<int, int> asked;
    } cases[] = {
        {kMaxWindowSide, kMaxWindowSide, {windowLimit.width, windowLimit.height}},
        {windowLimit.width + 1, 200, {windowLimit.width, 200}},
        {200, windowLimit.height + 1, {200, windowLimit.height}},
        {65535, 65535, {windowLimit.width, windowLimit.height}},
    };
    for (const auto& c : cases) {
        if (c.width <= windowLimit.width && c.height <= windowLimit.height)
            continue;
        standin::reset();
        standin::glut.windowSize = {c.width, c.height};
        reshape(c.width, c.height);
        EXPECT_THAT(standin::glut.reshapeWindow, ElementsAre(c.asked)) << c.width << "x" << c.height;
        EXPECT_EQ(currentMatrix(GL_PROJECTION_MATRIX), projection) << "the projection changed";
        display();
        EXPECT_EQ(standin::glut.swaps, 0) << c.width << "x" << c.height << ": a frame was swapped";
    }

    // Resized again before this reshape came: asked back from the new size,
    // or not at all when that fits.
    standin::reset();
    standin::glut.windowSize = {65535, 100};
    reshape(kMaxWindowSide, kMaxWindowSide);
    EXPECT_THAT(standin::glut.reshapeWindow, ElementsAre(Pair(windowLimit.width, 100)));
    standin::reset();
    standin::glut.windowSize = {width_, height_};
    reshape(kMaxWindowSide, kMaxWindowSide);
    EXPECT_TRUE(standin::glut.reshapeWindow.empty()) << "a newer size that fits was undone";
    display();
    EXPECT_EQ(standin::glut.swaps, 0);

    // A size that fits and is not the one asked for came before the
    // ask-back landed: it is asked for once more, so that the ask-back,
    // landing after it, does not undo it; the ask-back's own size is not.
    standin::reset();
    reshape(width_, height_);
    EXPECT_THAT(standin::glut.reshapeWindow, ElementsAre(Pair(width_, height_)));
    standin::reset();
    reshape(windowLimit.width, 100);
    EXPECT_TRUE(standin::glut.reshapeWindow.empty()) << "asked for more than once";
    standin::reset();
    standin::glut.windowSize = {65535, 100};
    reshape(65535, 100);
    ASSERT_THAT(standin::glut.reshapeWindow, ElementsAre(Pair(windowLimit.width, 100)));
    standin::reset();
    reshape(windowLimit.width, 100);
    EXPECT_TRUE(standin::glut.reshapeWindow.empty()) << "the ask-back's own size was asked for again";
    reshape(width_, height_);
    View start;
    start.width = width_;
    start.height = height_;
    EXPECT_EQ(compareWithReference(frame(), start), "");
    EXPECT_EQ(standin::glut.swaps, 1);
}

// A window larger than the screen is asked back to the screen, however much
// more the renderer could draw; the screen is read afresh when a window is
// past it, so a screen grown since is drawn on whole.
TEST_F(ProgramTest, ReshapePastTheScreenAsksForTheScreenAndFollowsAScreenThatGrew)
{
    findWindowLimit();
    if (windowLimit.rendererWidth < 1000 || windowLimit.rendererHeight < 1000)
        GTEST_SKIP() << "this renderer draws less than the screens here";
    fitWindowLimitToScreen({640, 480});
    EXPECT_EQ(std::make_pair(windowLimit.width, windowLimit.height), std::make_pair(640, 480));

    const struct {
        int width, height;
        std::pair<int, int> asked;
    } cases[] = {
        {641, 100, {640, 100}},
        {100, 481, {100, 480}},
        {kMaxWindowSide, kMaxWindowSide, {640, 480}},
    };
    for (const auto& c : cases) {
        standin::reset();
        standin::glut.screenSize = {640, 480};
        standin::glut.windowSize = {c.width, c.height};
        reshape(c.width, c.height);
        EXPECT_THAT(standin::glut.reshapeWindow, ElementsAre(c.asked)) << c.width << "x" << c.height;
        display();
        EXPECT_EQ(standin::glut.swaps, 0) << c.width << "x" << c.height << ": a frame was swapped";
        reshape(c.asked.first, c.asked.second);
    }

    // The screen as large as the window: drawn, nothing asked.
    standin::reset();
    standin::glut.screenSize = {1000, 1000};
    reshape(800, 900);
    EXPECT_TRUE(standin::glut.reshapeWindow.empty());
    EXPECT_FALSE(windowLimit.tooLarge);
    EXPECT_EQ(std::make_pair(windowLimit.width, windowLimit.height), std::make_pair(1000, 1000));
}
