// glut_standin.cpp - recording definitions of the GLUT entry points and of
// the program's platform hooks.
#include "glut_standin.h"

#include "gl_context.h"
#include "platform.h"

#include <GL/glut.h>

#include <cstring>

namespace standin {

Glut glut;

void reset()
{
    glut = Glut();
}

} // namespace standin

using standin::glut;

// Takes freeglut's own options out of the command line, as freeglut does.
void glutInit(int* argcp, char** argv)
{
    glut.calls.push_back("glutInit");
    glut.argc = *argcp;
    glut.argv = argv;
    glut.arguments.assign(argv, argv + *argcp);

    static const char* const withValue[] = {"-display", "-geometry"};
    static const char* const alone[] = {"-direct", "-indirect", "-iconic", "-gldebug", "-sync"};
    int kept = 1;
    for (int i = 1; i < *argcp; ++i) {
        bool taken = false;
        for (const char* option : withValue)
            if (std::strcmp(argv[i], option) == 0 && i + 1 < *argcp) {
                taken = true;
                ++i;
            }
        for (const char* option : alone)
            taken = taken || std::strcmp(argv[i], option) == 0;
        if (!taken)
            argv[kept++] = argv[i];
    }
    argv[kept] = nullptr;
    *argcp = kept;
}

void glutInitDisplayMode(unsigned int mode)
{
    glut.calls.push_back("glutInitDisplayMode");
    glut.displayMode = mode;
}

// The test's context is already current, as GLUT's would be after this call.
void glutInitWindowSize(int width, int height)
{
    glut.calls.push_back("glutInitWindowSize");
    glut.initWindowSize = {width, height};
}

int glutCreateWindow(const char* title)
{
    glut.calls.push_back("glutCreateWindow");
    glut.windowTitle = title;
    glut.depthTestOnAtCreateWindow = glIsEnabled(GL_DEPTH_TEST);
    return 1;
}

void glutDisplayFunc(void (*callback)())
{
    glut.calls.push_back("glutDisplayFunc");
    glut.display = callback;
    glut.depthTestOnAtDisplayFunc = glIsEnabled(GL_DEPTH_TEST);
}

void glutReshapeFunc(void (*callback)(int, int))
{
    glut.calls.push_back("glutReshapeFunc");
    glut.reshape = callback;
}

void glutSpecialFunc(void (*callback)(int, int, int))
{
    glut.calls.push_back("glutSpecialFunc");
    glut.special = callback;
}

void glutIdleFunc(void (*callback)())
{
    glut.calls.push_back("glutIdleFunc");
    glut.idle = callback;
}

int glutCreateMenu(void (*callback)(int))
{
    glut.calls.push_back("glutCreateMenu");
    glut.menu = callback;
    return 1;
}

void glutAddMenuEntry(const char* label, int value)
{
    glut.calls.push_back("glutAddMenuEntry");
    glut.menuEntries.emplace_back(label, value);
}

void glutAttachMenu(int button)
{
    glut.calls.push_back("glutAttachMenu");
    glut.menuButton = button;
}

// Returns at once, so that the test can play the loop's part itself.
void glutMainLoop()
{
    glut.calls.push_back("glutMainLoop");
}

// Flushes and presents the current surface, as GLUT's swap does; on a
// pbuffer the presenting has no effect.
void glutSwapBuffers()
{
    ++glut.swaps;
    glFlush();
    presentHeadless();
}

void glutPostRedisplay()
{
    ++glut.redisplays;
}

int glutGet(GLenum state)
{
    switch (state) {
    case GLUT_WINDOW_WIDTH:
        return glut.windowSize.first;
    case GLUT_WINDOW_HEIGHT:
        return glut.windowSize.second;
    default:
        return 0;
    }
}

void glutReshapeWindow(int width, int height)
{
    glut.reshapeWindow.emplace_back(width, height);
}

// NOTE: not recorded: it opens nothing, and the tests' streams are their own.
void connectConsole()
{
}

void preparePlatform(int /*argc*/, char** /*argv*/)
{
    glut.calls.push_back("preparePlatform");
}

void askDefaultWindow(bool placed)
{
    glut.calls.push_back(placed ? "askDefaultWindow(placed)" : "askDefaultWindow");
}

bool contextDrawsFixedFunction()
{
    glut.calls.push_back("contextDrawsFixedFunction");
    return glut.contextDraws;
}

WindowSize getScreenSize()
{
    glut.calls.push_back("getScreenSize");
    if (glut.screenSize)
        return {glut.screenSize->first, glut.screenSize->second};
    return {};
}

void joinPlatform()
{
    glut.calls.push_back("joinPlatform");
}
