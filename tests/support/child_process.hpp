#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

// Runs a program as a process of its own, the way a user or a script would,
// and keeps what it wrote and how it ended. Every string here is UTF-8, on
// Windows too.

enum class Input {
    empty,  // an empty stream: reading it ends at once
    closed, // no standard input at all
    text,   // ChildOptions::input_text, then the end of the stream
    silent, // a pipe that stays open and never delivers anything
};

enum class Output {
    captured, // kept, byte for byte
    failing,  // a device on which every write fails
    closed,   // no standard output at all
};

// The errno that a write to `output`, failing or closed, gives a program
// that runs here: the C runtime's own reading of the system's error, which
// a child shares. Failing, throws.
int failed_write_error(Output output);

// Changes to the child's copy of the test's own environment, made in order:
// a variable set to a value, or removed where it has none (std::nullopt).
using Environment = std::vector<std::pair<std::string, std::optional<std::string>>>;

// Long enough for the slowest start under Wine, and the cases' children,
// on an idle machine; run_child scales every limit (time_limits.hpp).
constexpr std::chrono::milliseconds default_child_timeout{30000};

struct ChildOptions {
    std::vector<std::string> args;
    Input input = Input::empty;
    std::string input_text;
    Output output = Output::captured;
    // The child starts from a copy of the test's environment, or from none
    // at all, and then gets these changes.
    bool inherit_environment = true;
    Environment environment;
    // Where the child starts; empty: where the test runs.
    std::string directory;
    // A child still running by then, times MAIN6_TIME_SCALE, is ended, with
    // everything it started.
    std::chrono::milliseconds timeout = default_child_timeout;
};

struct ChildResult {
    int exit_code; // the exit status; on POSIX -N when signal N ended the process
    std::string out;
    std::string err;
    bool timed_out;
    // Where it was stopped at its limit, what a user is told of it.
    std::string stopped = {};
};

// Throws std::runtime_error, with the system's reason, when the child cannot
// be started or waited for: a failure of the runner never reads as a result.
// However it returns, nothing that the child started is left running.
ChildResult run_child(const std::string& program, const ChildOptions& options = {});

// An environment, as "NAME=value" entries, with the changes made one after
// the other: the last change of a variable wins, and a removal removes every
// entry of that name. Windows spells a name in any case, POSIX in one.
std::vector<std::string> merged_environment(std::vector<std::string> variables, const Environment& changes);
