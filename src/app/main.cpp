// main.cpp - program entry.
#include "setup.h"

int main(int argc, char** argv)
{
    return run(argc, argv);
}
