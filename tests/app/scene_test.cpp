// scene_test.cpp - the box model, the frames display() draws and the spin
// that idle() advances.
#include "program_fixture.h"

#include <algorithm>
#include <ostream>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>

namespace {

// Built for armhf and run under qemu, where llvmpipe has a fault of its own.
constexpr bool kArmhfUnderQemu = QUENNIC_ARMHF_UNDER_QEMU;

struct Corner {
    float x, y, z;
};

Corner vertex(int i)
{
    return {boxVertices[3 * i], boxVertices[3 * i + 1], boxVertices[3 * i + 2]};
}

float coordinate(const Corner& c, int axis)
{
    return axis == 0 ? c.x : axis == 1 ? c.y : c.z;
}

} // namespace

TEST(BoxModel, FacesCoverTheirSquaresAndWindCounterClockwiseFromOutside)
{
    struct FaceRow {
        const char* name;
        int axis;
        float side;
    };
    const FaceRow faces[kBoxSideCount] = {
        {"front", 2, 0.5f}, {"back", 2, -0.5f}, {"left", 0, -0.5f}, {"right", 0, 0.5f}, {"bottom", 1, -0.5f},
    };

    for (int f = 0; f < kBoxSideCount; ++f) {
        SCOPED_TRACE(faces[f].name);
        const int first = f * kVerticesPerSide;
        std::set<std::tuple<float, float, float>> corners;
        for (int i = first; i < first + kVerticesPerSide; ++i) {
            const Corner c = vertex(i);
            EXPECT_EQ(coordinate(c, faces[f].axis), faces[f].side);
            for (int axis = 0; axis < 3; ++axis)
                EXPECT_EQ(std::abs(coordinate(c, axis)), 0.5f);
            corners.emplace(c.x, c.y, c.z);
        }
        EXPECT_EQ(corners.size(), 4u) << "the four vertices are the face's four corners";

        // A strip's second triangle is wound (v1, v0, v2) relative to its vertices.
        const int triangles[2][3] = {{first, first + 1, first + 2}, {first + 2, first + 1, first + 3}};
        for (const auto& t : triangles) {
            const Corner a = vertex(t[0]), b = vertex(t[1]), c = vertex(t[2]);
            const float u[3] = {b.x - a.x, b.y - a.y, b.z - a.z};
            const float v[3] = {c.x - a.x, c.y - a.y, c.z - a.z};
            const float normal[3] = {u[1] * v[2] - u[2] * v[1], u[2] * v[0] - u[0] * v[2],
                                     u[0] * v[1] - u[1] * v[0]};
            EXPECT_GT(normal[faces[f].axis] * faces[f].side, 0.0f)
                << "triangle " << t[0] << "," << t[1] << "," << t[2] << " faces inwards";
        }
    }
}

class StartFrame : public ProgramTest, public ::testing::WithParamInterface<std::pair<int, int>> {
protected:
    void SetUp() override { start(GetParam().first, GetParam().second); }
};

TEST_P(StartFrame, ShowsOnlyTheFrontFaceSquareAndCentred)
{
    const Image image = frame();

    int left = width_, right = -1, bottom = height_, top = -1, red = 0;
    for (int y = 0; y < height_; ++y) {
        for (int x = 0; x < width_; ++x) {
            const Colour c = image.at(x, y);
            ASSERT_TRUE(c == Colour::kBlack || c == Colour::kRed)
                << "(" << x << ", " << y << ") is " << colourName(c);
            if (c == Colour::kRed) {
                ++red;
                left = std::min(left, x);
                right = std::max(right, x);
                bottom = std::min(bottom, y);
                top = std::max(top, y);
            }
        }
    }
    // Half-height 0.5 at distance 2.5 under a 45-degree field of view.
    const double expectedSide = 0.5 / 2.5 / std::tan(22.5 * M_PI / 180.0) * height_;
    EXPECT_NEAR(expectedSide / height_, 0.4828, 0.0001);
    const int side = top - bottom + 1;
    EXPECT_NEAR(side, expectedSide, 1.0);
    EXPECT_NEAR(right - left + 1, side, 1) << "square";
    EXPECT_EQ(red, (right - left + 1) * side) << "the red region is one solid rectangle";
    EXPECT_NEAR((left + right + 1) / 2.0, width_ / 2.0, 0.5) << "centred across";
    EXPECT_NEAR((bottom + top + 1) / 2.0, height_ / 2.0, 0.5) << "centred up and down";
}

INSTANTIATE_TEST_SUITE_P(PortraitAndLandscape, StartFrame,
                         ::testing::Values(std::make_pair(240, 320), std::make_pair(320, 240)),
                         [](const auto& test) {
                             return std::to_string(test.param.first) + "x" + std::to_string(test.param.second);
                         });

struct FrameCase {
    const char* name;
    int idleSteps;
    bool reversed;
    bool cullingOff;
};

std::ostream& operator<<(std::ostream& out, const FrameCase& c)
{
    return out << c.name;
}

class Frames : public ProgramTest, public ::testing::WithParamInterface<FrameCase> {};

