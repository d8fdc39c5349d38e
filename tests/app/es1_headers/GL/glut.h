// glut.h - the GLUT calls the drawing code makes, declared over OpenGL ES
// 1.1's header alone, for compiling that code without the desktop headers.
// Only compiled, never linked: the values need only be distinct.
#pragma once

#include <GLES/gl.h>

#define GLUT_WINDOW_WIDTH 102
#define GLUT_WINDOW_HEIGHT 103

extern "C" {
void glutSwapBuffers(void);
void glutPostRedisplay(void);
int glutGet(GLenum query);
void glutReshapeWindow(int width, int height);
}
