// camera_test.cpp - the matrix arithmetic, bit for bit, with no GL context.
#include "camera.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Tests start from 7 in each element because no expected matrix here contains it, so an element
// that a builder forgets to write shows up.
Mat4f filled(float value)
{
    Mat4f m;
    m.fill(value);
    return m;
}

} // namespace

TEST(Identity, OverwritesEveryElement)
{
    Mat4f m = filled(7.0f);
    makeIdentityf(m);
    // The diagonal of a 4x4 matrix sits at 0, 5, 10 and 15, the multiples of 5.
    for (int i = 0; i < 16; ++i)
        EXPECT_EQ(m[i], i % 5 == 0 ? 1.0f : 0.0f) << "element " << i;
}

TEST(Normalize, ScalesByTheReciprocalOfTheLength)
{
    const struct {
        Vec3f in, out;
    } cases[] = {
        {{3.0f, 4.0f, 0.0f}, {0.6f, 0.8f, 0.0f}},
        {{7.0f, 0.0f, 0.0f}, {1.0f, 0.0f, 0.0f}},
        {{0.0f, -2.0f, 0.0f}, {0.0f, -1.0f, 0.0f}},
        // Three divisions by the length would give 0x1.11acecp-2 and 0x1.11acecp-1.
        {{0.1f, 0.2f, 0.3f}, {0x1.11aceep-2f, 0x1.11aceep-1f, 0x1.9a8364p-1f}},
    };
    for (const auto& c : cases) {
        Vec3f v = c.in;
        normalizef(v);
        // The comparison is exact, not within a tolerance: the last case differs from plain
        // division by a single step in the final bit of x and y.
        EXPECT_EQ(v.x, c.out.x);
        EXPECT_EQ(v.y, c.out.y);
        EXPECT_EQ(v.z, c.out.z);
    }
}

TEST(Normalize, LeavesAZeroVectorAsItIs)
{
    Vec3f v = {0.0f, 0.0f, 0.0f};
    normalizef(v);
    EXPECT_EQ(v.x, 0.0f);
    EXPECT_EQ(v.y, 0.0f);
    EXPECT_EQ(v.z, 0.0f);
    // Negative zero compares equal to zero, so the checks above would let it through; only the
    // sign bit tells them apart.
    EXPECT_FALSE(std::signbit(v.x) || std::signbit(v.y) || std::signbit(v.z));
}

TEST(Cross, FollowsTheRightHandRule)
{
    // Swapping the operands flips the sign, as the fourth case shows. For (1, 2, 3) and (4, 5, 6),
    // x is 2*6 - 3*5 = -3. Parallel vectors give exactly zero.
    const struct {
        Vec3f a, b, out;
    } cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{1, 2, 3}, {4, 5, 6}, {-3, 6, -3}},
        {{2, 4, 6}, {1, 2, 3}, {0, 0, 0}},
    };
    for (const auto& c : cases) {
        Vec3f out = {9, 9, 9};
        crossf(c.a, c.b, out);
        EXPECT_EQ(out.x, c.out.x);
        EXPECT_EQ(out.y, c.out.y);
        EXPECT_EQ(out.z, c.out.z);
    }
}

TEST(LookAt, FromPositiveZTowardsTheOriginIsNoRotation)
{
    Mat4f m = filled(7.0f);
    // Forward is (0, 0, -1), so side is (1, 0, 0), true up (0, 1, 0) and backward (0, 0, 1). The
    // eye's distance of 3 must not appear: this function yields the rotation alone.
    lookAtRotationf({0, 0, 3}, {0, 0, 0}, {0, 1, 0}, m);
    Mat4f identity;
    makeIdentityf(identity);
    EXPECT_EQ(m, identity);
}

TEST(LookAt, RowsAreSideTrueUpAndBackward)
{
    // Looking down -X from (5, 0, 0) with a long up vector, which is used as
    // given and only fixes the direction of the side vector.
    Mat4f m;
    // Forward is (-1, 0, 0); crossed with up it gives (0, 0, -10), which must be normalized to (0,
    // 0, -1) for element 8 to be -1.
    lookAtRotationf({5, 0, 0}, {0, 0, 0}, {0, 10, 0}, m);
    const Mat4f expected = {0, 0, 1, 0,  // column 0: (side.x, up.x, -forward.x)
                            0, 1, 0, 0,  // column 1
                            -1, 0, 0, 0, // column 2
                            0, 0, 0, 1};
    EXPECT_EQ(m, expected);
}

