// setup.cpp - start-up sequence, render state and projection.
#include "setup.h"

#include "camera.h"
#include "controls.h"
#include "options.h"
#include "scene.h"

#include <GL/glut.h>

#include <cstdio>

int run(int argc, char** argv)
{
    if (answerOwnOption(argc, argv, stdout))
        return 0;

    glutInit(&argc, argv);
    glutInitDisplayMode(GLUT_RGB | GLUT_DOUBLE | GLUT_DEPTH);
    glutCreateWindow(kWindowTitle);

    init();

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutSpecialFunc(special);
    glutIdleFunc(idle);

    glutCreateMenu(menu);
    glutAddMenuEntry(kToggleCullingEntry, MENU_TOGGLE_CULLING);
    glutAddMenuEntry(kReverseCullingEntry, MENU_REVERSE_CULLING);
    glutAddMenuEntry(kQuitEntry, MENU_QUIT);
    glutAttachMenu(GLUT_LEFT_BUTTON);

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
