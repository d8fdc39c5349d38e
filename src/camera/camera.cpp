// camera.cpp - look-at and perspective matrices in single precision.
#include "camera.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

// Half a degree in radians, rounded once to single precision.
constexpr float kHalfDegreeInRadians = static_cast<float>(kPi / 360.0);

// The arithmetic of normalizef, crossf and lookAtRotationf, inline so that
// the builders keep their vectors in registers: passing them through memory
// between calls made gluLookAtf slower than GLU's gluLookAt.
inline Vec3f normalized(Vec3f v)
{
    const float sum = (v.x * v.x + v.y * v.y) + v.z * v.z;
    const float length = static_cast<float>(std::sqrt(static_cast<double>(sum)));
    if (length == 0.0f)
        return v;

    const float inverse = 1.0f / length;
    return {v.x * inverse, v.y * inverse, v.z * inverse};
}

inline Vec3f cross(const Vec3f& a, const Vec3f& b)
{
    return {a.y * b.z - a.z * b.y,
            a.z * b.x - a.x * b.z,
            a.x * b.y - a.y * b.x};
}

inline void lookAtRotation(const Vec3f& eye, const Vec3f& center, const Vec3f& up, Mat4f& m)
{
    const Vec3f forward = normalized({center.x - eye.x, center.y - eye.y, center.z - eye.z});

    // NOTE: up is used as given; only the side vector is normalised, and the
    // true up built from two perpendicular unit vectors needs no second pass.
    const Vec3f side = normalized(cross(forward, up));
    const Vec3f trueUp = cross(side, forward);

    makeIdentityf(m);
    m[0] = side.x;
    m[4] = side.y;
    m[8] = side.z;
    m[1] = trueUp.x;
    m[5] = trueUp.y;
    m[9] = trueUp.z;
    m[2] = -forward.x;
    m[6] = -forward.y;
    m[10] = -forward.z;
}

} // namespace

void makeIdentityf(Mat4f& m)
{
    m = {1.0f, 0.0f, 0.0f, 0.0f,
         0.0f, 1.0f, 0.0f, 0.0f,
         0.0f, 0.0f, 1.0f, 0.0f,
         0.0f, 0.0f, 0.0f, 1.0f};
}

void normalizef(Vec3f& v)
{
    v = normalized(v);
}

void crossf(const Vec3f& a, const Vec3f& b, Vec3f& out)
{
    out = cross(a, b);
}

void lookAtRotationf(const Vec3f& eye, const Vec3f& center, const Vec3f& up, Mat4f& m)
{
    lookAtRotation(eye, center, up, m);
}

bool perspectivef(float fovy, float aspect, float zNear, float zFar, Mat4f& m)
{
    const float deltaZ = zFar - zNear;
    const float radians = fovy * kHalfDegreeInRadians;
    const float sine = static_cast<float>(std::sin(static_cast<double>(radians)));
    if (deltaZ == 0.0f || sine == 0.0f || aspect == 0.0f)
        return false;

    const float cotangent = static_cast<float>(std::cos(static_cast<double>(radians)) /
                                               static_cast<double>(sine));
    const float inverseDeltaZ = 1.0f / deltaZ;

    makeIdentityf(m);
    m[0] = cotangent / aspect;
    m[5] = cotangent;
    m[10] = -((zNear + zFar) * inverseDeltaZ);
    m[11] = -1.0f;
    m[14] = ((inverseDeltaZ * zNear) * zFar) * -2.0f;
    m[15] = 0.0f;
    return true;
}

void gluLookAtf(float eyeX, float eyeY, float eyeZ,
                float centerX, float centerY, float centerZ,
                float upX, float upY, float upZ)
{
    Mat4f m;
    lookAtRotation({eyeX, eyeY, eyeZ}, {centerX, centerY, centerZ}, {upX, upY, upZ}, m);
    glMultMatrixf(m.data());
    glTranslatef(-eyeX, -eyeY, -eyeZ);
}

void gluPerspectivef(float fovy, float aspect, float zNear, float zFar)
{
    Mat4f m;
    if (perspectivef(fovy, aspect, zNear, zFar, m))
        glMultMatrixf(m.data());
}
