// desktop_bench.cpp - figures of the real program among other X clients, on
// an Xvfb of its own. Nothing passes or fails; each mode prints what it saw.
//
//   quennic_desktop_bench frames [--rounds N] [--seconds S] OTHER
//       frames a second of this build and of another quennic executable,
//       in alternating runs of S seconds each, N runs of each
//   quennic_desktop_bench stops [--count N] [QUENNIC]
//       stops the program (SIGSTOP, as Ctrl+Z does) N times at random
//       moments, and counts the stops during which another client could
//       not connect to the X server within 2 s
//   quennic_desktop_bench races [--count N] [--resizes K] [QUENNIC]
//       N runs, each resizing the window past the renderer's limit K times
//       (20 by default) at random moments with no window manager, each
//       undone a random moment later, and counts the runs that ended the
//       program
//   quennic_desktop_bench storm [--seconds S] [QUENNIC]
//       the program's resident memory and frames a second over S seconds
//       (10 by default) left alone, then over S seconds of a script
//       resizing the window to 32767 x 32767 and back to 240 x 320 at
//       random moments with no window manager, then left alone again
//   quennic_desktop_bench hidden [--seconds S] [QUENNIC]
//       the program's CPU time over S seconds (3 by default) while its
//       window is shown, unmapped (as when iconified) and covered by
//       another window
//
// QUENNIC is the executable to run, by default this build's.
#include "x_bench.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cmath>
#include <cstring>
#include <functional>
#include <future>
#include <random>
#include <string>
#include <thread>
#include <vector>

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr char kTitle[] = "Quennic";
constexpr char kGeometry[] = "240x320+0+0";
constexpr auto kPatience = 2000ms;
// The largest side X carries, past what any screen shows.
constexpr int kHugeSide = 32767;

constexpr char kUsage[] =
    "usage: quennic_desktop_bench frames [--rounds N] [--seconds S] OTHER\n"
    "       quennic_desktop_bench stops [--count N] [QUENNIC]\n"
    "       quennic_desktop_bench races [--count N] [--resizes K] [QUENNIC]\n"
    "       quennic_desktop_bench storm [--seconds S] [QUENNIC]\n"
    "       quennic_desktop_bench hidden [--seconds S] [QUENNIC]\n";

struct Options {
    std::string mode;
    int rounds = 12;
    double seconds = 8.0;
    int count = 100;
    int resizes = 20;
    std::string executable = QUENNIC_EXECUTABLE;
};

[[noreturn]] void usage(const std::string& message)
{
    std::fprintf(stderr, "%s\n%s", message.c_str(), kUsage);
    std::exit(2);
}

double number(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || value <= 0)
        usage(std::string("not a positive number: ") + text);
    return value;
}

Options parse(int argc, char** argv)
{
    if (argc < 2)
        usage("no mode");
    Options options;
    options.mode = argv[1];
    if (options.mode == "hidden")
        options.seconds = 3.0;
    if (options.mode == "storm")
        options.seconds = 10.0;
    if (options.mode != "frames" && options.mode != "stops" && options.mode != "races" && options.mode != "storm" &&
        options.mode != "hidden")
        usage("unknown mode: " + options.mode);
    bool named = false;
    for (int i = 2; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool takesValue =
            argument == "--rounds" || argument == "--seconds" || argument == "--count" || argument == "--resizes";
        if (takesValue && i + 1 >= argc)
            usage("no value for " + argument);
        if (argument == "--rounds")
            options.rounds = static_cast<int>(number(argv[++i]));
        else if (argument == "--seconds")
            options.seconds = number(argv[++i]);
        else if (argument == "--count")
            options.count = static_cast<int>(number(argv[++i]));
        else if (argument == "--resizes")
            options.resizes = static_cast<int>(number(argv[++i]));
        else if (argument.rfind("--", 0) == 0)
            usage("unknown option: " + argument);
        else {
            options.executable = argument;
            named = true;
        }
    }
    if (options.mode == "frames" && !named)
        usage("frames needs the other executable");
    return options;
}


