// scene.h - the open box, the two angles that spin it, and the callbacks that
// draw a frame and advance the spin.
#pragma once

constexpr int kBoxFaceCount = 5;
constexpr int kVerticesPerFace = 4;
constexpr int kBoxVertexCount = kBoxFaceCount * kVerticesPerFace;

// The faces in the order in which boxVertices holds them.
enum BoxFace { kFrontFace, kBackFace, kLeftFace, kRightFace, kBottomFace };

// Five faces of the cube with corners at +-0.5 (there is no top), x, y, z per
// vertex, four vertices per face drawn as one triangle strip. Every triangle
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

// The display callback: draws one frame and swaps buffers, unless the last
// reshape found the window too large (windowTooLarge), when it does nothing.
void display();

// The idle callback: turns the box one step and asks for a redisplay.
void idle();
