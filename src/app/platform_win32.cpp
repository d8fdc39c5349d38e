// platform_win32.cpp - the program on Windows: its output in the console it
// was started from, or in a message box where there is none, one line for a
// fatal error, the default window sized to the screen and the desktop's
// scale (full screen where it covers the screen), the window's largest size
// and its size and menu font on a monitor of another scale, the screen's
// size, presses and releases measured as the menu is (another button
// closing it), and a loop that waits while the window is minimised. The
// icon, the version and the manifest that makes the program scale-aware are
// resources (data/windows).
#include "platform.h"
#include "platform_desktop.h"

#include "controls.h"
#include "scene.h"
#include "setup.h"
#include "window_limit.h"

#include <GL/freeglut.h>
#include <fcntl.h>
#include <io.h>
#include <windowsx.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {

// A stream with nowhere to go, kept in a temporary file (removed as the
// program ends) and then shown in a message box with this icon.
struct KeptStream {
    std::FILE* stream;
    UINT icon;
    int file; // the file's descriptor, -1 while nothing is kept
};

struct {
    HWND window = nullptr;
    WNDPROC glutWindowProc = nullptr;
    int menu = 0;
    bool menuOpen = false;
    KeptStream kept[2] = {{stdout, MB_ICONINFORMATION, -1}, {stderr, MB_ICONERROR, -1}};
} win32;

// Whether the process was started with somewhere to write this stream: a
// file or a pipe it was redirected to.
bool hasStream(DWORD which)
{
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

// Sends the stream into a temporary file of its own, which Windows removes
// once the program has ended. A windowed program's standard streams have no
// descriptor, and Wine's C library reopens no such stream, so the stream
// becomes a copy of one opened on the file, which is never used itself.
void keep(KeptStream& kept)
{
    wchar_t folder[MAX_PATH];
    wchar_t path[MAX_PATH];
    const DWORD length = GetTempPathW(MAX_PATH, folder);
    if (length == 0 || length >= MAX_PATH || GetTempFileNameW(folder, L"qnc", 0, path) == 0)
        return;
    const HANDLE file =
        CreateFileW(path, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                    CREATE_ALWAYS, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_RDWR | _O_BINARY);
    std::FILE* opened = descriptor < 0 ? nullptr : _fdopen(descriptor, "w+b");
    if (opened == nullptr) {
        CloseHandle(file);
        return;
    }
    *kept.stream = *opened;
    kept.file = descriptor;
}

// The window's outer size for a client area of this size.
SIZE outerSize(HWND window, int width, int height)
{
    RECT rect = {0, 0, width, height};
    AdjustWindowRectEx(&rect, static_cast<DWORD>(GetWindowLongPtr(window, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtr(window, GWL_EXSTYLE)));
    return {rect.right - rect.left, rect.bottom - rect.top};
}

bool isButtonMessage(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
        return true;
    default:
        return false;
    }
}

// The GLUT button a button message is of.
int buttonOf(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
        return GLUT_LEFT_BUTTON;
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
        return GLUT_MIDDLE_BUTTON;
    default:
        return GLUT_RIGHT_BUTTON;
    }
}

// The press of the button a message is of.
UINT pressOf(UINT message)
{
    switch (message) {
    case WM_MBUTTONUP:
        return WM_MBUTTONDOWN;
    case WM_RBUTTONUP:
        return WM_RBUTTONDOWN;
    default:
        return message;
    }
}

// freeglut's window procedure, for the program's window and the menu's: the
// window's largest size kept to what the renderer draws, the size Windows
// suggests taken on a monitor of another scale, and the menu measuring every
// press and release.
LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (win32.menuOpen && isButtonMessage(message)) {
        // freeglut eats a press on the menu's window (which a click must not
        // activate), so that there another button's release comes alone:
        // another button's message is handed over as a press.
        POINT screen = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
        ClientToScreen(window, &screen);
        const ButtonPoint point = menuButtonPoint(buttonOf(message), window == win32.window,
                                                  {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)}, {screen.x, screen.y});
        if (buttonOf(message) != kMenuButton)
            message = pressOf(message);
        lParam = MAKELPARAM(point.x, point.y);
    }
    if (window != win32.window)
        return CallWindowProc(win32.glutWindowProc, window, message, wParam, lParam);
    switch (message) {
    case WM_GETMINMAXINFO: {
        const LRESULT result = CallWindowProc(win32.glutWindowProc, window, message, wParam, lParam);
        const SIZE largest = outerSize(window, windowLimit.rendererWidth, windowLimit.rendererHeight);
        auto* info = reinterpret_cast<MINMAXINFO*>(lParam);
        info->ptMaxTrackSize = {largest.cx, largest.cy};
        return result;
    }
    case WM_DPICHANGED: {
        const auto* suggested = reinterpret_cast<const RECT*>(lParam);
        SetWindowPos(window, nullptr, suggested->left, suggested->top, suggested->right - suggested->left,
                     suggested->bottom - suggested->top, SWP_NOZORDER | SWP_NOACTIVATE);
        // The new monitor's scale, in dots per inch, in both halves.
        glutSetMenuFont(win32.menu, menuFontFor(HIWORD(wParam) / kBaseDpi));
        return 0;
    }
    default:
        return CallWindowProc(win32.glutWindowProc, window, message, wParam, lParam);
    }
}

