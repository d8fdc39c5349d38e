// controls.h - the pop-up menu and the key that steer the demonstration.
#pragma once

// Values the menu entries hand to menu(), named as GLUT programs name their
// menu values; the k prefix is for the program's other constants.
constexpr int MENU_QUIT = 1;
constexpr int MENU_REVERSE_CULLING = 2;
constexpr int MENU_TOGGLE_CULLING = 3;

constexpr const char* kToggleCullingEntry = "Toggle Culling";
constexpr const char* kReverseCullingEntry = "Reverse Culling";
constexpr const char* kQuitEntry = "Quit";

// The button the menu is attached to, as GLUT numbers buttons: the left.
constexpr int kMenuButton = 0;

// True while counter-clockwise faces count as front faces, as OpenGL starts.
extern bool frontFaceCCW;

// Makes the pop-up menu with its three entries, calling menu(), and
// attaches it to the left button of the current window.
void makeMenu();

// The menu callback: quits, reverses the front-face winding or switches
// culling on or off; other values do nothing.
void menu(int value);

// The special-key callback: Up quits; every other key is ignored.
void special(int key, int x, int y);
