// make_icons.cpp - the desktop and web page icons, drawn by the program
// itself: its own set-up, projection and display callback on a headless
// context, at one pose of its spin with culling on. The frame is saved as
// PNGs of each icon size, and the faces it drew, projected through the
// matrices the program left on the GL stacks, as a scalable SVG.
//
//   make_icons POSE DESKTOP-DIRECTORY WEB-DIRECTORY
//
// writes DESKTOP-DIRECTORY/hicolor/NxN/apps/quennic.png,
// DESKTOP-DIRECTORY/hicolor/scalable/apps/quennic.svg, and the page's
// WEB-DIRECTORY/icon-192.png, icon-512.png and icon-maskable-512.png.
#include "gl_context.h"
#include "png_writer.h"

#include "scene.h"

#include <GL/gl.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

namespace {

// The frame is drawn at kFrameSize and the icon is its middle kIconSpan
// pixels, where the box is; each size is a whole fraction of the span, so a
// PNG pixel is the mean of a square of frame pixels.
constexpr int kFrameSize = 2048;
constexpr int kIconSpan = 1536;
constexpr int kIconOffset = (kFrameSize - kIconSpan) / 2;
constexpr int kPngSizes[] = {16, 24, 32, 48, 64, 128, 256};
constexpr int kWebSizes[] = {192, 512};

// A maskable icon may be cut to any shape that holds the circle of 40% of
// its size about its middle, so the box is drawn smaller, on black.
constexpr int kMaskableSize = 512;
constexpr int kMaskableBox = 384;
constexpr double kMaskableSafeRadius = 0.4 * kMaskableSize;

const char* const kFaceColours[kBoxSideCount] = {"#ff0000", "#ff0000", "#00ff00", "#00ff00", "#0000ff"};

int fail(const std::string& why)
{
    std::cerr << "make_icons: " << why << "\n";
    return 1;
}

// The span's middle, scaled down to size x size by averaging. The frame is
// the box's flat faces on black, so a black pixel is background: on a
// transparent background a pixel's alpha is the share of its square the box
// covers, and its colour the mean of the covered part; on black it is the
// mean of the whole square.
enum class Background { kTransparent, kBlack };

Image shrink(const Image& frame, int size, Background background)
{
    const int factor = kIconSpan / size;
    const int square = factor * factor;
    Image icon;
    icon.width = icon.height = size;
    icon.rgba.resize(4 * static_cast<std::size_t>(size) * size);
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            int sum[3] = {0, 0, 0};
            int covered = 0;
            for (int dy = 0; dy < factor; ++dy) {
                for (int dx = 0; dx < factor; ++dx) {
                    const int fx = kIconOffset + x * factor + dx;
                    const int fy = kIconOffset + y * factor + dy;
                    const std::uint8_t* p = &frame.rgba[4 * (static_cast<std::size_t>(fy) * kFrameSize + fx)];
                    for (int c = 0; c < 3; ++c)
                        sum[c] += p[c];
                    covered += (p[0] | p[1] | p[2]) != 0;
                }
            }
            const int share = background == Background::kBlack ? square : covered;
            std::uint8_t* to = &icon.rgba[4 * (static_cast<std::size_t>(y) * size + x)];
            for (int c = 0; c < 3; ++c)
                to[c] = share == 0 ? 0 : static_cast<std::uint8_t>((sum[c] + share / 2) / share);
            to[3] = background == Background::kBlack ? 255
                                                     : static_cast<std::uint8_t>((255 * covered + square / 2) / square);
        }
    }
    return icon;
}

// The icon centred on a black square of `size`; false in `fits` if any of
// its lit pixels lies outside the maskable safe circle.
Image onBlack(const Image& icon, int size, bool& fits)
{
    const int offset = (size - icon.width) / 2;
    const double centre = size / 2.0;
    Image out;
    out.width = out.height = size;
    out.rgba.assign(4 * static_cast<std::size_t>(size) * size, 0);
    for (std::size_t i = 3; i < out.rgba.size(); i += 4)
        out.rgba[i] = 255;
    fits = true;
    for (int y = 0; y < icon.height; ++y) {
        for (int x = 0; x < icon.width; ++x) {
            const std::uint8_t* from = &icon.rgba[4 * (static_cast<std::size_t>(y) * icon.width + x)];
            std::uint8_t* to = &out.rgba[4 * (static_cast<std::size_t>(y + offset) * size + x + offset)];
            for (int c = 0; c < 4; ++c)
                to[c] = from[c];
            const double dx = x + offset + 0.5 - centre, dy = y + offset + 0.5 - centre;
            if ((from[0] || from[1] || from[2]) && dx * dx + dy * dy > kMaskableSafeRadius * kMaskableSafeRadius)
                fits = false;
        }
    }
    return out;
}

