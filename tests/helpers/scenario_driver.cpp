// Runs the program's scenarios, named on the command line, one after the
// other in a process of its own, so that a test can see their whole standard
// output, the command interpreter's included, and how the process ends. The
// run of the program itself never calls most of them. Naming one twice shows
// that it returns and that a second call does what the first did. "pause"
// runs the command interpreter's pause alone, just as test01 runs it, so that
// a test can see what it writes in the same set-up.

#include "scenarios.hpp"

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// A POSIX exit status keeps only the low eight bits of what main returns: a
// main1 that returned system()'s 768 would exit as 0. Anything that does not
// fit shows as 255.
int as_exit_status(int result)
{
    constexpr int highest = 255;
    return result >= 0 && result <= highest ? result : highest;
}

} // namespace

int main(int argc, char* argv[])
{
    const std::map<std::string, int (*)()> entries{
        {"main1", main1},
        {"pause", [] { return static_cast<void>(std::system("pause")), 0; }}, // NOLINT(cert-env33-c)
        {"test01", [] { return test01(), 0; }},
        {"test03", [] { return test03(), 0; }},
        {"test04", [] { return test04(), 0; }},
    };
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    const std::vector<std::string> names(argv + 1, argv + argc);
    const bool known = std::all_of(names.begin(), names.end(),
                                   [&entries](const std::string& name) { return entries.count(name) != 0; });
    if (names.empty() || !known) {
        std::cerr << "usage: main6_driver {test01|test03|test04|main1|pause}...\n";
        return 2;
    }
    for (const std::string& name : names) {
        const int result = entries.at(name)();
        if (result != 0) {
            return as_exit_status(result);
        }
    }
    return 0;
}
