#pragma once

#include "child_process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// Where the command interpreter's pause comes from in a test: the stand-in
// built beside the tests (pause.cpp), which says that it ran, on standard
// output or in the file given as log, and ends with the status that it is
// asked for; or nothing that the interpreter can run.
#ifdef _WIN32
// system() starts the interpreter that COMSPEC names, with "/c pause".
inline Environment pause_stand_in(const char* status, const std::optional<std::string>& log = std::nullopt)
{
    return {{"COMSPEC", MAIN6_PAUSE}, {"PAUSE_STATUS", status}, {"PAUSE_LOG", log}};
}
// When COMSPEC names no program, Windows' C runtime looks for cmd.exe in the
// current directory and then on PATH (Wine's does not): neither finds one.
inline Environment pause_missing()
{
    return {{"COMSPEC", "C:\\nonexistent\\cmd.exe"}, {"PATH", "C:\\nonexistent"}};
}
#else
// The shell behind system() looks "pause" up on PATH.
inline Environment pause_stand_in(const char* status, const std::optional<std::string>& log = std::nullopt)
{
    const char* const path = std::getenv("PATH");
    return {{"PATH", std::string(MAIN6_PAUSE_DIR) + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
            {"PAUSE_STATUS", status},
            {"PAUSE_LOG", log}};
}
inline Environment pause_missing() { return {{"PATH", "/nonexistent"}}; }
#endif

// Applies environment changes to this very process for its lifetime, and
// then puts back what was there.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const Environment& changes)
    {
        for (const auto& change : changes) {
            const char* const old = std::getenv(change.first.c_str());
            saved_.emplace_back(change.first,
                                old != nullptr ? std::optional<std::string>(old) : std::nullopt);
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
    static void set(const std::string& name, const std::optional<std::string>& value)
    {
#ifdef _WIN32
        // An empty value removes the variable.
        _putenv_s(name.c_str(), value ? value->c_str() : "");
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

// Makes system("pause") in this process harmless while it lives: the
// stand-in answers it and notes each call in a file of its own, away from
// the test's output.
class PauseStandIn {
public:
    explicit PauseStandIn(const char* status = "0")
        : log_path_(new_log()), environment_(pause_stand_in(status, log_path_))
    {
    }
    ~PauseStandIn() { static_cast<void>(std::remove(log_path_.c_str())); }
    PauseStandIn(const PauseStandIn&) = delete;
    PauseStandIn& operator=(const PauseStandIn&) = delete;

    // How many times the pause has run so far.
    [[nodiscard]] std::size_t calls() const
    {
        std::ifstream log(log_path_);
        if (!log) {
            // Made when the stand-in was: gone, it would count no pause at all.
            throw std::runtime_error("cannot read the pause's log " + log_path_);
        }
        std::size_t count = 0;
        for (std::string line; std::getline(log, line);) {
            if (line == "pause ran") {
                ++count;
            }
        }
        return count;
    }

private:
    // An empty file of a name that no other process can pick: CTest may run
    // several test processes at once, and other build trees may run theirs,
    // all in the same temporary directory.
    static std::string new_log() { return make_unique_file("main6-pause"); }

    std::string log_path_;
    ScopedEnvironment environment_;
};
