// setup.cpp - the start-up sequence.
#include "setup.h"

#include "controls.h"
#include "options.h"
#include "platform.h"
#include "scene.h"
#include "window_limit.h"

#include <GL/glut.h>

#include <cstdio>
#include <optional>

int run(int argc, char** argv)
{
    connectConsole();
    if (const std::optional<int> status = answerOwnOption(argc, argv, stdout, stderr))
        return *status;
    std::optional<Geometry> geometry;
    if (!checkGeometry(argc, argv, geometry, stderr))
        return 1;

    preparePlatform(argc, argv);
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
        std::fprintf(stderr,
                     "quennic: -geometry size %dx%d is larger than this renderer can draw; expected at most %dx%d\n",
                     geometry->width, geometry->height, windowLimit.rendererWidth, windowLimit.rendererHeight);
        return 1;
    }
    // A larger window than the screen is asked back to it, as one made larger
    // while running is.
    fitWindowLimitToScreen(getScreenSize());

    glutDisplayFunc(display);
    glutReshapeFunc(reshape);
    glutSpecialFunc(special);
    glutIdleFunc(idle);
    makeMenu();
    joinPlatform();

    glutMainLoop();
    return 0;
}
