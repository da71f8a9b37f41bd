// The suite's entry. Before the first case, and before it says that any
// run, it makes sure that the cases can run from where it is, and says once
// why not: a file of the package missing, a temporary folder that cannot be
// used or a program that cannot start would otherwise fail case after case,
// each with the same cause.
// Listing the cases and the help need none of that, so they come first.
// The help comes for Windows' own ways of asking too.

#include "preflight.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

// Heard before GoogleTest's own printer, which says how many cases run, so
// that a refusal is the first thing that the suite says.
class RunnableFromHere : public testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const testing::UnitTest& /*suite*/) override
    {
        if (const std::string why = suite_cannot_run(); !why.empty()) {
            std::cout << std::flush;
            std::cerr << "main6_tests: " << why << std::endl;
            std::exit(1); // NOLINT(concurrency-mt-unsafe): no other thread runs yet
        }
    }
};

} // namespace

int main(int argc, char* argv[])
{
    static std::string help = "--help"; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): argv's
    const std::array<std::string, 3> asking = {"/?", "-?", "-h"};
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    for (int i = 1; i < argc; ++i) {
        if (std::find(asking.begin(), asking.end(), argv[i]) != asking.end()) {
            argv[i] = help.data();
        }
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    testing::InitGoogleMock(&argc, argv);
    // GoogleTest owns its listeners and deletes them at exit.
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    testing::TestEventListener* const printer = listeners.Release(listeners.default_result_printer());
    listeners.Append(new RunnableFromHere); // NOLINT(cppcoreguidelines-owning-memory)
    listeners.Append(printer);
    return RUN_ALL_TESTS();
}
