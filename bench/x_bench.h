// x_bench.h - what the benchmarks of the real program on an Xvfb of their
// own share: a client of that server, and freeglut's frame counts.
#pragma once

#include "x_session.h"

#include <cstdio>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

// A client of the benchmark's own server; empty, having said why on stderr,
// when the server did not start or cannot be reached.
inline std::unique_ptr<XClient> connectToOwnServer(const XServer& server)
{
    if (!server.ok()) {
        std::fprintf(stderr, "%s\n", server.failure().c_str());
        return nullptr;
    }
    auto x = std::make_unique<XClient>(server.display());
    if (!x->ok()) {
        std::fprintf(stderr, "%s\n", x->failure().c_str());
        return nullptr;
    }
    return x;
}

// One of the "freeglut: N frames in T seconds" lines that GLUT_FPS makes
// freeglut write, from the program's swaps.
struct FpsReport {
    long frames = 0;
    double seconds = 0;
};

inline std::vector<FpsReport> fpsReports(const std::string& output)
{
    std::vector<FpsReport> reports;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        FpsReport report;
        if (std::sscanf(line.c_str(), "freeglut: %ld frames in %lf seconds", &report.frames, &report.seconds) == 2)
            reports.push_back(report);
    }
    return reports;
}
