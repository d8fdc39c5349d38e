// camera_bench.cpp - the single-precision camera builders against the
// system GLU's on the same desktop context, and their arithmetic alone.
#include "side_by_side.h"

#include "gl_context.h"

#include "camera.h"
#include "scene.h"

#include <GL/gl.h>
#include <GL/glu.h>

namespace {

constexpr double kNanoseconds = 1e9;

// Calls per timed batch, so that reading the clock costs little per call.
constexpr int kBatch = 64;

// The program's camera, and its projection in a 240 x 320 window.
constexpr Vec3f kEye = {0.0f, 0.0f, 3.0f};
constexpr Vec3f kCenter = {0.0f, 0.0f, 0.0f};
constexpr Vec3f kUp = {0.0f, 1.0f, 0.0f};
constexpr float kAspect = 240.0f / 320.0f;

// Each call starts from the identity, so repeated products neither
// overflow nor drift; both sides pay for the same glLoadIdentity.
void ourLookAt()
{
    glLoadIdentity();
    gluLookAtf(kEye.x, kEye.y, kEye.z, kCenter.x, kCenter.y, kCenter.z, kUp.x, kUp.y, kUp.z);
}

void gluLookAtCall()
{
    glLoadIdentity();
    gluLookAt(kEye.x, kEye.y, kEye.z, kCenter.x, kCenter.y, kCenter.z, kUp.x, kUp.y, kUp.z);
}

void ourPerspective()
{
    glLoadIdentity();
    gluPerspectivef(kFieldOfView, kAspect, kNearPlane, kFarPlane);
}

void gluPerspectiveCall()
{
    glLoadIdentity();
    gluPerspective(kFieldOfView, kAspect, kNearPlane, kFarPlane);
}

void againstGlu(benchmark::State& state, GLenum matrixMode, void (*ours)(), void (*glu)())
{
    HeadlessContext context(GlApi::kDesktop, 1, 1);
    if (!context.ok()) {
        state.SkipWithError(context.failure().c_str());
        return;
    }
    glMatrixMode(matrixMode);

    SideBySide pair(kNanoseconds);
    for (auto _ : state)
        pair.run(kBatch, ours, glu);
    pair.report(state, "quennic_ns", "glu_ns");
}

void lookAtArithmetic(benchmark::State& state)
{
    Mat4f m;
    for (auto _ : state) {
        lookAtRotationf(kEye, kCenter, kUp, m);
        benchmark::DoNotOptimize(m);
    }
}

void perspectiveArithmetic(benchmark::State& state)
{
    Mat4f m;
    for (auto _ : state) {
        perspectivef(kFieldOfView, kAspect, kNearPlane, kFarPlane, m);
        benchmark::DoNotOptimize(m);
    }
}

} // namespace

BENCHMARK_CAPTURE(againstGlu, lookAt, GL_MODELVIEW, ourLookAt, gluLookAtCall);
BENCHMARK_CAPTURE(againstGlu, perspective, GL_PROJECTION, ourPerspective, gluPerspectiveCall);
BENCHMARK(lookAtArithmetic);
BENCHMARK(perspectiveArithmetic);