// The settings are reached through the menu and the angles through idle(),
// and every frame is checked pixel by pixel against the ray-cast model.
TEST_P(Frames, MatchTheModelOfTheBox)
{
    const FrameCase& c = GetParam();
    turn(c.idleSteps);
    if (c.reversed)
        menu(MENU_REVERSE_CULLING);
    if (c.cullingOff)
        menu(MENU_TOGGLE_CULLING);

    const Image image = frame();
    for (int y = 0; y < height_; ++y)
        for (int x = 0; x < width_; ++x)
            ASSERT_NE(image.at(x, y), Colour::kOther) << "(" << x << ", " << y << ") is not a flat colour";

    View view;
    view.xrot = kXRotationStep * static_cast<float>(c.idleSteps);
    view.yrot = kYRotationStep * static_cast<float>(c.idleSteps);
    view.culling = !c.cullingOff;
    view.ccwFront = !c.reversed;
    view.width = width_;
    view.height = height_;
    const std::string differences = compareWithReference(image, view);
    if (kArmhfUnderQemu && c.cullingOff &&
        std::strstr(reinterpret_cast<const char*>(glGetString(GL_RENDERER)), "llvmpipe")) {
        // A known fault of Debian's llvmpipe for armhf under qemu's emulation:
        // with culling off the floor shows through the walls in front of it.
        // softpipe draws these frames right (the same cases run with it too),
        // and a real board draws with its GPU's driver.
        EXPECT_NE(differences, "") << "llvmpipe for armhf under qemu draws this frame right now: "
                                      "the known fault is gone, so stop expecting it";
        std::printf("expected failure, llvmpipe for armhf under qemu: %s\n",
                    differences.substr(0, differences.find(':')).c_str());
        return;
    }
    EXPECT_EQ(differences, "");
}

// 15 steps tilt the open top towards the eye (30 degrees about X, 45 about Y),
// so the inside shows through it.
INSTANTIATE_TEST_SUITE_P(
    AnglesAndSettings, Frames,
    ::testing::Values(FrameCase{"start", 0, false, false}, FrameCase{"start_reversed", 0, true, false},
                      FrameCase{"start_culling_off", 0, false, true},
                      FrameCase{"tilted", 15, false, false}, FrameCase{"tilted_reversed", 15, true, false},
                      FrameCase{"tilted_culling_off", 15, false, true},
                      FrameCase{"tilted_culling_off_reversed", 15, true, true},
                      FrameCase{"steps_40", 40, false, false}, FrameCase{"steps_40_reversed", 40, true, false},
                      FrameCase{"steps_77", 77, false, false}, FrameCase{"steps_77_culling_off", 77, false, true},
                      FrameCase{"steps_123", 123, false, false}, FrameCase{"steps_123_reversed", 123, true, false}),
    [](const auto& test) { return std::string(test.param.name); });

TEST_F(ProgramTest, ReversedStartFrameShowsOnlyTheInsideOfTheBox)
{
    menu(MENU_REVERSE_CULLING);
    const Image image = frame();
    // Points in normalised device coordinates, from the centre outwards: the
    // far wall, then the inner walls and floor around it, and the open top.
    const auto at = [&](double nx, double ny) {
        return image.at(static_cast<int>((nx + 1.0) * width_ / 2.0), static_cast<int>((ny + 1.0) * height_ / 2.0));
    };
    EXPECT_EQ(at(0.0, 0.0), Colour::kRed) << "far wall";
    EXPECT_EQ(at(-0.55, 0.0), Colour::kGreen) << "inside of the left wall";
    EXPECT_EQ(at(0.55, 0.0), Colour::kGreen) << "inside of the right wall";
    EXPECT_EQ(at(0.0, -0.42), Colour::kBlue) << "inside of the floor";
    EXPECT_EQ(at(0.0, 0.42), Colour::kBlack) << "open top";
    EXPECT_EQ(at(0.0, 0.47), Colour::kBlack) << "no front face";
}

TEST_F(ProgramTest, IdleTurnsTwoAndThreeDegreesAndAsksForOneRedisplayEachTime)
{
    turn(180);
    EXPECT_EQ(xrot, 360.0f);
    EXPECT_EQ(yrot, 540.0f);
    EXPECT_EQ(standin::glut.redisplays, 180);
    EXPECT_EQ(standin::glut.swaps, 0) << "idle only asks; it draws nothing";
}

// A float stops growing by 2 at 2^25 and by 3 at 2^26; the spin must go on
// turning a whole step each call well past that many calls.
TEST_F(ProgramTest, SpinKeepsWholeStepsForever)
{
    const auto turned = [](double from, double to) {
        const double d = std::fmod(to - from, 360.0);
        return d < 0.0 ? d + 360.0 : d;
    };
    const long calls = (1L << 25) / 2 + 1000;
    double previousX = xrot, previousY = yrot;
    long badX = 0, badY = 0;
    for (long i = 0; i < calls; ++i) {
        idle();
        badX += turned(previousX, xrot) != kXRotationStep;
        badY += turned(previousY, yrot) != kYRotationStep;
        previousX = xrot;
        previousY = yrot;
    }
    EXPECT_EQ(badX, 0);
    EXPECT_EQ(badY, 0);
    EXPECT_LT(xrot, 1 << 24);
    EXPECT_LT(yrot, 1 << 24);
}

TEST_F(ProgramTest, DisplaySwapsOnceAndLeavesTheRenderStateAlone)
{
    menu(MENU_REVERSE_CULLING);
    display();
    EXPECT_EQ(standin::glut.swaps, 1);
    EXPECT_EQ(standin::glut.redisplays, 0);

    GLint mode = 0, frontFace = 0;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glGetIntegerv(GL_FRONT_FACE, &frontFace);
    EXPECT_EQ(mode, GL_MODELVIEW);
    EXPECT_EQ(frontFace, GL_CW);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
}

TEST_F(ProgramTest, ManyFramesAndSettingChangesRaiseNoGlError)
{
    for (int i = 0; i < 400; ++i) {
        if (i % 37 == 0)
            menu(MENU_TOGGLE_CULLING);
        if (i % 53 == 0)
            menu(MENU_REVERSE_CULLING);
        if (i % 101 == 0)
            reshape(200 + i % 7, 300 - i % 5);
        idle();
        display();
        ASSERT_EQ(glGetError(), static_cast<GLenum>(GL_NO_ERROR)) << "after frame " << i;
    }
}
