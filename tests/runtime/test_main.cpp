// The suite's entry. Before the first case, and before it says that any
// run, it makes sure that the cases can run from where it is, and says once
// why not: a file of the package missing, a temporary folder that cannot be
// used or a program that cannot start would otherwise fail case after case,
// each with the same cause.
// Listing the cases and the help need none of that, so they come first.
// The help comes for Windows' own ways of asking too. An argument that it
// does not know, or not with its value, and a filter that selects no case,
// are refused first of all, before GoogleTest says anything. Before the
// cases, what earlier runs ended by force left in the temporary folder
// goes. A temporary folder's drive that fills during the run is said once.
// Once the cases have run, a report or an output that did not arrive whole
// fails the run, whatever the cases did.

#include "preflight.hpp"
#include "results.hpp"
#include "temporary_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <string>

namespace {

void say(const std::string& why)
{
    std::cout << std::flush;
    std::cerr << "main6_tests: " << why << std::endl;
}

[[noreturn]] void refuse(const std::string& why)
{
    say(why);
    std::exit(1); // NOLINT(concurrency-mt-unsafe): no other thread runs yet
}

// Heard before GoogleTest's own printer, which says how many cases run, so
// that a refusal is the first thing that the suite says. A filter that
// selects nothing would otherwise pass on no case at all; a shard of a
// run split up may be empty.
class RunnableFromHere : public testing::EmptyTestEventListener {
public:
    void OnTestProgramStart(const testing::UnitTest& suite) override
    {
        if (suite.test_to_run_count() == 0 && std::getenv("GTEST_TOTAL_SHARDS") == nullptr) {
            refuse("--gtest_filter=" + GTEST_FLAG_GET(filter) +
                   " selects no case. main6_tests --gtest_list_tests lists them.");
        }
        // What runs ended by force left would take the cases' room.
        remove_what_ended_runs_left();
        if (const std::string why = suite_cannot_run(); !why.empty()) {
            refuse(why);
        }
    }
};

// Heard after the printer's report of each case. Where the temporary
// folder's drive fills during the run, case after case fails, each in its
// own way; that the room ran out is said once, after the first of them.
class RoomWatch : public testing::EmptyTestEventListener {
public:
    void OnTestEnd(const testing::TestInfo& info) override
    {
        if (said_ || !info.result()->Failed()) {
            return;
        }
        if (const std::string why = room_run_out(); !why.empty()) {
            say(std::string(info.test_suite_name()) + "." + info.name() + " failed, and now " + why);
            said_ = true;
        }
    }

private:
    bool said_ = false;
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
        } else if (const std::string why = argument_slip(argv[i]); !why.empty()) {
            refuse(why);
        }
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    testing::InitGoogleMock(&argc, argv);
    // GoogleTest takes out what it knows but the help, and would run every
    // case in spite of what is left, as a mistyped flag.
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    for (int i = 1; i < argc; ++i) {
        if (argv[i] != help) {
            refuse(std::string("unknown argument ") + argv[i] +
                   ". main6_tests /? shows those that it takes.");
        }
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    // All that is left is the help, which writes no report.
    const bool help_asked = argc > 1;
    // GoogleTest owns its listeners and deletes them at exit.
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    testing::TestEventListener* const printer = listeners.Release(listeners.default_result_printer());
    // NOLINTBEGIN(cppcoreguidelines-owning-memory)
    listeners.Append(new RunnableFromHere);
    listeners.Append(new RoomWatch);
    // NOLINTEND(cppcoreguidelines-owning-memory)
    listeners.Append(printer);
    const ReportOnTheDrive report;
    const int status = RUN_ALL_TESTS();
    if (help_asked) {
        return status;
    }
    bool lost = false;
    for (const std::string& why : {report.not_whole(), output_not_whole()}) {
        if (!why.empty()) {
            say(why);
            lost = true;
        }
    }
    return lost ? 1 : status;
}
