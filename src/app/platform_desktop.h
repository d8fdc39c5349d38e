// platform_desktop.h - what the X desktop and Windows know alike of
// freeglut's windows.
#pragma once

// freeglut numbers windows in the order they are made, and glutCreateMenu
// makes the menu's window right after the program's window.
constexpr int menuWindowOf(int programGlutWindow)
{
    return programGlutWindow + 1;
}
