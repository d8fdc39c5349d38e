// controls.cpp - the menu, what its entries do, and the Up key.
#include "controls.h"

#include <GL/glut.h>

#include <cstdlib>

static_assert(kMenuButton == GLUT_LEFT_BUTTON);

bool frontFaceCCW = true;

void makeMenu()
{
    glutCreateMenu(menu);
    glutAddMenuEntry(kToggleCullingEntry, MENU_TOGGLE_CULLING);
    glutAddMenuEntry(kReverseCullingEntry, MENU_REVERSE_CULLING);
    glutAddMenuEntry(kQuitEntry, MENU_QUIT);
    glutAttachMenu(kMenuButton);
}

void menu(int value)
{
    switch (value) {
    case MENU_QUIT:
        std::exit(0);
    case MENU_REVERSE_CULLING:
        frontFaceCCW = !frontFaceCCW;
        glFrontFace(frontFaceCCW ? GL_CCW : GL_CW);
        break;
    case MENU_TOGGLE_CULLING:
        // The culling state is read back from OpenGL rather than kept here.
        if (glIsEnabled(GL_CULL_FACE))
            glDisable(GL_CULL_FACE);
        else
            glEnable(GL_CULL_FACE);
        break;
    default:
        break;
    }
}

void special(int key, int /*x*/, int /*y*/)
{
    switch (key) {
    case GLUT_KEY_UP:
        std::exit(0);
    default:
        break;
    }
}
