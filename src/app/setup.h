// setup.h - program start-up, the fixed render state and the projection.
#pragma once

constexpr const char* kWindowTitle = "Quennic";

// Vertical field of view in degrees, and the near and far planes.
constexpr float kFieldOfView = 45.0f;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 100.0f;

// Answers --help and --version and returns 0, and returns 1 with a line on
// stderr for a -geometry it cannot draw, an argument GLUT does not take or a
// context that cannot draw the box; otherwise hands the command line to
// GLUT, opens the window, registers the callbacks and the menu and runs
// GLUT's loop, which does not return.
int run(int argc, char** argv);

// Sets the render state that holds for the whole run; needs a current context.
void init();

// The reshape callback: fits the viewport and the projection to the window
// and leaves the modelview matrix current and reset. A window larger than
// the limit (window_limit.h) is asked back within it instead, unless it
// already is again, and sets windowTooLarge.
void reshape(int width, int height);
