#pragma once

#include "child_process.hpp"
#include "native_text.hpp"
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

#ifdef _WIN32
// system() starts the interpreter that COMSPEC names, with "/c pause". The C
// runtime reads COMSPEC in the ANSI code page, which cannot spell every
// folder that a user has ("C:\Users\Zoë Ωmega"): the stand-in goes by a name
// relative to its own directory, and the process that pauses runs there.
inline PauseSetup pause_stand_in(const char* status, const std::optional<std::string>& log = std::nullopt)
{
    return {{{"COMSPEC", ".\\pause.exe"}, {"PAUSE_STATUS", status}, {"PAUSE_LOG", log}},
            stand_in_directory()};
}
// When COMSPEC names no program, Windows' C runtime looks for cmd.exe in the
// current directory and then on PATH (Wine's does not): neither finds one.
inline PauseSetup pause_missing()
{
    return {{{"COMSPEC", "C:\\nonexistent\\cmd.exe"}, {"PATH", "C:\\nonexistent"}}, ""};
}
#else
// The shell behind system() looks "pause" up on PATH.
inline PauseSetup pause_stand_in(const char* status, const std::optional<std::string>& log = std::nullopt)
{
    const char* const path = std::getenv("PATH");
    return {{{"PATH", stand_in_directory() + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
             {"PAUSE_STATUS", status},
             {"PAUSE_LOG", log}},
            ""};
}
inline PauseSetup pause_missing() { return {{{"PATH", "/nonexistent"}}, ""}; }
#endif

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
