// gl_context.h - headless OpenGL contexts on Mesa's surfaceless EGL platform
// (no display needed), and reading back what they drew.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

enum class GlApi { kEs1, kDesktop };

// A context and a pbuffer of the given size, current from construction to
// destruction. When the machine cannot make one, ok() is false and failure()
// says why and what to install.
class HeadlessContext {
public:
    HeadlessContext(GlApi api, int width, int height);
    ~HeadlessContext();
    HeadlessContext(const HeadlessContext&) = delete;
    HeadlessContext& operator=(const HeadlessContext&) = delete;

    bool ok() const { return failure_.empty(); }
    const std::string& failure() const { return failure_; }

private:
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    std::string failure_;
};

enum class Colour { kBlack, kRed, kGreen, kBlue, kOther };

const char* colourName(Colour c);

// The colour buffer as RGBA bytes, row 0 at the bottom as OpenGL reads it.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;

    Colour at(int x, int y) const;
    bool contains(Colour colour) const;
    bool operator==(const Image& other) const { return rgba == other.rgba; }
};

Image readImage(int width, int height);
