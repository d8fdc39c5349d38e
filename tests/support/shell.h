// shell.h - runs a shell command line and collects what it prints, for the
// tests of the package and of the install script.
#pragma once

#include <cstdio>
#include <string>

#include <sys/wait.h>

struct ShellResult {
    int status = -1;    // the exit status, or -1 if a signal ended it
    std::string output; // standard output and error together
};

inline ShellResult shell(const std::string& command)
{
    ShellResult result;
    FILE* pipe = popen((command + " 2>&1").c_str(), "r");
    if (!pipe)
        return result;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        result.output.append(buffer, n);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}
