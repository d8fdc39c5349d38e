// scene.cpp - the box model, the render state, the projection, frame
// drawing and animation.
#include "scene.h"

#include "camera.h"
#include "platform.h"
#include "window_limit.h"

#include <GL/glut.h>
// glClearDepthf, which not every system's gl.h declares itself.
#include <GL/glext.h>

namespace {

struct Rgba {
    float r, g, b, a;
};

constexpr Rgba kRed = {1.0f, 0.0f, 0.0f, 1.0f};
constexpr Rgba kGreen = {0.0f, 1.0f, 0.0f, 1.0f};
constexpr Rgba kBlue = {0.0f, 0.0f, 1.0f, 1.0f};

constexpr Vec3f kEye = {0.0f, 0.0f, 3.0f};
constexpr Vec3f kCenter = {0.0f, 0.0f, 0.0f};
constexpr Vec3f kUp = {0.0f, 1.0f, 0.0f};

void setColour(const Rgba& c)
{
    glColor4f(c.r, c.g, c.b, c.a);
}

void drawSide(BoxSide side)
{
    glDrawArrays(GL_TRIANGLE_STRIP, side * kVerticesPerSide, kVerticesPerSide);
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
    // floor (y = -0.5), blue
    -0.5f, -0.5f,  0.5f,
    -0.5f, -0.5f, -0.5f,
     0.5f, -0.5f,  0.5f,
     0.5f, -0.5f, -0.5f,
};

float xrot = 0.0f;
float yrot = 0.0f;

void init()
{
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClearDepthf(1.0f);
    glVertexPointer(3, GL_FLOAT, 0, boxVertices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glShadeModel(GL_FLAT);
    // NOTE: neither the culled face nor the winding is set, so OpenGL's
    // defaults hold: back faces are culled, counter-clockwise ones are front.
    glEnable(GL_CULL_FACE);
}

void reshape(int width, int height)
{
    // The screen may have grown (a monitor added) since it was last read.
    if (pastWindowLimit(width, height))
        fitWindowLimitToScreen(getScreenSize());
    if (!fitWindowToLimit(width, height))
        return;

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glViewport(0, 0, width, height);

    // A window of zero height counts as one row high, which keeps the
    // aspect, and so the projection, finite.
    const float aspect = static_cast<float>(width) / static_cast<float>(height == 0 ? 1 : height);
    gluPerspectivef(kFieldOfView, aspect, kNearPlane, kFarPlane);

    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void display()
{
    if (windowLimit.tooLarge)
        return;

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);

    glLoadIdentity();
    gluLookAtf(kEye.x, kEye.y, kEye.z,
               kCenter.x, kCenter.y, kCenter.z,
               kUp.x, kUp.y, kUp.z);
    glRotatef(xrot, 1.0f, 0.0f, 0.0f);
    glRotatef(yrot, 0.0f, 1.0f, 0.0f);

    setColour(kRed);
    drawSide(kFrontWall);
    drawSide(kBackWall);

    setColour(kGreen);
    drawSide(kLeftWall);
    drawSide(kRightWall);

    setColour(kBlue);
    drawSide(kFloor);

    glFlush();
    glutSwapBuffers();
}

void idle()
{
    xrot = wrapped(xrot + kXRotationStep);
    yrot = wrapped(yrot + kYRotationStep);
    glutPostRedisplay();
}
