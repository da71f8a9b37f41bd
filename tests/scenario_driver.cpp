// Runs one of the program's scenarios in a process of its own, so that a test
// can see its whole standard output, the command interpreter's included, and
// its exit status. The run of the program itself never calls most of them.

#include "scenarios.hpp"

#include <cstring>
#include <iostream>

int main(int argc, char* argv[])
{
    if (argc == 2) {
        const char* const name = argv[1];
        if (std::strcmp(name, "main1") == 0) {
            return main1();
        }
        if (std::strcmp(name, "test01") == 0) {
            test01();
            return 0;
        }
        if (std::strcmp(name, "test03") == 0) {
            test03();
            return 0;
        }
        if (std::strcmp(name, "test04") == 0) {
            test04();
            return 0;
        }
    }
    std::cerr << "usage: main6_driver test01|test03|test04|main1\n";
    return 2;
}
