// This process's environment on Windows, in UTF-16.

#include "scoped_state.hpp"

#include "native_text_windows.hpp"

#include <cstdlib>

std::optional<std::string> environment_variable(const std::string& name)
{
    const wchar_t* const value = _wgetenv(widen(name).c_str());
    return value != nullptr ? std::optional<std::string>(narrow(value)) : std::nullopt;
}

void set_environment_variable(const std::string& name, const std::optional<std::string>& value)
{
    // An empty value removes the variable. The wide call keeps the C
    // runtime's copies and the process's own environment alike.
    _wputenv_s(widen(name).c_str(), value ? widen(*value).c_str() : L"");
}
