// png_writer.h - saving a read-back frame as a PNG file.
#pragma once

#include "gl_context.h"

#include <string>

// Writes an 8-bit PNG, RGB where every pixel is opaque and RGBA otherwise,
// rows from the top as image viewers expect; the image holds row 0 at the
// bottom, as OpenGL reads it.
bool writePng(const std::string& path, const Image& image);
