// Runs the program's main, or main1, in a process whose free store refuses
// the scenario's allocation, as it would where memory has run out just then,
// so that a test sees how the whole process ends. The refusal comes from
// the allocation functions that the tests replace (support/allocation_log.cpp).

#include "allocation_log.hpp"
#include "scenarios.hpp"

#include <cstring>
#include <iostream>

int main(int argc, char* argv[])
{
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    const bool program = argc == 2 && std::strcmp(argv[1], "main6") == 0;
    const bool alternative = argc == 2 && std::strcmp(argv[1], "main1") == 0;
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (!program && !alternative) {
        std::cerr << "usage: main6_out_of_memory main6|main1\n";
        return 2;
    }
    // main's array of ten Persons, main1's one Person.
    const NextAllocationFails refused(program ? Form::array : Form::single);
    return program ? main6_main() : main1();
}
