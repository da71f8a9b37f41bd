#pragma once

// This very process's environment and current directory, changed for a
// scope and put back at its end.

#include "child_process.hpp"
#include "native_text.hpp"
#include "suite_paths.hpp"

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>

// A variable of this very process's environment, or nothing where it is
// not set.
inline std::optional<std::string> environment_variable(const std::string& name)
{
#ifdef _WIN32
    const wchar_t* const value = _wgetenv(widen(name).c_str());
    return value != nullptr ? std::optional<std::string>(narrow(value)) : std::nullopt;
#else
    const char* const value = std::getenv(name.c_str());
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
#endif
}

// Sets a variable of this very process's environment, or removes it, for
// the programs that it starts too.
inline void set_environment_variable(const std::string& name, const std::optional<std::string>& value)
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
