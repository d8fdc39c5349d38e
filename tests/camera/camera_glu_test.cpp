// camera_glu_test.cpp - the builders against the system's GLU on a headless
// desktop OpenGL context: same matrices within single precision, multiplied
// onto whichever stack is current and leaving everything else alone.
#include "camera.h"
#include "gl_context.h"

#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// Some matrix other than the identity, so that a builder that loads rather
// than multiplies shows.
const GLfloat kStartMatrix[16] = {0.8f, 0.1f, -0.2f, 0.0f, -0.1f, 0.9f, 0.3f, 0.0f,
                                  0.2f, -0.3f, 1.1f, 0.0f, 0.5f, -1.5f, 2.0f, 1.0f};

Mat4f current(GLenum which)
{
    Mat4f m;
    glGetFloatv(which, m.data());
    return m;
}

void expectClose(const Mat4f& actual, const Mat4f& expected)
{
    for (int i = 0; i < 16; ++i) {
        const float tolerance = 4e-6f * std::max(1.0f, std::abs(expected[i]));
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "element " << i;
    }
}

class AgainstGlu : public ::testing::Test {
protected:
    void SetUp() override
    {
        context_ = std::make_unique<HeadlessContext>(GlApi::kDesktop, 16, 16);
        if (!context_->ok())
            GTEST_SKIP() << context_->failure();
    }

    // Runs the builder and GLU's own on `stack` after kStartMatrix, and checks
    // the results agree, the mode is kept and the other stack is untouched.
    template <typename Ours, typename Theirs>
    void compare(GLenum stack, Ours ours, Theirs theirs)
    {
        const GLenum other = stack == GL_PROJECTION ? GL_MODELVIEW : GL_PROJECTION;
        const GLenum stackQuery = stack == GL_PROJECTION ? GL_PROJECTION_MATRIX : GL_MODELVIEW_MATRIX;
        const GLenum otherQuery = stack == GL_PROJECTION ? GL_MODELVIEW_MATRIX : GL_PROJECTION_MATRIX;
        glMatrixMode(other);
        glLoadIdentity();
        glMatrixMode(stack);

        glLoadMatrixf(kStartMatrix);
        theirs();
        const Mat4f expected = current(stackQuery);

        glLoadMatrixf(kStartMatrix);
        ours();
        GLint mode = 0;
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        EXPECT_EQ(mode, static_cast<GLint>(stack));
        expectClose(current(stackQuery), expected);

        Mat4f identity;
        makeIdentityf(identity);
        EXPECT_EQ(current(otherQuery), identity);
    }

    std::unique_ptr<HeadlessContext> context_;
};

struct LookAtCase {
    Vec3f eye, center, up;
};

struct PerspectiveCase {
    float fovy, aspect, zNear, zFar;
};

} // namespace

TEST_F(AgainstGlu, LookAt)
{
    const LookAtCase cases[] = {
        {{0, 0, 3}, {0, 0, 0}, {0, 1, 0}},
        {{1, 2, 3}, {-1, 0.5f, 2}, {0, 1, 0}},
        {{-4, 5, -6}, {1, 1, 1}, {0.3f, 0.9f, 0.1f}},
        {{10, 0, 0}, {0, 0, 0}, {0, 0, 2}},
        {{0.1f, -0.2f, 0.05f}, {100, 50, -25}, {1, 1, 1}},
        {{0, -8, 0}, {0, 0, 0}, {0, 0, -1}},
        {{3, 3, 3}, {3, 3, 3}, {0, 1, 0}},  // eye at the centre
        {{0, 0, 0}, {0, 5, 0}, {0, 1, 0}},  // up along the view
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "eye (" << c.eye.x << ", " << c.eye.y << ", " << c.eye.z
                                          << ") centre (" << c.center.x << ", " << c.center.y << ", "
                                          << c.center.z << ")");
        compare(
            GL_MODELVIEW,
            [&] { gluLookAtf(c.eye.x, c.eye.y, c.eye.z, c.center.x, c.center.y, c.center.z, c.up.x, c.up.y, c.up.z); },
            [&] { gluLookAt(c.eye.x, c.eye.y, c.eye.z, c.center.x, c.center.y, c.center.z, c.up.x, c.up.y, c.up.z); });
    }
}

TEST_F(AgainstGlu, LookAtFromTheProgramsEyeIsATranslation)
{
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    gluLookAtf(0, 0, 3, 0, 0, 0, 0, 1, 0);
    Mat4f expected;
    makeIdentityf(expected);
    expected[14] = -3.0f;
    EXPECT_EQ(current(GL_MODELVIEW_MATRIX), expected);
}

TEST_F(AgainstGlu, Perspective)
{
    const PerspectiveCase cases[] = {
        {45, 1, 1, 100},  {45, 0.75f, 1, 100}, {45, 1.3333334f, 1, 100}, {60, 0.75f, 0.1f, 1000},
        {90, 16.0f / 9.0f, 2, 3}, {10, 2.5f, 0.5f, 50}, {170, 0.5f, 1, 10}, {30, 1.25f, 100, 1},
        {1, 1, 0.01f, 10000},
        // GLU too leaves the matrix alone for these.
        {45, 1, 5, 5}, {45, 0, 1, 100}, {0, 1, 1, 100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "fovy " << c.fovy << " aspect " << c.aspect << " near "
                                          << c.zNear << " far " << c.zFar);
        compare(
            GL_PROJECTION, [&] { gluPerspectivef(c.fovy, c.aspect, c.zNear, c.zFar); },
            [&] { gluPerspective(c.fovy, c.aspect, c.zNear, c.zFar); });
    }
}
