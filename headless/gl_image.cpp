// gl_image.cpp - reading back what a headless context drew, and naming its colours.
#include "gl_context.h"

#include <GL/gl.h>

// Copies the current framebuffer into memory and sorts its pixels into a few exact colours that
// can be searched for and named.
const char* colourName(Colour c)
{
    switch (c) {
    case Colour::kBlack:
        return "black";
    case Colour::kRed:
        return "red";
    case Colour::kGreen:
        return "green";
    case Colour::kBlue:
        return "blue";
    default:
        return "other";
    }
}

// Stops at the first match; an image with no pixels contains nothing.
bool Image::contains(Colour colour) const
{
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (at(x, y) == colour)
                return true;
    return false;
}

Colour Image::at(int x, int y) const
{
    // Rows lie end to end, four bytes a pixel: at width 4, pixel (1, 2) starts at byte 4 * (2 * 4
    // + 1) = 36. Alpha is ignored, and a red of 254 is already kOther.
    const std::uint8_t* p = &rgba[4 * (static_cast<std::size_t>(y) * width + x)];
    const int r = p[0], g = p[1], b = p[2];
    if (r == 0 && g == 0 && b == 0)
        return Colour::kBlack;
    if (r == 255 && g == 0 && b == 0)
        return Colour::kRed;
    if (r == 0 && g == 255 && b == 0)
        return Colour::kGreen;
    if (r == 0 && g == 0 && b == 255)
        return Colour::kBlue;
    return Colour::kOther;
}

Image readImage(int width, int height)
{
    Image image;
    image.width = width;
    image.height = height;
    image.rgba.resize(4 * static_cast<std::size_t>(width) * height);
    // Rules out padding between rows, which at() relies on. OpenGL returns the bottom row first,
    // so y = 0 is the bottom.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, image.rgba.data());
    return image;
}
