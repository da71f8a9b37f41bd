#pragma once

#include "child_process.hpp"
#include "native_text.hpp"
#include "pause_line.hpp"
#include "test_support.hpp"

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

// Applies environment changes to this very process for its lifetime, and
// then puts back what was there.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const Environment& changes)
    {
        for (const auto& change : changes) {
            saved_.emplace_back(change.first, get(change.first));
            set(change.first, change.second);
        }
    }
    ~ScopedEnvironment()
    {
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
            set(saved->first, saved->second);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
    static std::optional<std::string> get(const std::string& name)
    {
#ifdef _WIN32
        const wchar_t* const value = _wgetenv(widen(name).c_str());
        return value != nullptr ? std::optional<std::string>(narrow(value)) : std::nullopt;
#else
        const char* const value = std::getenv(name.c_str());
        return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
#endif
    }

    static void set(const std::string& name, const std::optional<std::string>& value)
    {
#ifdef _WIN32
        // An empty value removes the variable. The wide call keeps the C
        // runtime's copies and the process's own environment alike.
        _wputenv_s(widen(name).c_str(), value ? widen(*value).c_str() : L"");
#else
        if (value) {
            setenv(name.c_str(), value->c_str(), 1);
        } else {
            unsetenv(name.c_str());
        }
#endif
    }

    Environment saved_;
};

// Runs this very process in another directory for its lifetime, if one is
// named, and then goes back.
class ScopedDirectory {
public:
    explicit ScopedDirectory(const std::string& directory)
    {
        if (!directory.empty()) {
            previous_ = std::filesystem::current_path();
            std::filesystem::current_path(native_path(directory));
        }
    }
    ~ScopedDirectory()
    {
        if (previous_) {
            std::error_code ignored;
            std::filesystem::current_path(*previous_, ignored);
        }
    }
    ScopedDirectory(const ScopedDirectory&) = delete;
    ScopedDirectory& operator=(const ScopedDirectory&) = delete;

private:
    std::optional<std::filesystem::path> previous_;
};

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
