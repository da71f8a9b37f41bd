// Runs one of the program's scenarios in a process of its own, so that a test
// can see its whole standard output, the command interpreter's included, and
// its exit status. The run of the program itself never calls most of them.

#include "scenarios.hpp"

#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    const std::string name = argc == 2 ? argv[1] : "";
    if (name == "main1") {
        return main1();
    }
    if (name == "test01") {
        test01();
        return 0;
    }
    if (name == "test03") {
        test03();
        return 0;
    }
    if (name == "test04") {
        test04();
        return 0;
    }
    std::cerr << "usage: main6_driver test01|test03|test04|main1\n";
    return 2;
}
