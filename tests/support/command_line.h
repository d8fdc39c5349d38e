// command_line.h - a command line as main() is given it, made from strings:
// the program's name, the arguments, and the null pointer that ends argv.
#pragma once

#include <string>
#include <utility>
#include <vector>

class CommandLine {
public:
    explicit CommandLine(std::vector<std::string> arguments) : strings_(std::move(arguments))
    {
        strings_.insert(strings_.begin(), "quennic");
        for (std::string& s : strings_)
            pointers_.push_back(s.data());
        pointers_.push_back(nullptr);
    }
    // argv points into the strings held here.
    CommandLine(const CommandLine&) = delete;
    CommandLine& operator=(const CommandLine&) = delete;

    int argc() const { return static_cast<int>(strings_.size()); }
    char** argv() { return pointers_.data(); }
    const std::string& last() const { return strings_.back(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};
