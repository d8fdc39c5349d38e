// soak.cpp - runs the real program on its own Xvfb for a long time and
// reports its frames and what it holds: resident memory, threads and open
// descriptors at start, after a warm-up and at the end.
//
//   quennic_soak [--seconds N | --frames N] [--warmup SECONDS] [--geometry WxH]
//
// Frames are counted by freeglut itself (GLUT_FPS), from the program's swaps.
#include "x_bench.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fstream>
#include <string>
#include <thread>

namespace {

using namespace std::chrono_literals;

constexpr int kScreenWidth = 640;
constexpr int kScreenHeight = 480;
constexpr char kTitle[] = "Quennic";
// How often freeglut reports its frame count, in milliseconds.
constexpr char kFpsInterval[] = "1000";

// Times are in seconds. A frames value of 0 counts as not set, because main tests for more than 0,
// so --frames 0 leaves the run to end by seconds.
struct Options {
    double seconds = 600.0;
    long frames = 0; // when set, runs until this many frames instead
    double warmup = 30.0;
    std::string geometry = "240x320+0+0";
};

// One reading of the running program. The last three fields hold -1 when /proc could not be read,
// as statusField and openDescriptors return that.
struct Sample {
    double seconds = 0;
    long frames = 0;
    long residentKiB = 0;
    long threads = 0;
    long descriptors = 0;
};

constexpr char kUsage[] = "usage: quennic_soak [--seconds N | --frames N] [--warmup SECONDS] [--geometry WxH]\n";

[[noreturn]] void usage(const char* message)
{
    std::fprintf(stderr, "%s\n%s", message, kUsage);
    std::exit(2);
}

// Accepts a number that fills the whole text: "12x" is refused because strtod stops at the x, and
// empty text because it does not move at all. Zero passes, so --warmup 0 is allowed.
double number(const char* text)
{
    char* end = nullptr;
    const double value = std::strtod(text, &end);
    if (end == text || *end != '\0' || value < 0)
        usage((std::string("not a number: ") + text).c_str());
    return value;
}

Options parse(int argc, char** argv)
{
    Options options;
    // Options come as name and value, hence the step of two. Help is looked for before the value
    // check, so it works as the last argument.
    for (int i = 1; i < argc; i += 2) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            std::fputs(kUsage, stdout);
            std::exit(0);
        }
        if (i + 1 >= argc)
            usage(("no value for " + option).c_str());
        const char* value = argv[i + 1];
        if (option == "--seconds")
            options.seconds = number(value);
        else if (option == "--frames")
            options.frames = static_cast<long>(number(value));
        else if (option == "--warmup")
            options.warmup = number(value);
        else if (option == "--geometry")
            options.geometry = value;
        else
            usage(("unknown option: " + option).c_str());
    }
    return options;
}

// Counts the entries of /proc/PID/fd, one for each open descriptor, or gives -1 when the directory
// cannot be opened, as when the process is gone.
long openDescriptors(pid_t pid)
{
    DIR* directory = opendir(("/proc/" + std::to_string(pid) + "/fd").c_str());
    if (directory == nullptr)
        return -1;
    long count = 0;
    // Adds 1 for a name that does not start with a dot: ".", "..", "0", "1" and "2" make 3.
    while (const dirent* entry = readdir(directory))
        count += entry->d_name[0] != '.';
    closedir(directory);
    return count;
}

// The frame count is the sum of the reports written so far, so it moves in steps, when freeglut
// writes a line, and trails the real count a little.
Sample sample(Process& program, Clock::time_point start)
{
    Sample s;
    s.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    s.frames = framesReported(program.output());
    s.residentKiB = statusField(program.pid(), "VmRSS");
    s.threads = statusField(program.pid(), "Threads");
    s.descriptors = openDescriptors(program.pid());
    return s;
}

void print(const char* name, const Sample& s)
{
    std::printf("%-8s %9.1f s %11ld %12ld %8ld %12ld\n", name, s.seconds, s.frames, s.residentKiB, s.threads,
                s.descriptors);
}

} // namespace

// Starts the server, then the program, then samples it about once a second until the run is long
// enough, and prints three of those samples. Returns 1 when something fails to start or the
// program ends early; bad arguments exit with 2 from usage.
int main(int argc, char** argv)
{
    const Options options = parse(argc, argv);

    XServer server(kScreenWidth, kScreenHeight);
    const std::unique_ptr<XClient> x = connectToOwnServer(server);
    if (!x)
        return 1;
    // Set before the program is started, since a process gets its environment at launch; without
    // the reports every frame count would stay 0.
    setenv("GLUT_FPS", kFpsInterval, 1);
    Process program({QUENNIC_EXECUTABLE, "-geometry", options.geometry}, server.display());
    if (!program.started() || !x->waitForWindow(kTitle, after(10s))) {
        std::fprintf(stderr, "the program did not open its window: %s\n", program.output().c_str());
        return 1;
    }

    // Time runs from the window's appearance, so start-up is not part of it.
    const Clock::time_point start = Clock::now();
    const Sample first = sample(program, start);
    Sample warm;
    bool warmedUp = false;
    Sample last = first;
    for (;;) {
        std::this_thread::sleep_for(1s);
        // Checked before sampling, so last still holds figures from when the program ran, and its
        // time can go into the message.
        if (!program.running()) {
            std::fprintf(stderr, "the program ended after %.1f s: %s\n", last.seconds, program.output().c_str());
            return 1;
        }
        last = sample(program, start);
        // Keeps the first sample at or past the warm-up time, once; later samples leave it alone.
        if (!warmedUp && last.seconds >= options.warmup) {
            warm = last;
            warmedUp = true;
        }
        const bool done = options.frames > 0 ? last.frames >= options.frames : last.seconds >= options.seconds;
        // The warm-up must be over too, or there would be no warm sample to compare with:
        // --seconds 10 with the default warm-up of 30 runs for about 30 s.
        if (done && warmedUp)
            break;
    }

    printMachine();
    std::printf("quennic on Xvfb, -geometry %s, %.0f s with %.0f s of warm-up\n", options.geometry.c_str(),
                last.seconds, options.warmup);
    std::printf("%-8s %11s %11s %12s %8s %12s\n", "", "time", "frames", "RSS (KiB)", "threads", "descriptors");
    print("start", first);
    print("warm", warm);
    print("end", last);
    // Works on differences, so frames of the warm-up do not count: 1800 frames at 30 s and 36000
    // at 600 s give 34200 / 570 = 60.
    std::printf("frames per second after warm-up: %.0f\n",
                static_cast<double>(last.frames - warm.frames) / (last.seconds - warm.seconds));
    std::printf("growth after warm-up: RSS %+ld KiB, threads %+ld, descriptors %+ld\n",
                last.residentKiB - warm.residentKiB, last.threads - warm.threads,
                last.descriptors - warm.descriptors);
    return 0;
}
