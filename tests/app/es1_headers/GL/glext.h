// glext.h - stands in for the desktop extensions header when the drawing
// code is compiled against OpenGL ES 1.1's headers alone.
#pragma once

#include <GLES/glext.h>
