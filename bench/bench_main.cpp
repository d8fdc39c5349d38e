// bench_main.cpp - runs the benchmarks, naming the renderer of each kind of
// context in the report's header.
#include "gl_context.h"

#include <benchmark/benchmark.h>

#include <GL/gl.h>

#include <string>

namespace {

std::string describe(GlApi api)
{
    HeadlessContext context(api, 1, 1);
    if (!context.ok())
        return context.failure();
    return std::string(reinterpret_cast<const char*>(glGetString(GL_RENDERER))) + ", " +
           reinterpret_cast<const char*>(glGetString(GL_VERSION));
}

} // namespace

int main(int argc, char** argv)
{
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    benchmark::AddCustomContext("es1", describe(GlApi::kEs1));
    benchmark::AddCustomContext("gl", describe(GlApi::kDesktop));
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
