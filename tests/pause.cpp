// Stands in for the command interpreter's pause while the tests run, so that
// nothing waits for a key. It says that it ran, on the standard output that
// it shares with the program (or, where PAUSE_LOG names a file, at the end of
// that file), and ends with the status that PAUSE_STATUS asks for. On Linux
// the shell behind system() finds it as "pause" on PATH; on Windows system()
// starts it as the command interpreter that COMSPEC names, with "/c pause".

#include <cstdlib>
#include <fstream>
#include <iostream>

int main()
{
    const char* const log = std::getenv("PAUSE_LOG");
    if (log != nullptr) {
        std::ofstream(log, std::ios::app) << "pause ran\n";
    } else {
        std::cout << "pause ran" << std::endl;
    }
    const char* const status = std::getenv("PAUSE_STATUS");
    constexpr int decimal = 10;
    return status != nullptr ? static_cast<int>(std::strtol(status, nullptr, decimal)) : 0;
}
