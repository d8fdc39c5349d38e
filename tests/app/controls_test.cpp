// controls_test.cpp - the menu entries and keys, seen in GL state, in the
// frames drawn and in the exit status.
#include "program_fixture.h"

#include <GL/glut.h>

namespace {

GLint frontFace()
{
    GLint value = 0;
    glGetIntegerv(GL_FRONT_FACE, &value);
    return value;
}

} // namespace

class Controls : public ProgramTest {
protected:
    // Tilted so that the inside shows through the open top and every setting
    // draws a different picture.
    void SetUp() override
    {
        ProgramTest::SetUp();
        turn(15);
    }
};

TEST_F(Controls, ReverseCullingAlternatesTheWinding)
{
    menu(MENU_REVERSE_CULLING);
    EXPECT_FALSE(frontFaceCCW);
    EXPECT_EQ(frontFace(), GL_CW);
    menu(MENU_REVERSE_CULLING);
    EXPECT_TRUE(frontFaceCCW);
    EXPECT_EQ(frontFace(), GL_CCW);
}

TEST_F(Controls, ReversingTwiceRestoresTheStartingPicture)
{
    const Image start = frame();
    menu(MENU_REVERSE_CULLING);
    const Image reversed = frame();
    menu(MENU_REVERSE_CULLING);
    EXPECT_FALSE(reversed == start);
    EXPECT_TRUE(frame() == start);
}

TEST_F(Controls, ToggleCullingTwiceRestoresTheStartingPicture)
{
    const Image start = frame();
    menu(MENU_TOGGLE_CULLING);
    EXPECT_FALSE(glIsEnabled(GL_CULL_FACE));
    const Image unculled = frame();
    menu(MENU_TOGGLE_CULLING);
    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_FALSE(unculled == start);
    EXPECT_TRUE(frame() == start);
}

TEST_F(Controls, ReversingWhileCullingIsOffShowsOnlyOnceCullingIsBack)
{
    menu(MENU_TOGGLE_CULLING);
    const Image unculled = frame();
    menu(MENU_REVERSE_CULLING);
    EXPECT_TRUE(frame() == unculled) << "reversing changes nothing while culling is off";
    EXPECT_EQ(frontFace(), GL_CW);

    menu(MENU_TOGGLE_CULLING);
    EXPECT_EQ(frontFace(), GL_CW) << "the winding survives the culling toggles";
    View reversed;
    reversed.xrot = xrot;
    reversed.yrot = yrot;
    reversed.ccwFront = false;
    reversed.width = width_;
    reversed.height = height_;
    EXPECT_EQ(compareWithReference(frame(), reversed), "");
}

TEST_F(Controls, OtherMenuValuesAndKeysChangeNothing)
{
    const Image start = frame();
    for (int value : {0, 4, -1, 255, 1 << 16})
        menu(value);
    for (int key : {GLUT_KEY_LEFT, GLUT_KEY_RIGHT, GLUT_KEY_DOWN, GLUT_KEY_PAGE_UP, GLUT_KEY_PAGE_DOWN,
                    GLUT_KEY_HOME, GLUT_KEY_END, GLUT_KEY_INSERT, GLUT_KEY_F1, GLUT_KEY_F2, GLUT_KEY_F3,
                    GLUT_KEY_F4, GLUT_KEY_F5, GLUT_KEY_F6, GLUT_KEY_F7, GLUT_KEY_F8, GLUT_KEY_F9, GLUT_KEY_F10,
                    GLUT_KEY_F11, GLUT_KEY_F12, 0, int{'q'}, 27})
        special(key, 10, 20);

    EXPECT_TRUE(glIsEnabled(GL_CULL_FACE));
    EXPECT_EQ(frontFace(), GL_CCW);
    EXPECT_TRUE(frontFaceCCW);
    EXPECT_EQ(standin::glut.redisplays, 15) << "only the idle calls asked for a redisplay";
    EXPECT_TRUE(frame() == start);
}

// The child is forked, not run afresh: a build for another machine runs
// under an emulator, and the kernel could not start its test program again.
using ControlsDeathTest = Controls;

TEST_F(ControlsDeathTest, QuitEndsTheProcessWithStatusZero)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(menu(MENU_QUIT), ::testing::ExitedWithCode(0), "");
}

TEST_F(ControlsDeathTest, UpKeyEndsTheProcessWithStatusZero)
{
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(special(GLUT_KEY_UP, 0, 0), ::testing::ExitedWithCode(0), "");
}
