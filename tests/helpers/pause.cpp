// Stands in for the command interpreter's pause while the tests run, so that
// nothing waits for a key. It says that it ran, on the standard output that
// it shares with the program (or, where PAUSE_LOG names a file, at the end of
// that file), and ends with the status that PAUSE_STATUS asks for. On Linux
// the shell behind system() finds it as "pause" on PATH; on Windows system()
// starts it as the command interpreter that COMSPEC names, with "/c pause".

#include "pause_line.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>

namespace {

// The log's path in any letters: on Windows through the wide environment,
// which keeps what the ANSI one would turn into '?'.
std::optional<std::filesystem::path> log_path()
{
#ifdef _WIN32
    const wchar_t* const log = _wgetenv(L"PAUSE_LOG");
#else
    const char* const log = std::getenv("PAUSE_LOG");
#endif
    return log != nullptr ? std::optional<std::filesystem::path>(log) : std::nullopt;
}

} // namespace

int main()
{
    if (const auto log = log_path()) {
        std::ofstream(*log, std::ios::app) << pause_ran << '\n';
    } else {
        std::cout << pause_ran << std::endl;
    }
    const char* const status = std::getenv("PAUSE_STATUS");
    constexpr int decimal = 10;
    return status != nullptr ? static_cast<int>(std::strtol(status, nullptr, decimal)) : 0;
}
