// frame_bench.cpp - the cost of one frame of the box against the least any
// frame costs (clear colour and depth, swap), and the cost of the idle step.
#include "side_by_side.h"

#include "gl_context.h"

#include "scene.h"
#include "setup.h"

#include <GL/gl.h>
#include <GL/glut.h>

namespace {

constexpr double kMicroseconds = 1e6;

void emptyFrame()
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glutSwapBuffers();
}

// Which faces the renderer gets to rasterise.
enum class Faces {
    kAsDrawn,   // what the program shows
    kAllCulled, // none: what is left is the calls, vertex work and binning
};

// Each iteration turns the box one step, then draws one frame of it and one
// empty frame, each waited for with glFinish so the renderer's work counts.
void frameAgainstEmpty(benchmark::State& state, GlApi api, int width, int height, Faces faces)
{
    HeadlessContext context(api, width, height);
    if (!context.ok()) {
        state.SkipWithError(context.failure().c_str());
        return;
    }
    init();
    reshape(width, height);
    if (faces == Faces::kAllCulled)
        glCullFace(GL_FRONT_AND_BACK);

    SideBySide pair(kMicroseconds);
    for (auto _ : state) {
        idle();
        pair.run(
            1,
            [] {
                display();
                glFinish();
            },
            [] {
                emptyFrame();
                glFinish();
            });
    }
    pair.report(state, "frame_us", "empty_us");
}

void idleStep(benchmark::State& state)
{
    for (auto _ : state) {
        idle();
        benchmark::ClobberMemory();
    }
}

} // namespace

BENCHMARK_CAPTURE(frameAgainstEmpty, es1_240x320, GlApi::kEs1, 240, 320, Faces::kAsDrawn)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frameAgainstEmpty, es1_1280x720, GlApi::kEs1, 1280, 720, Faces::kAsDrawn)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frameAgainstEmpty, gl_240x320, GlApi::kDesktop, 240, 320, Faces::kAsDrawn)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frameAgainstEmpty, gl_1280x720, GlApi::kDesktop, 1280, 720, Faces::kAsDrawn)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(frameAgainstEmpty, es1_240x320_all_culled, GlApi::kEs1, 240, 320, Faces::kAllCulled)
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(idleStep);