std::unique_ptr<Process> startProgram(const std::string& executable, XServer& server, XClient& x,
                                      const std::vector<std::string>& environment = {})
{
    auto program = std::make_unique<Process>(std::vector<std::string>{executable, "-geometry", kGeometry},
                                             server.display(), environment);
    if (!program->started() || !x.waitForWindow(kTitle, after(10s))) {
        std::fprintf(stderr, "%s did not open its window: %s\n", executable.c_str(), program->output().c_str());
        std::exit(1);
    }
    return program;
}

double framesPerSecond(const std::string& executable, double seconds, XServer& server, XClient& x)
{
    auto program = startProgram(executable, server, x, {"GLUT_FPS=1000"});
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds + 1.0));
    // After the first report, which holds the start-up second.
    const std::vector<FpsReport> reports = fpsReports(program->output());
    long frames = 0;
    double span = 0;
    for (std::size_t i = 1; i < reports.size(); ++i) {
        frames += reports[i].frames;
        span += reports[i].seconds;
    }
    return span > 0 ? static_cast<double>(frames) / span : 0.0;
}

void frames(const Options& options, XServer& server, XClient& x)
{
    double sums[2] = {0, 0};
    const std::string names[2] = {QUENNIC_EXECUTABLE, options.executable};
    std::printf("frames a second, %.0f s runs at %s, alternating\n", options.seconds, kGeometry);
    std::printf("%6s %12s %12s\n", "round", "this build", "other");
    for (int round = 0; round < options.rounds; ++round) {
        double rates[2] = {0, 0};
        // Each goes first in every other round.
        for (int k = 0; k < 2; ++k) {
            const int which = (round + k) % 2;
            rates[which] = framesPerSecond(names[which], options.seconds, server, x);
        }
        std::printf("%6d %12.0f %12.0f\n", round + 1, rates[0], rates[1]);
        sums[0] += rates[0];
        sums[1] += rates[1];
    }
    std::printf("mean: this build %.0f, other %.0f, this build / other %.3f\n", sums[0] / options.rounds,
                sums[1] / options.rounds, sums[0] / sums[1]);
}

void stops(const Options& options, XServer& server, XClient& x)
{
    auto program = startProgram(options.executable, server, x);
    std::mt19937 random(100);
    std::uniform_int_distribution<int> pause(0, 30);
    int held = 0;
    for (int i = 0; i < options.count; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        kill(program->pid(), SIGSTOP);
        const std::string display = server.display();
        std::future<bool> other = std::async(std::launch::async, [display] { return XClient(display).ok(); });
        if (other.wait_for(kPatience) != std::future_status::ready)
            ++held;
        kill(program->pid(), SIGCONT);
        other.get();
    }
    std::printf("%s: %d stops, %d held another client up for %lld s or more\n", options.executable.c_str(),
                options.count, held, static_cast<long long>(kPatience.count() / 1000));
}

void races(const Options& options, XServer& server, XClient& x)
{
    const std::pair<int, int> huge[] = {{32767, 32767}, {65535, 65535}, {20000, 300}};
    std::mt19937 random(60);
    // In microseconds: the window is past the limit for a moment, as long
    // as a few frames, and the race is with the frame being drawn then.
    std::uniform_int_distribution<int> pause(0, 2000);
    std::uniform_int_distribution<int> size(0, 2);
    int ended = 0;
    std::string statuses;
    for (int run = 0; run < options.count; ++run) {
        auto program = startProgram(options.executable, server, x);
        const std::optional<WindowId> window = x.waitForWindow(kTitle, after(10s));
        for (int i = 0; i < options.resizes && window && program->running(); ++i) {
            const auto [width, height] = huge[size(random)];
            x.resize(*window, width, height);
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
            x.resize(*window, 240, 320);
            std::this_thread::sleep_for(std::chrono::microseconds(pause(random)));
        }
        std::this_thread::sleep_for(200ms);
        if (!program->running()) {
            ++ended;
            statuses += " " + std::to_string(program->waitForExit(kPatience).value_or(-1));
        }
    }
    std::printf("%s: %d runs, %d raced resizes each, %d ended the program%s%s\n", options.executable.c_str(),
                options.count, options.resizes, ended, ended > 0 ? "; statuses:" : "", statuses.c_str());
}

