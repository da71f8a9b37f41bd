// This process's environment elsewhere.

#include "scoped_state.hpp"

#include <cstdlib>

std::optional<std::string> environment_variable(const std::string& name)
{
    const char* const value = std::getenv(name.c_str());
    // Copied at once, because a later setenv or unsetenv may invalidate getenv's pointer.
    return value != nullptr ? std::optional<std::string>(value) : std::nullopt;
}

void set_environment_variable(const std::string& name, const std::optional<std::string>& value)
{
    if (value) {
        // The 1 replaces an existing value; an empty string stays set, unlike nullopt.
        setenv(name.c_str(), value->c_str(), 1);
    } else {
        unsetenv(name.c_str());
    }
}
