// scene.cpp - the box model, frame drawing and animation.
#include "scene.h"

#include "camera.h"
#include "window_limit.h"

#include <GL/glut.h>

namespace {

struct Colour {
    float r, g, b, a;
};

constexpr Colour kRed = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr Colour kGreen = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr Colour kBlue = {0.0f, 0.0f, 1.0f, 1.0f};

constexpr Vec3f kEye = {0.0f, 0.0f, 3.0f};
constexpr Vec3f kCenter = {0.0f, 0.0f, 0.0f};
constexpr Vec3f kUp = {0.0f, 1.0f, 0.0f};

void setColour(const Colour& c)
{
    glColor4f(c.r, c.g, c.b, c.a);
}

void drawFace(BoxFace face)
{
    glDrawArrays(GL_TRIANGLE_STRIP, face * kVerticesPerFace, kVerticesPerFace);
}

float wrapped(float angle)
{
    return angle >= kAngleWrap ? angle - kAngleWrap : angle;
}

} // namespace

const float boxVertices[kBoxVertexCount * 3] = {
    // front (z = +0.5), red
    -0.5f, -0.5f,  0.5f,
     0.5f, -0.5f,  0.5f,
    -0.5f,  0.5f,  0.5f,
     0.5f,  0.5f,  0.5f,
    // back (z = -0.5), red
    -0.5f, -0.5f, -0.5f,
    -0.5f,  0.5f, -0.5f,
     0.5f, -0.5f, -0.5f,
     0.5f,  0.5f, -0.5f,
    // left (x = -0.5), green
    -0.5f, -0.5f,  0.5f,
    -0.5f,  0.5f,  0.5f,
    -0.5f, -0.5f, -0.5f,
    -0.5f,  0.5f, -0.5f,
    // right (x = +0.5), green
     0.5f, -0.5f, -0.5f,
     0.5f,  0.5f, -0.5f,
     0.5f, -0.5f,  0.5f,
     0.5f,  0.5f,  0.5f,
    // bottom (y = -0.5), blue
    -0.5f, -0.5f,  0.5f,
    -0.5f, -0.5f, -0.5f,
     0.5f, -0.5f,  0.5f,
     0.5f, -0.5f, -0.5f,
};

float xrot = 0.0f;
float yrot = 0.0f;

void display()
{
    if (windowTooLarge)
        return;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glLoadIdentity();
    gluLookAtf(kEye.x, kEye.y, kEye.z,
               kCenter.x, kCenter.y, kCenter.z,
               kUp.x, kUp.y, kUp.z);
    glRotatef(xrot, 1.0f, 0.0f, 0.0f);
    glRotatef(yrot, 0.0f, 1.0f, 0.0f);

    setColour(kRed);
    drawFace(kFrontFace);
    drawFace(kBackFace);

    setColour(kGreen);
    drawFace(kLeftFace);
    drawFace(kRightFace);

    setColour(kBlue);
    drawFace(kBottomFace);

    glFlush();
    glutSwapBuffers();
}

void idle()
{
    xrot = wrapped(xrot + kXRotationStep);
    yrot = wrapped(yrot + kYRotationStep);
    glutPostRedisplay();
}