using Point = std::array<double, 2>;

// A vertex of the box in window pixels, y up, through the current matrices
// and the viewport the program set.
Point project(const float* vertex)
{
    float modelview[16], projection[16];
    GLint viewport[4];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelview);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    double eye[4], clip[4];
    for (int r = 0; r < 4; ++r)
        eye[r] = modelview[r] * vertex[0] + modelview[4 + r] * vertex[1] + modelview[8 + r] * vertex[2] +
                 modelview[12 + r];
    for (int r = 0; r < 4; ++r)
        clip[r] = projection[r] * eye[0] + projection[4 + r] * eye[1] + projection[8 + r] * eye[2] +
                  projection[12 + r] * eye[3];
    return {viewport[0] + (clip[0] / clip[3] + 1.0) * viewport[2] / 2.0,
            viewport[1] + (clip[1] / clip[3] + 1.0) * viewport[3] / 2.0};
}

// The faces that culling keeps (counter-clockwise on the screen), as SVG
// polygons in the icon's coordinates; false if a corner lies outside it.
// With the inside culled, the kept faces of the box never overlap.
bool writeSvg(const std::string& path)
{
    std::ofstream out(path);
    out << "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " << kIconSpan << ' ' << kIconSpan
        << "\" width=\"" << kIconSpan << "\" height=\"" << kIconSpan << "\">\n";
    for (int face = 0; face < kBoxSideCount; ++face) {
        Point corner[kVerticesPerSide];
        for (int v = 0; v < kVerticesPerSide; ++v) {
            corner[v] = project(&boxVertices[3 * (face * kVerticesPerSide + v)]);
            corner[v][0] -= kIconOffset;
            corner[v][1] = kIconSpan - (corner[v][1] - kIconOffset);
            if (corner[v][0] < 0 || corner[v][0] > kIconSpan || corner[v][1] < 0 || corner[v][1] > kIconSpan)
                return false;
        }
        // The strip's first triangle, with y now pointing down: a clockwise
        // turn here is counter-clockwise on the screen.
        const double turn = (corner[1][0] - corner[0][0]) * (corner[2][1] - corner[0][1]) -
                            (corner[1][1] - corner[0][1]) * (corner[2][0] - corner[0][0]);
        if (turn >= 0)
            continue;
        out << "  <polygon fill=\"" << kFaceColours[face] << "\" points=\"";
        for (int v : {0, 1, 3, 2})
            out << (v ? " " : "") << corner[v][0] << ',' << corner[v][1];
        out << "\"/>\n";
    }
    out << "</svg>\n";
    return static_cast<bool>(out);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::cerr << "usage: " << argv[0] << " POSE DESKTOP-DIRECTORY WEB-DIRECTORY\n";
        return 2;
    }
    const int pose = std::atoi(argv[1]);
    const std::filesystem::path directory = std::filesystem::path(argv[2]) / "hicolor";
    const std::filesystem::path web = argv[3];

    HeadlessContext context(GlApi::kDesktop, kFrameSize, kFrameSize);
    if (!context.ok())
        return fail(context.failure());

    // What GLUT's loop would do by then: start-up, the first reshape, and
    // `pose` idle calls before the frame.
    init();
    reshape(kFrameSize, kFrameSize);
    for (int i = 0; i < pose; ++i)
        idle();
    display();
    glFinish();
    const Image frame = readImage(kFrameSize, kFrameSize);

    for (int size : kPngSizes) {
        const std::string name = std::to_string(size) + "x" + std::to_string(size);
        const std::filesystem::path apps = directory / name / "apps";
        std::filesystem::create_directories(apps);
        if (!writePng(apps / "quennic.png", shrink(frame, size, Background::kTransparent)))
            return fail("cannot write " + (apps / "quennic.png").string());
    }
    std::filesystem::create_directories(web);
    for (int size : kWebSizes) {
        const std::filesystem::path png = web / ("icon-" + std::to_string(size) + ".png");
        if (!writePng(png, shrink(frame, size, Background::kBlack)))
            return fail("cannot write " + png.string());
    }
    bool fits = false;
    const Image maskable = onBlack(shrink(frame, kMaskableBox, Background::kBlack), kMaskableSize, fits);
    if (!fits)
        return fail("the box does not fit the maskable icon's safe circle at pose " + std::to_string(pose));
    const std::filesystem::path masked = web / "icon-maskable-512.png";
    if (!writePng(masked, maskable))
        return fail("cannot write " + masked.string());
    const std::filesystem::path scalable = directory / "scalable" / "apps";
    std::filesystem::create_directories(scalable);
    if (!writeSvg(scalable / "quennic.svg"))
        return fail("the box does not fit the icon at pose " + std::to_string(pose));
    return 0;
}
