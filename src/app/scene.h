// scene.h - the open box, the two angles that spin it, and the callbacks
// that draw it: the render state set once, the projection fitted to the
// window, one frame, and one step of the spin.
#pragma once

constexpr int kBoxSideCount = 5;
constexpr int kVerticesPerSide = 4;
constexpr int kBoxVertexCount = kBoxSideCount * kVerticesPerSide;

// The box's walls and floor in the order in which boxVertices holds them.
// (Walls, not faces: which faces are front faces is the winding's to say.)
enum BoxSide { kFrontWall, kBackWall, kLeftWall, kRightWall, kFloor };

// Five faces of the cube with corners at +-0.5 (there is no top), x, y, z per
// vertex, four vertices per side drawn as one triangle strip. Every triangle
// is counter-clockwise seen from outside the box.
extern const float boxVertices[kBoxVertexCount * 3];

// Degrees turned per idle call.
constexpr float kXRotationStep = 2.0f;
constexpr float kYRotationStep = 3.0f;

// When an angle reaches this many degrees (a thousand whole turns) it starts
// again from zero: the picture is the same, and the float stays exact and
// keeps growing by a whole step, which it would not past 2^24.
constexpr float kAngleWrap = 360.0f * 1000.0f;

// Degrees about the X and Y axes; both start at 0.
extern float xrot;
extern float yrot;

// Vertical field of view in degrees, and the near and far planes.
constexpr float kFieldOfView = 45.0f;
constexpr float kNearPlane = 1.0f;
constexpr float kFarPlane = 100.0f;

// Sets the render state that holds for the whole run; needs a current context.
void init();

// The reshape callback: fits the viewport and the projection to the window
// and leaves the modelview matrix current and reset. A window larger than
// the limit (window_limit.h) is asked back within it instead and draws
// nothing until it fits.
void reshape(int width, int height);

// The display callback: draws one frame and swaps buffers, unless the
// window is past the limit, when it does nothing.
void display();

// The idle callback: turns the box one step and asks for a redisplay.
void idle();
