// gl.h - stands in for the desktop header when the drawing code is compiled
// against OpenGL ES 1.1's alone: what it names must be in ES 1.1.
#pragma once

#include <GLES/gl.h>
