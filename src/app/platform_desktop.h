// platform_desktop.h - what the X desktop and Windows know alike of
// freeglut's windows and menu.
#pragma once

// freeglut numbers windows in the order they are made, and glutCreateMenu
// makes the menu's window right after the program's window.
constexpr int menuWindowOf(int programGlutWindow)
{
    return programGlutWindow + 1;
}

// The menu's font on a desktop of this scale (window_limit.h): freeglut's
// Helvetica 18, and from kLargeMenuScale on its largest, Times Roman 24.
void* menuFontFor(double scale);
