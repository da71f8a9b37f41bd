#pragma once

#include "child_process.hpp"
#include "pause_line.hpp"
#include "scoped_state.hpp"
#include "scratch.hpp"
#include "suite_paths.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// Where the command interpreter's pause comes from in a test: the stand-in
// beside the tests (helpers/pause.cpp), which says that it ran, on standard
// output or in the file given as log, and ends with the status that it is
// asked for; or nothing that the interpreter can run.
struct PauseSetup {
    Environment environment;
    // Where the process that pauses must run; empty: anywhere.
    std::string directory;
};

inline std::string stand_in_directory() { return test_file("stand-in"); }

// The stand-in for the pause that system("pause") runs, which `status` it
// is to end with, and where it notes each call, if anywhere.
PauseSetup pause_stand_in(const char* status, const std::optional<std::string>& log = std::nullopt);
// A pause that the interpreter cannot run: no program there to run.
PauseSetup pause_missing();
// A pause that runs and succeeds without waiting: on Windows the command
// interpreter's own, which with its input empty writes its prompt, in the
// system's language, and returns at once; elsewhere the stand-in, since
// there is no pause of the system's.
PauseSetup pause_succeeding();

// Makes system("pause") in this process harmless while it lives: the
// stand-in answers it and notes each call in a file of its own, away from
// the test's output.
class PauseStandIn {
public:
    explicit PauseStandIn(const char* status = "0")
        : log_("main6-pause"), setup_(pause_stand_in(status, log_.path())), environment_(setup_.environment),
          directory_(setup_.directory)
    {
    }
    ~PauseStandIn() = default;
    PauseStandIn(const PauseStandIn&) = delete;
    PauseStandIn& operator=(const PauseStandIn&) = delete;

    // How many times the pause has run so far.
    [[nodiscard]] std::size_t calls() const
    {
        std::ifstream log(native_path(log_.path()));
        if (!log) {
            // Made when the stand-in was: gone, it would count no pause at all.
            throw std::runtime_error("cannot read the pause's log " + log_.path());
        }
        std::size_t count = 0;
        for (std::string line; std::getline(log, line);) {
            if (line == pause_ran) {
                ++count;
            }
        }
        return count;
    }

private:
    // Of a name that no other process can pick: CTest may run several test
    // processes at once, and other build trees may run theirs, all in the
    // same temporary directory.
    ScratchFile log_;
    PauseSetup setup_;
    ScopedEnvironment environment_;
    ScopedDirectory directory_;
};
