// setup.cpp - start-up sequence, render state and projection.
#include "setup.h"

#include "camera.h"
#include "controls.h"
#include "desktop.h"
#include "options.h"
#include "scene.h"
#include "window_limit.h"

#include <GL/glut.h>

#include <algorithm>
#include <cstdio>
#include <optional>

namespace {

// The size a window that was too large was asked back to, until the next
// size that fits; 0 x 0 when none is on its way.
int askedWidth = 0;
int askedHeight = 0;

} // namespace

int run(int argc, char** argv)
{
    if (const std::optional<int> status = answerOwnOption(argc, argv, stdout, stderr))
        return *status;
    std::optional<Geometry> geometry;
    if (!checkGeometry(argc, argv, geometry, stderr))
        return 1;

    prepareDesktop(argc, argv);
    glutInit(&argc, argv);
    if (!checkNothingLeft(argc, argv, stderr))
        return 1;
    // The size is always asked for when none is given: given a -geometry with
    // no size, freeglut would make the window with a size it never set.
    if (!geometry || !geometry->hasSize)
        askDefaultWindow(geometry && geometry->hasPosition);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow(kWindowTitle);

    init();
    if (!contextDrawsFixedFunction())
        return 1;
    // The renderer's limit is known only now, before the first frame.
    findWindowLimit();
    if (geometry && pastRendererLimit(geometry->width, geometry->height)) {
        std::fprintf(stderr, "quennic: -geometry size %dx%d is larger than this renderer can draw; expected at most %dx%d\n",
                     geometry->width, geometry->height, rendererMaxWidth, rendererMaxHeight);
        return 1;
    }
    // A larger window than the screen is asked back to it, as one made larger
    // while running is.
    findScreenLimit();

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutSpecialFunc(special);
    glutIdleFunc(idle);

    glutCreateMenu(menu);
    glutAddMenuEntry(kToggleCullingEntry, MENU_TOGGLE_CULLING);
    glutAddMenuEntry(kReverseCullingEntry, MENU_REVERSE_CULLING);
    glutAddMenuEntry(kQuitEntry, MENU_QUIT);
    glutAttachMenu(GLUT_LEFT_BUTTON);
    joinDesktop();

    glutMainLoop();
    return 0;
}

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
        findScreenLimit();
    // A window past the renderer's limit crashes in X when its buffers are
    // swapped (the image is more bytes than Xlib can count), and one past the
    // screen shows only part of frames that cost memory and time to draw;
    // nothing is drawn until the window is back within both.
    windowTooLarge = pastWindowLimit(width, height);
    if (windowTooLarge) {
        // The window may have been resized again since this size was sent:
        // ask it back from the size it has now, and not at all if that one
        // fits, so as not to undo a newer size (its reshape is on its way).
        const int nowWidth = glutGet(GLUT_WINDOW_WIDTH);
        const int nowHeight = glutGet(GLUT_WINDOW_HEIGHT);
        if (pastWindowLimit(nowWidth, nowHeight)) {
            askedWidth = std::min(nowWidth, maxWindowWidth);
            askedHeight = std::min(nowHeight, maxWindowHeight);
            glutReshapeWindow(askedWidth, askedHeight);
        }
        return;
    }
    // The first size that fits after an ask-back is the ask-back landing, or
    // a newer size that came first; then the ask-back may still land after
    // it, and the newer size is asked for once more so as not to be undone.
    if (askedWidth != 0 && (width != askedWidth || height != askedHeight))
        glutReshapeWindow(width, height);
    askedWidth = 0;
    askedHeight = 0;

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