// Nothing is drawn in a minimised window, so the spin stops there and the
// loop sleeps until a message comes; it goes on from where it was when the
// window is restored. freeglut reports no covered window on Windows.
void windowStatus(int state)
{
    glutIdleFunc(state == GLUT_HIDDEN ? nullptr : idle);
}

void menuStatus(int status, int /*x*/, int /*y*/)
{
    win32.menuOpen = status == GLUT_MENU_IN_USE;
}

} // namespace

// Each stream that was kept is shown in a message box that waits for the
// user.
void showKeptOutput()
{
    for (KeptStream& kept : win32.kept) {
        if (kept.file < 0)
            continue;
        std::fflush(kept.stream);
        std::string text;
        char buffer[512];
        _lseek(kept.file, 0, SEEK_SET);
        for (int n = _read(kept.file, buffer, sizeof buffer); n > 0; n = _read(kept.file, buffer, sizeof buffer))
            text.append(buffer, static_cast<std::size_t>(n));
        kept.file = -1;
        while (!text.empty() && (text.back() == '\n' || text.back() == '\r'))
            text.pop_back();
        if (!text.empty())
            MessageBoxA(nullptr, text.c_str(), kWindowTitle, MB_OK | MB_SETFOREGROUND | kept.icon);
    }
}

// NOTE: freeglut's own words stand on Windows.
void explainGlutError(const char* /*message*/)
{
}

void connectConsole()
{
    // A windowed program has no console of its own: started from one (cmd,
    // PowerShell), it writes there; redirected, it keeps what it was given.
    // Started from Explorer, a shortcut or the Start menu, it has neither,
    // and what it writes is shown in a message box as it ends.
    const bool hasOut = hasStream(STD_OUTPUT_HANDLE);
    const bool hasErr = hasStream(STD_ERROR_HANDLE);
    if (hasOut && hasErr)
        return;
    const bool console = AttachConsole(ATTACH_PARENT_PROCESS);
    const bool has[] = {hasOut, hasErr};
    for (int i = 0; i < 2; ++i) {
        if (has[i])
            continue;
        if (console)
            std::freopen("CONOUT$", "w", win32.kept[i].stream);
        else
            keep(win32.kept[i]);
    }
    if (!console)
        std::atexit(showKeptOutput);
}

void preparePlatform(int /*argc*/, char** /*argv*/)
{
    glutInitErrorFunc(reportGlutError);
    // Under Wine, DISPLAY names the X display, which freeglut would take for
    // a Windows display device and warn that it cannot open.
    _putenv("DISPLAY=");

    const HDC screen = GetDC(nullptr);
    desktop.screen = {GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN),
                      GetDeviceCaps(screen, LOGPIXELSX) / kBaseDpi};
    ReleaseDC(nullptr, screen);
}

// The virtual screen spans every monitor.
WindowSize getScreenSize()
{
    return {GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
}

void joinPlatform()
{
    win32.window = WindowFromDC(wglGetCurrentDC());
    win32.glutWindowProc = reinterpret_cast<WNDPROC>(
        SetWindowLongPtr(win32.window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc)));
    // Both windows are of freeglut's one class, with the one procedure.
    const int programGlutWindow = glutGetWindow();
    glutSetWindow(menuWindowOf(programGlutWindow));
    SetWindowLongPtr(WindowFromDC(wglGetCurrentDC()), GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(windowProc));
    glutSetWindow(programGlutWindow);
    // freeglut's menu font on Windows is its 8 x 13, smaller than the
    // Helvetica 18 it uses on X and small for a finger: the menu is the
    // one it is on X.
    win32.menu = glutGetMenu();
    glutSetMenuFont(win32.menu, menuFontFor(desktop.screen.scale));
    glutWindowStatusFunc(windowStatus);
    glutMenuStatusFunc(menuStatus);
    // A window that covers the screen has no frame, as on a handheld: a
    // framed one would not fit on it.
    if (desktop.coversScreen)
        glutFullScreen();
}
