// glut_standin.h - a stand-in for the GLUT calls the program makes, and for
// its window hold, so that its code runs on a headless context: every GLUT
// call is logged and what it registers is kept for the test to call.
#pragma once

#include <string>
#include <utility>
#include <vector>

namespace standin {

struct Glut {
    std::vector<std::string> calls;

    int argc = -1;
    char** argv = nullptr;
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
    int swaps = 0;
    int redisplays = 0;

    // The window hold: what holdWindowSize() answers, and how often the
    // window was held and released.
    bool windowFits = true;
    int holds = 0;
    int releases = 0;
};

// What the stand-in has recorded since the last reset.
extern Glut glut;

void reset();

} // namespace standin
