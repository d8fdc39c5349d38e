// box_reference.h - an independent model of what the spinning box should look
// like: a ray cast through each pixel against the five faces, with culling
// decided from which side of a face the ray meets.
#pragma once

#include "gl_context.h"

#include <optional>
#include <string>

struct View {
    float xrot = 0.0f;
    float yrot = 0.0f;
    bool culling = true;
    bool ccwFront = true;
    int width = 0;
    int height = 0;
};

// The part of a window of this size where the box can show at any pose, in
// pixels from the bottom-left corner: x from x0 up to x1, y from y0 up to y1.
struct Bounds {
    int x0, y0, x1, y1;
};
Bounds boxBounds(int width, int height);

// The colour at window position (x, y), in pixels from the bottom-left corner.
Colour expectedColour(const View& view, double x, double y);

// The colour at (x, y) if every point within 1.5 pixels of it has that colour
// too; empty near an edge, where rasterisation may round either way.
std::optional<Colour> settledColour(const View& view, double x, double y);

// Compares every pixel whose neighbourhood expects one colour (edges, where
// rasterisation may round either way, are left out). Returns an empty string
// on a match, else a description of what differs.
std::string compareWithReference(const Image& image, const View& view);
