// The suite's entry. GoogleTest's own reading judges the arguments before
// GoogleTest says anything; the help, also in Windows' ways of asking, and
// the listing need nothing else but their report. Before the first case,
// and before it says that any run, the suite makes sure that the cases can
// run from where it is, and says once why not, rather than case after
// case. Once they have run, a report or an output that did not arrive
// whole fails the run, whatever the cases did.

#include "arguments.hpp"
#include "gtest_internals.hpp"
#include "preflight.hpp"
#include "results.hpp"
#include "temporary_folder.hpp"
#include "time_limits.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iostream>
#include <string>
#include <utility>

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
    // The filter as what set it names it.
    explicit RunnableFromHere(std::string filter) : filter_(std::move(filter)) {}

    void OnTestProgramStart(const testing::UnitTest& suite) override
    {
        if (suite.test_to_run_count() == 0 && std::getenv("GTEST_TOTAL_SHARDS") == nullptr) {
            refuse(filter_ + " selects no case. main6_tests --gtest_list_tests lists them.");
        }
        // What runs ended by force left would take the cases' room.
        remove_what_ended_runs_left();
        if (const std::string why = suite_cannot_run(); !why.empty()) {
            refuse(why);
        }
    }

private:
    std::string filter_;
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
    if (judging()) {
        return judge(argc, argv);
    }
    if (const std::string why = time_scale_slip(); !why.empty()) {
        refuse(why);
    }
    static std::string help = "--help"; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables): argv's
    const std::array<std::string, 3> asking = {"/?", "-?", "-h"};
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    for (int i = 1; i < argc; ++i) {
        if (std::find(asking.begin(), asking.end(), argv[i]) != asking.end()) {
            argv[i] = help.data();
        }
    }
    if (const std::string why = arguments_refused({argv + 1, argv + argc}); !why.empty()) {
        refuse(why);
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    // What the environment gave GoogleTest's flags, before the arguments.
    const std::string filter = GTEST_FLAG_GET(filter);
    const std::string output = GTEST_FLAG_GET(output);
    const std::string repeat = std::to_string(GTEST_FLAG_GET(repeat));
    testing::InitGoogleMock(&argc, argv);
    const bool help_asked = testing::internal::g_help_flag;
    if (GTEST_FLAG_GET(repeat) == 0 && !help_asked) {
        refuse(set_by("repeat", repeat, "0") + "=0 repeats the cases no time, and so runs none.");
    }
    Report report(set_by("output", output, GTEST_FLAG_GET(output)));
    if (!help_asked) {
        if (const std::string why = report.cannot_be_written(); !why.empty()) {
            refuse(why);
        }
    }
    // GoogleTest owns its listeners and deletes them at exit.
    testing::TestEventListeners& listeners = testing::UnitTest::GetInstance()->listeners();
    testing::TestEventListener* const printer = listeners.Release(listeners.default_result_printer());
    // NOLINTBEGIN(cppcoreguidelines-owning-memory)
    listeners.Append(new RunnableFromHere(set_by("filter", filter, GTEST_FLAG_GET(filter)) + "=" +
                                          GTEST_FLAG_GET(filter)));
    listeners.Append(new RoomWatch);
    // NOLINTEND(cppcoreguidelines-owning-memory)
    listeners.Append(printer);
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
