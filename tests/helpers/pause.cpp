// Stands in for the command interpreter's pause while the tests run, so that
// nothing waits for a key. It says that it ran, on the standard output that
// it shares with the program (or, where PAUSE_LOG names a file, at the end of
// that file), and ends with the status that PAUSE_STATUS asks for. On Linux
// the shell behind system() finds it as "pause" on PATH; on Windows system()
// starts it as the command interpreter that COMSPEC names, with "/c pause".

#include "pause_line.hpp"
#include "scoped_state.hpp"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>

int main()
{
    // The log's path in any letters: environment_variable reads the wide
    // environment on Windows, which keeps what the ANSI one would turn into '?'.
    if (const std::optional<std::string> log = environment_variable("PAUSE_LOG")) {
        std::ofstream(native_path(*log), std::ios::app) << pause_ran << '\n';
    } else {
        std::cout << pause_ran << std::endl;
    }
    const char* const status = std::getenv("PAUSE_STATUS");
    constexpr int decimal = 10;
    return status != nullptr ? static_cast<int>(std::strtol(status, nullptr, decimal)) : 0;
}
