// gl_win32.cpp - the one OpenGL ES entry point the program calls that
// Windows' opengl32 does not export. Every float is a double exactly, so
// the desktop call clears to the same depth.
#include <GL/glut.h>
#include <GL/glext.h>

extern "C" void APIENTRY glClearDepthf(GLfloat depth)
{
    glClearDepth(depth);
}
