#pragma once

// This very process's environment and current directory, changed for a
// scope and put back at its end.

#include "child_process.hpp"
#include "suite_paths.hpp"

#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

// A variable of this very process's environment, or nothing where it is
// not set.
std::optional<std::string> environment_variable(const std::string& name);

// Sets a variable of this very process's environment, or removes it, for
// the programs that it starts too.
void set_environment_variable(const std::string& name, const std::optional<std::string>& value);

// Applies environment changes to this very process for its lifetime, and
// then puts back what was there.
class ScopedEnvironment {
public:
    explicit ScopedEnvironment(const Environment& changes)
    {
        for (const auto& change : changes) {
            saved_.emplace_back(change.first, environment_variable(change.first));
            set_environment_variable(change.first, change.second);
        }
    }
    ~ScopedEnvironment()
    {
        for (auto saved = saved_.rbegin(); saved != saved_.rend(); ++saved) {
            set_environment_variable(saved->first, saved->second);
        }
    }
    ScopedEnvironment(const ScopedEnvironment&) = delete;
    ScopedEnvironment& operator=(const ScopedEnvironment&) = delete;

private:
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
