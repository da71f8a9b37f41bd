// Runs the program's main, or main1, in a process where malloc has failed
// from its first call (helpers/no_malloc.cpp), as where memory is short
// before the program starts: the C++ runtime then has no reserve from which
// to make an exception either, so that a test sees how the whole process
// ends when nothing at all can be had.

#include "scenarios.hpp"

#include <cstring>

void refuse_from_now_on(); // helpers/no_malloc.cpp

int main(int argc, char* argv[])
{
    refuse_from_now_on();
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    const bool program = argc == 2 && std::strcmp(argv[1], "main6") == 0;
    const bool alternative = argc == 2 && std::strcmp(argv[1], "main1") == 0;
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (!program && !alternative) {
        // Without the stream, which might want memory.
        return 2;
    }
    return program ? main6_main() : main1();
}
