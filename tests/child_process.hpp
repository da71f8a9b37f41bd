#pragma once

#include <string>
#include <utility>
#include <vector>

// Runs a program as a process of its own, the way a user or a script would,
// and keeps what it wrote and how it ended.

enum class Input {
    empty,  // an empty stream: reading it ends at once
    closed, // no standard input at all
};

enum class Output {
    captured, // kept, byte for byte
    failing,  // a device on which every write fails
    closed,   // no standard output at all
};

struct ChildOptions {
    std::vector<std::string> args;
    Input input = Input::empty;
    Output output = Output::captured;
    // Variables set, or replaced, in the child's copy of the environment.
    std::vector<std::pair<std::string, std::string>> environment;
};

struct ChildResult {
    int exit_code; // the exit status, or -N when signal N ended the process
    std::string out;
    std::string err;
};

ChildResult run_child(const std::string& program, const ChildOptions& options = {});
