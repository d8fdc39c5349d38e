// x_bench.h - what the benchmarks of the real program on an Xvfb of their
// own share: a client of that server, a field of a process's status,
// freeglut's frame counts, and the line that says when and on what they ran.
#pragma once

#include "x_session.h"

#include <sched.h>
#include <sys/utsname.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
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

// A number field of /proc/PID/status, such as VmRSS or VmHWM in KiB; -1
// when the process or the field is gone.
inline long statusField(pid_t pid, const char* field)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    const std::size_t length = std::strlen(field);
    for (std::string line; std::getline(status, line);)
        if (line.compare(0, length, field) == 0 && line[length] == ':')
            return std::strtol(line.c_str() + length + 1, nullptr, 10);
    return -1;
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

// The frames freeglut has reported so far in a program's output.
inline long framesReported(const std::string& output)
{
    long frames = 0;
    for (const FpsReport& report : fpsReports(output))
        frames += report.frames;
    return frames;
}

// Prints the date, the processor, the cores this process may run on and
// the system, to head a benchmark's figures.
inline void printMachine()
{
    char date[16] = "";
    const std::time_t now = std::time(nullptr);
    std::strftime(date, sizeof date, "%Y-%m-%d", std::gmtime(&now));
    std::string model = "unknown processor";
    std::ifstream cpuinfo("/proc/cpuinfo");
    for (std::string line; std::getline(cpuinfo, line);) {
        if (line.compare(0, 10, "model name") == 0 && line.find(':') != std::string::npos) {
            model = line.substr(line.find(':') + 2);
            break;
        }
    }
    cpu_set_t cores;
    const int count = sched_getaffinity(0, sizeof cores, &cores) == 0 ? CPU_COUNT(&cores) : 0;
    utsname system{};
    uname(&system);
    std::printf("%s, %s, %d cores, %s %s\n", date, model.c_str(), count, system.sysname, system.machine);
}