TEST(LookAt, DegenerateDirectionsLeaveZeroRows)
{
    Mat4f m;
    // With the eye at the centre, forward has zero length and stays zero, and so do both cross
    // products made from it. The result must be zeros, not NaN.
    lookAtRotationf({1, 2, 3}, {1, 2, 3}, {0, 1, 0}, m);
    for (int i : {0, 4, 8, 1, 5, 9, 2, 6, 10})
        EXPECT_EQ(m[i], 0.0f) << "eye at the centre: element " << i;
    EXPECT_EQ(m[15], 1.0f);

    // Forward (0, 1, 0) is parallel to up, so side is zero and true up, derived from side, is zero
    // too. Only backward survives, with its y in element 6.
    lookAtRotationf({0, 0, 0}, {0, 5, 0}, {0, 1, 0}, m);
    for (int i : {0, 4, 8, 1, 5, 9})
        EXPECT_EQ(m[i], 0.0f) << "up along the view: element " << i;
    EXPECT_EQ(m[6], -1.0f) << "the forward row is still there";
}

TEST(Perspective, FortyFiveDegreesSquareOneToHundred)
{
    Mat4f m = filled(7.0f);
    ASSERT_TRUE(perspectivef(45.0f, 1.0f, 1.0f, 100.0f, m));
    // The cotangent of 22.5 degrees is 0x1.3504f4p+1 when worked in double;
    // from the half-angle in single precision it is one step lower.
    EXPECT_EQ(m[0], 0x1.3504f2p+1f);
    EXPECT_EQ(m[5], 0x1.3504f2p+1f);
    EXPECT_FLOAT_EQ(m[5], 2.4142134f);
    // Depth terms for near 1 and far 100: -(100 + 1) / 99 here, and -2 * 100 * 1 / 99 in element
    // 14.
    EXPECT_FLOAT_EQ(m[10], -1.0202020f);
    EXPECT_EQ(m[11], -1.0f);
    EXPECT_FLOAT_EQ(m[14], -2.0202019f);
    EXPECT_EQ(m[15], 0.0f);
    for (int i : {1, 2, 3, 4, 6, 7, 8, 9, 12, 13})
        EXPECT_EQ(m[i], 0.0f) << "element " << i;
}

TEST(Perspective, FollowsTheSinglePrecisionRecipe)
{
    // Each row pins one rounding choice or sign. In the first, the depth terms are -(3 + 2) / 1 =
    // -5 and -2 * 3 * 2 / 1 = -12; in the last, the negative range turns both positive.
    const struct {
        const char* why;
        float fovy, aspect, zNear, zFar;
        float m0, m5, m10, m14;
    } cases[] = {
        {"the sine is rounded to single before the cotangent (else 0x1.fffffep-1)", 90, 1, 2, 3,
         1.0f, 1.0f, -5.0f, -12.0f},
        {"the half-angle is one single multiplication (wholly in double: 0x1.665a84p-4)", 170, 2, 1, 10,
         0x1.665a92p-5f, 0x1.665a92p-4f, -0x1.38e38ep+0f, -0x1.1c71c8p+1f},
        {"depth terms multiply by the reciprocal of the range (division gives -0x1.99a416p-3)", 60, 0.75f,
         0.1f, 1000, 0x1.279a74p+1f, 0x1.bb67aep+0f, -0x1.000d1ap+0f, -0x1.99a414p-3f},
        {"a far plane nearer than the near one", 30, 1, 100, 1, 0x1.ddb3d8p+1f, 0x1.ddb3d8p+1f,
         0x1.052bf6p+0f, 0x1.0295fap+1f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        Mat4f m;
        ASSERT_TRUE(perspectivef(c.fovy, c.aspect, c.zNear, c.zFar, m));
        EXPECT_EQ(m[0], c.m0);
        EXPECT_EQ(m[5], c.m5);
        EXPECT_EQ(m[10], c.m10);
        EXPECT_EQ(m[14], c.m14);
        EXPECT_EQ(m[11], -1.0f);
        EXPECT_EQ(m[15], 0.0f);
    }
}

TEST(Perspective, DegenerateInputsLeaveTheMatrixAlone)
{
    // Each input would put a zero in a divisor: far minus near, the aspect, or the sine of the
    // half-angle.
    const struct {
        const char* why;
        float fovy, aspect, zNear, zFar;
    } cases[] = {
        {"zero depth range", 45, 1, 5, 5},
        {"zero aspect", 45, 0, 1, 100},
        {"zero field of view", 0, 1, 1, 100},
    };
    for (const auto& c : cases) {
        Mat4f m = filled(7.0f);
        EXPECT_FALSE(perspectivef(c.fovy, c.aspect, c.zNear, c.zFar, m)) << c.why;
        // The old contents must survive whole, so a rejected call may not write even part of the
        // matrix before returning false.
        EXPECT_EQ(m, filled(7.0f)) << c.why;
    }
}
