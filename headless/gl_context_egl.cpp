// gl_context_egl.cpp - EGL set-up for the headless contexts the tests, tools and benchmarks draw into.
#include "gl_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <cstdio>
#include <vector>

namespace {

const char* const kInstallHint = " (install libegl-mesa0 and libgl1-mesa-dri)";

std::string eglFailure(const char* what, EGLint error = eglGetError())
{
    char code[16];
    std::snprintf(code, sizeof code, "0x%04x", static_cast<unsigned>(error));
    return std::string("no headless OpenGL context: ") + what + " failed with EGL error " + code +
           kInstallHint;
}

EGLint configAttribute(EGLDisplay display, EGLConfig config, EGLint attribute)
{
    EGLint value = 0;
    eglGetConfigAttrib(display, config, attribute, &value);
    return value;
}

// EGL lists deeper colour first (10 bits a channel on Mesa), but a GLUT_RGB
// window on a 24-bit display has 8 bits a channel and no alpha; the first
// such config is taken when there is one. Returns false when none matches.
bool chooseConfig(EGLDisplay display, const EGLint* attributes, EGLConfig& chosen)
{
    EGLint count = 0;
    // With no array to fill, this call just counts the matches; the next one fetches that many.
    if (!eglChooseConfig(display, attributes, nullptr, 0, &count) || count == 0)
        return false;
    std::vector<EGLConfig> configs(static_cast<std::size_t>(count));
    eglChooseConfig(display, attributes, configs.data(), count, &count);

    // The fallback when no config has exactly 8, 8, 8 and 0 bits, for instance when all of them
    // carry alpha.
    chosen = configs.front();
    for (EGLConfig config : configs) {
        if (configAttribute(display, config, EGL_RED_SIZE) == 8 &&
            configAttribute(display, config, EGL_GREEN_SIZE) == 8 &&
            configAttribute(display, config, EGL_BLUE_SIZE) == 8 &&
            configAttribute(display, config, EGL_ALPHA_SIZE) == 0) {
            chosen = config;
            break;
        }
    }
    return true;
}

// Whether a desktop OpenGL context can be made with this config. A Mesa
// built without OpenGL ES 1 (Debian 13's Mesa 25 is) refuses every ES 1.1
// context, on every EGL platform and with every driver, as if out of
// memory, while it makes desktop ones; that is told apart from a Mesa
// missing its drivers.
bool makesDesktopContext(EGLDisplay display, EGLConfig config)
{
    if ((configAttribute(display, config, EGL_RENDERABLE_TYPE) & EGL_OPENGL_BIT) == 0)
        return false;
    eglBindAPI(EGL_OPENGL_API);
    const EGLContext context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    eglBindAPI(EGL_OPENGL_ES_API);
    if (context == EGL_NO_CONTEXT)
        return false;
    eglDestroyContext(display, context);
    return true;
}

} // namespace

HeadlessContext::HeadlessContext(GlApi api, int width, int height)
{
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay) {
        failure_ = std::string("no headless OpenGL context: EGL lacks eglGetPlatformDisplayEXT") +
                   kInstallHint;
        return;
    }
    EGLDisplay display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr)) {
        failure_ = eglFailure("eglInitialize on the surfaceless platform");
        return;
    }
    display_ = display;

    const bool es1 = api == GlApi::kEs1;
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8,
        EGL_DEPTH_SIZE, 24,
        EGL_RENDERABLE_TYPE, es1 ? EGL_OPENGL_ES_BIT : EGL_OPENGL_BIT,
        EGL_NONE,
    };
    EGLConfig config;
    if (!chooseConfig(display, configAttributes, config)) {
        failure_ = eglFailure("eglChooseConfig (RGB8, depth 24, pbuffer)");
        return;
    }

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface_ = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface_ == EGL_NO_SURFACE) {
        failure_ = eglFailure("eglCreatePbufferSurface");
        return;
    }

    eglBindAPI(es1 ? EGL_OPENGL_ES_API : EGL_OPENGL_API);
    const EGLint es1Attributes[] = {EGL_CONTEXT_CLIENT_VERSION, 1, EGL_NONE};
    context_ = eglCreateContext(display, config, EGL_NO_CONTEXT, es1 ? es1Attributes : nullptr);
    if (context_ == EGL_NO_CONTEXT) {
        const EGLint error = eglGetError();
        if (es1 && error == EGL_BAD_ALLOC && makesDesktopContext(display, config)) {
            failure_ = "no OpenGL ES 1.1 context can be made here: this Mesa refuses every one (EGL_BAD_ALLOC) and "
                       "makes desktop OpenGL ones, as a Mesa built without OpenGL ES 1 does (Debian 13's), on every "
                       "EGL platform and driver; the drawing code is still compiled against the ES 1.1 headers and "
                       "linked against libGLESv1_CM alone";
            return;
        }
        failure_ = eglFailure(es1 ? "eglCreateContext (OpenGL ES 1.1)" : "eglCreateContext (OpenGL)", error);
        return;
    }
    if (!eglMakeCurrent(display, surface_, surface_, context_))
        failure_ = eglFailure("eglMakeCurrent");
}

HeadlessContext::~HeadlessContext()
{
    if (!display_)
        return;
    // Releases the context first, because EGL puts off destroying a context or surface that is
    // still current.
    eglMakeCurrent(display_, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    // EGL_NO_CONTEXT and EGL_NO_SURFACE are null, the members' initial value, so steps the
    // constructor never reached are skipped.
    if (context_ != EGL_NO_CONTEXT)
        eglDestroyContext(display_, context_);
    if (surface_ != EGL_NO_SURFACE)
        eglDestroySurface(display_, surface_);
}

void presentHeadless()
{
    // Works on whatever is current on the calling thread, so a HeadlessContext must be alive
    // there.
    eglSwapBuffers(eglGetCurrentDisplay(), eglGetCurrentSurface(EGL_DRAW));
}
