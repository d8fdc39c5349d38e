// box_reference.cpp - ray casting the open box for the tests.
#include "box_reference.h"

#include <algorithm>
#include <cmath>
#include <sstream>

namespace {

struct Vec {
    double x, y, z;
};

double component(const Vec& v, int axis)
{
    return axis == 0 ? v.x : axis == 1 ? v.y : v.z;
}

// Undoes the modelview rotation (X applied to the matrix first, then Y), taking
// eye coordinates back into the box's own frame.
Vec toBoxFrame(const Vec& v, const View& view)
{
    const double pi = 3.14159265358979323846;
    const double ax = -view.xrot * pi / 180.0, ay = -view.yrot * pi / 180.0;
    const Vec rx = {v.x, std::cos(ax) * v.y - std::sin(ax) * v.z, std::sin(ax) * v.y + std::cos(ax) * v.z};
    return {std::cos(ay) * rx.x + std::sin(ay) * rx.z, rx.y, -std::sin(ay) * rx.x + std::cos(ay) * rx.z};
}

struct Face {
    int axis;
    double side; // the plane is axis = side * 0.5, and side is the outward direction
    Colour colour;
};

// The camera sits this far from the box's centre, on +Z, looking down -Z
// with +Y up, with a vertical field of view of 45 degrees.
constexpr double kEyeDistance = 3.0;

double tanHalfFov()
{
    return std::tan(22.5 * 3.14159265358979323846 / 180.0);
}

const Face kFaces[] = {
    {2, +1.0, Colour::kRed},   // front
    {2, -1.0, Colour::kRed},   // back
    {0, -1.0, Colour::kGreen}, // left
    {0, +1.0, Colour::kGreen}, // right
    {1, -1.0, Colour::kBlue},  // bottom
};

} // namespace

Bounds boxBounds(int width, int height)
{
    // Every pose of the box lies within a sphere of radius sqrt(3)/2 about
    // its centre, in front of the camera: its picture, within a circle about
    // the window's centre. Two pixels more for rounding.
    const double radius = std::sqrt(3.0) / 2.0;
    const double tanSilhouette = radius / std::sqrt(kEyeDistance * kEyeDistance - radius * radius);
    const double pixels = tanSilhouette / tanHalfFov() * height / 2.0 + 2.0;
    auto from = [pixels](int side) { return std::max(0, static_cast<int>(std::floor(side / 2.0 - pixels))); };
    auto to = [pixels](int side) { return std::min(side, static_cast<int>(std::ceil(side / 2.0 + pixels))); };
    return {from(width), from(height), to(width), to(height)};
}

Colour expectedColour(const View& view, double x, double y)
{
    const double tan = tanHalfFov();
    const double aspect = static_cast<double>(view.width) / view.height;
    const double ndcX = 2.0 * x / view.width - 1.0;
    const double ndcY = 2.0 * y / view.height - 1.0;

    const Vec origin = toBoxFrame({0.0, 0.0, kEyeDistance}, view);
    const Vec direction = toBoxFrame({ndcX * aspect * tan, ndcY * tan, -1.0}, view);

    Colour nearest = Colour::kBlack;
    double nearestT = INFINITY;
    for (const Face& face : kFaces) {
        const double d = component(direction, face.axis);
        if (d == 0.0)
            continue;
        const double t = (face.side * 0.5 - component(origin, face.axis)) / d;
        if (t <= 0.0 || t >= nearestT)
            continue;
        bool inside = true;
        for (int axis = 0; axis < 3; ++axis) {
            if (axis != face.axis &&
                std::abs(component(origin, axis) + t * component(direction, axis)) > 0.5)
                inside = false;
        }
        if (!inside)
            continue;
        // Every face is wound counter-clockwise seen from outside.
        const bool seenFromOutside = d * face.side < 0.0;
        const bool frontFacing = seenFromOutside == view.ccwFront;
        if (view.culling && !frontFacing)
            continue;
        nearest = face.colour;
        nearestT = t;
    }
    return nearest;
}

std::optional<Colour> settledColour(const View& view, double x, double y)
{
    const double kMargin = 1.5;
    const double offsets[][2] = {{-kMargin, -kMargin}, {-kMargin, kMargin}, {kMargin, -kMargin},
                                 {kMargin, kMargin},   {0.0, -kMargin},     {0.0, kMargin},
                                 {-kMargin, 0.0},      {kMargin, 0.0}};
    const Colour colour = expectedColour(view, x, y);
    for (const auto& o : offsets) {
        if (expectedColour(view, x + o[0], y + o[1]) != colour)
            return std::nullopt;
    }
    return colour;
}

std::string compareWithReference(const Image& image, const View& view)
{
    int compared = 0, wrong = 0;
    std::ostringstream out;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const std::optional<Colour> expected = settledColour(view, x + 0.5, y + 0.5);
            if (!expected)
                continue;
            ++compared;
            const Colour actual = image.at(x, y);
            if (actual != *expected && ++wrong <= 5)
                out << " (" << x << ", " << y << ") is " << colourName(actual) << ", expected "
                    << colourName(*expected) << ";";
        }
    }
    if (wrong == 0)
        return "";
    std::ostringstream summary;
    summary << wrong << " of " << compared << " pixels differ:" << out.str();
    return summary.str();
}
