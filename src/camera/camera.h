// camera.h - single-precision builders for the two GLU camera matrices.
//
// OpenGL ES 1.x has no utility library, so the viewing and projection
// transforms are built here. NOTE: gluLookAtf and gluPerspectivef are this
// program's own, named after GLU's functions with OpenGL ES's f suffix for
// single precision; GLU has no such functions. Angles are in degrees. A
// Mat4f is column-major, element 4 * column + row, exactly as glMultMatrixf
// reads it.
#pragma once

#include <array>

struct Vec3f {
    float x, y, z;
};

using Mat4f = std::array<float, 16>;

void makeIdentityf(Mat4f& m);

// Scales v to unit length in place; a zero-length v is left as it is.
void normalizef(Vec3f& v);

// out = a x b; out must not alias a or b.
void crossf(const Vec3f& a, const Vec3f& b, Vec3f& out);

// The rotation of the viewing transform that looks from eye towards center;
// gluLookAtf multiplies it onto the current matrix and then translates by -eye.
void lookAtRotationf(const Vec3f& eye, const Vec3f& center, const Vec3f& up, Mat4f& m);

// The symmetric perspective projection, fovy being the full vertical field of
// view. Returns false and leaves m alone for a zero depth range, a zero field
// of view or a zero aspect.
bool perspectivef(float fovy, float aspect, float zNear, float zFar, Mat4f& m);

// These multiply the current matrix, whichever stack is selected; neither
// changes the matrix mode or loads an identity.
void gluLookAtf(float eyeX, float eyeY, float eyeZ,
                float centerX, float centerY, float centerZ,
                float upX, float upY, float upZ);
void gluPerspectivef(float fovy, float aspect, float zNear, float zFar);
