// gl_context_wgl.cpp - the headless contexts on Windows: a WGL context of a
// window that is never shown, drawing into a framebuffer object of the
// asked size, so that what is read back never depends on a window on the
// screen.
#include "gl_context.h"

#include <windows.h>
#include <GL/gl.h>
#include <GL/glext.h>

#include <string>

namespace {

// Builds an offscreen OpenGL context on Windows and tears it down again. The constructor works in
// stages, each needing the one before: window, device context, pixel format, rendering context,
// entry points, then a framebuffer object with colour and depth storage. A stage that fails puts a
// message in failure_ and ends the construction there, so the destructor tests which handles were
// stored and releases those in reverse order. The table of entry points is shared by the
// constructor, which fills it, and the destructor, which calls through it.
constexpr const char* kWindowClass = "QuennicHeadless";

// The framebuffer-object entry points, which opengl32 hands out only once
// a context is current.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
};

// Call is deduced from the pointer being filled, so each address is cast to the exact type of its
// own entry. The result is false when the driver does not know the name.
template <typename Call>
bool find(Call& call, const char* name)
{
    call = reinterpret_cast<Call>(reinterpret_cast<void*>(wglGetProcAddress(name)));
    return call != nullptr;
}

bool findFramebufferCalls(FramebufferCalls& gl)
{
    // The chain stops at the first name that is missing and leaves the later entries as they were,
    // so the table is fit for use only when this returns true.
    return find(gl.genFramebuffers, "glGenFramebuffers") && find(gl.bindFramebuffer, "glBindFramebuffer") &&
           find(gl.genRenderbuffers, "glGenRenderbuffers") && find(gl.bindRenderbuffer, "glBindRenderbuffer") &&
           find(gl.renderbufferStorage, "glRenderbufferStorage") &&
           find(gl.framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
           find(gl.checkFramebufferStatus, "glCheckFramebufferStatus") &&
           find(gl.deleteFramebuffers, "glDeleteFramebuffers") &&
           find(gl.deleteRenderbuffers, "glDeleteRenderbuffers");
}

FramebufferCalls framebufferCalls;

// Reads the calling thread's last error, so it has to run straight after the call that failed,
// before another Windows call can replace the code. With "CreateWindow" and error 8 it gives "no
// headless OpenGL context: CreateWindow failed with Windows error 8".
std::string wglFailure(const char* what)
{
    return std::string("no headless OpenGL context: ") + what + " failed with Windows error " +
           std::to_string(GetLastError());
}

// The buffers of the one context, as the destructor releases them.
struct Framebuffer {
    // Zero is no object's name in OpenGL, and deleting it does nothing, so a field that was never
    // filled can still be passed to the delete calls.
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
};

} // namespace

HeadlessContext::HeadlessContext(GlApi api, int width, int height)
{
    if (api == GlApi::kEs1) {
        failure_ = "no headless OpenGL ES 1.1 context: Windows has no OpenGL ES 1.1 library";
        return;
    }
    const HINSTANCE instance = GetModuleHandle(nullptr);
    WNDCLASSA windowClass = {};
    // Gives the window a device context of its own, which keeps its pixel format for as long as
    // the window lives.
    windowClass.style = CS_OWNDC;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = kWindowClass;
    // When the class is already registered by an earlier context in the process, this call fails
    // and CreateWindow uses that registration.
    RegisterClassA(&windowClass);
    const HWND window = CreateWindowA(kWindowClass, "", WS_OVERLAPPEDWINDOW, 0, 0, 1, 1, nullptr, nullptr, instance,
                                      nullptr);
    if (window == nullptr) {
        failure_ = wglFailure("CreateWindow");
        return;
    }
    // Stored before anything else can fail, so that the destructor destroys the window after an
    // early return too.
    display_ = window;
    const HDC dc = GetDC(window);
    surface_ = dc;

    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = sizeof format;
    format.nVersion = 1;
    format.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    format.iPixelType = PFD_TYPE_RGBA;
    format.cColorBits = 24;
    format.cDepthBits = 24;
    const int chosen = ChoosePixelFormat(dc, &format);
    // The format must be set before wglCreateContext, and a window accepts one only once.
    if (chosen == 0 || !SetPixelFormat(dc, chosen, &format)) {
        failure_ = wglFailure("ChoosePixelFormat (RGB8, depth 24)");
        return;
    }
    const HGLRC context = wglCreateContext(dc);
    if (context == nullptr || !wglMakeCurrent(dc, context)) {
        failure_ = wglFailure("wglCreateContext");
        return;
    }
    context_ = context;

    FramebufferCalls& gl = framebufferCalls;
    if (!findFramebufferCalls(gl)) {
        failure_ = "no headless OpenGL context: this OpenGL has no framebuffer objects";
        return;
    }
    auto* buffers = new Framebuffer;
    // Set only after every entry point was found; the destructor takes a non-null framebuffer_ as
    // leave to call through the table.
    framebuffer_ = buffers;
    gl.genRenderbuffers(1, &buffers->colour);
    gl.bindRenderbuffer(GL_RENDERBUFFER, buffers->colour);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    gl.genRenderbuffers(1, &buffers->depth);
    gl.bindRenderbuffer(GL_RENDERBUFFER, buffers->depth);
    gl.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    gl.genFramebuffers(1, &buffers->framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, buffers->framebuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers->colour);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers->depth);
    // An incomplete framebuffer is reported, but its objects stay owned and are released as usual.
    // It also stays bound, so later drawing and reading go to it.
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
        failure_ = "no headless OpenGL context: its framebuffer object (RGBA8, depth 24) is not complete";
    // A new context's viewport has the size of its window, here 1 x 1, so it must be widened to
    // the buffers.
    glViewport(0, 0, width, height);
}

HeadlessContext::~HeadlessContext()
{
    // The OpenGL objects go first, because deleting them needs the context to be current still.
    if (auto* buffers = static_cast<Framebuffer*>(framebuffer_)) {
        framebufferCalls.bindFramebuffer(GL_FRAMEBUFFER, 0);
        framebufferCalls.deleteFramebuffers(1, &buffers->framebuffer);
        framebufferCalls.deleteRenderbuffers(1, &buffers->colour);
        framebufferCalls.deleteRenderbuffers(1, &buffers->depth);
        delete buffers;
    }
    if (context_ != nullptr) {
        // The context is released from the thread before it is deleted, and the device context is
        // given back while its window still exists.
        wglMakeCurrent(nullptr, nullptr);
        wglDeleteContext(static_cast<HGLRC>(context_));
    }
    if (display_ != nullptr) {
        ReleaseDC(static_cast<HWND>(display_), static_cast<HDC>(surface_));
        DestroyWindow(static_cast<HWND>(display_));
    }
}

// NOTE: a framebuffer object is never presented.
void presentHeadless()
{
}