void storm(const Options& options, XServer& server, XClient& x)
{
    auto program = startProgram(options.executable, server, x, {"GLUT_FPS=1000"});
    const WindowId window = *x.waitForWindow(kTitle, after(10s));
    const pid_t pid = program->pid();
    const auto span = std::chrono::duration<double>(options.seconds);
    // Frames a second and the largest resident memory seen over one span;
    // `each` runs again and again until the span is over.
    auto measure = [&](const char* name, const std::function<void()>& each) {
        const long framesBefore = framesReported(program->output());
        const Clock::time_point start = Clock::now();
        long largest = statusField(pid, "VmRSS");
        while (Clock::now() - start < span && program->running()) {
            each();
            largest = std::max(largest, statusField(pid, "VmRSS"));
        }
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        const long frames = framesReported(program->output()) - framesBefore;
        std::printf("%-12s %9.0f %14ld %14ld\n", name, static_cast<double>(frames) / seconds, largest / 1024,
                    statusField(pid, "VmRSS") / 1024);
    };
    auto rest = [] { std::this_thread::sleep_for(50ms); };
    std::mt19937 random(60);
    std::uniform_int_distribution<int> pause(0, 40);
    int resizes = 0;
    auto resize = [&] {
        x.resize(window, kHugeSide, kHugeSide);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        x.resize(window, 240, 320);
        std::this_thread::sleep_for(std::chrono::milliseconds(pause(random)));
        ++resizes;
    };

    std::printf("%s, %.0f s each, frames a second and resident memory (MiB)\n", options.executable.c_str(),
                options.seconds);
    std::printf("%-12s %9s %14s %14s\n", "", "frames/s", "largest RSS", "RSS at end");
    std::this_thread::sleep_for(1s);
    measure("left alone", rest);
    measure("storm", resize);
    x.resize(window, 240, 320);
    measure("after", rest);
    const std::optional<Rect> rect = x.geometry(window);
    std::printf("%d resizes to %dx%d; peak RSS %ld MiB; the window ends at %dx%d; the program %s\n", resizes,
                kHugeSide, kHugeSide, statusField(pid, "VmHWM") / 1024, rect ? rect->width : 0,
                rect ? rect->height : 0, program->running() ? "still runs" : "ended");
}

void hidden(const Options& options, XServer& server, XClient& x)
{
    auto program = startProgram(options.executable, server, x);
    const WindowId window = *x.waitForWindow(kTitle, after(10s));
    const auto span = std::chrono::duration<double>(options.seconds);
    const long long perSecond = sysconf(_SC_CLK_TCK);
    auto measure = [&](const char* state) {
        std::this_thread::sleep_for(300ms);
        const double before = program->cpuSeconds();
        std::this_thread::sleep_for(span);
        const long long used = std::llround((program->cpuSeconds() - before) * static_cast<double>(perSecond));
        std::printf("%-10s %6lld ticks of CPU in %.0f s (%lld a second): %5.1f %% of a core\n", state, used,
                    options.seconds, perSecond, 100.0 * static_cast<double>(used) / (options.seconds * static_cast<double>(perSecond)));
    };
    measure("shown");
    x.unmap(window);
    measure("unmapped");
    x.map(window);
    const WindowId cover = x.createWindow({0, 0, 400, 400});
    measure("covered");
    x.unmap(cover);
    measure("shown");
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);
    XServer server(kScreenWidth, kScreenHeight);
    const std::unique_ptr<XClient> x = connectToOwnServer(server);
    if (!x)
        return 1;
    printMachine();
    if (options.mode == "frames")
        frames(options, server, *x);
    else if (options.mode == "stops")
        stops(options, server, *x);
    else if (options.mode == "hidden")
        hidden(options, server, *x);
    else if (options.mode == "storm")
        storm(options, server, *x);
    else
        races(options, server, *x);
    return 0;
}
