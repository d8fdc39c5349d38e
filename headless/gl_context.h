// gl_context.h - headless OpenGL contexts, and reading back what they drew:
// on Mesa's surfaceless EGL platform (no display needed, gl_context_egl.cpp),
// or on Windows a WGL context drawing off the screen (gl_context_wgl.cpp).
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
    // EGL's display, surface and context; on Windows the window, its device
    // context, the WGL context and the framebuffer object drawn into.
    void* display_ = nullptr;
    void* surface_ = nullptr;
    void* context_ = nullptr;
    void* framebuffer_ = nullptr;
    std::string failure_;
};

// Presents the current context's surface, as a window's buffer swap would;
// on a pbuffer or a framebuffer object it does nothing more than the flush.
void presentHeadless();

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
