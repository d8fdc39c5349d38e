// glut_standin.h - a stand-in for the GLUT calls the program makes, and for
// its platform hooks, so that its code runs on a headless context: every call
// is logged and what it registers is kept for the caller (a test, a tool, a
// benchmark) to call.
#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace standin {

struct Glut {
    std::vector<std::string> calls;

    // What glutInit was given: the count, the vector and its strings.
    int argc = -1;
    char** argv = nullptr;
    std::vector<std::string> arguments;
    std::pair<int, int> initWindowSize = {-1, -1};
    unsigned displayMode = 0;
    std::string windowTitle;
    bool depthTestOnAtCreateWindow = false;
    bool depthTestOnAtDisplayFunc = false;

    void (*display)() = nullptr;
    void (*reshape)(int, int) = nullptr;
    void (*special)(int, int, int) = nullptr;
    void (*idle)() = nullptr;
    void (*menu)(int) = nullptr;
    std::vector<std::pair<std::string, int>> menuEntries;
    int menuButton = -1;

    std::vector<std::pair<int, int>> reshapeWindow;
    // What glutGet answers for the window's width and height.
    std::pair<int, int> windowSize = {0, 0};
    // The screen getScreenSize() gives, if any.
    std::optional<std::pair<int, int>> screenSize;
    int swaps = 0;
    int redisplays = 0;

    // What contextDrawsFixedFunction() answers.
    bool contextDraws = true;
};

// What the stand-in has recorded since the last reset.
extern Glut glut;

void reset();

} // namespace standin
