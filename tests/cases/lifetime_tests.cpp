// The scenarios that run inside the test process: what they write to cout,
// where the stream is flushed, and which allocation and release forms they
// use on which block.

#include "allocation_log.hpp"
#include "cout_capture.hpp"
#include "pause_stand_in.hpp"
#include "scenarios.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

constexpr std::size_t persons_in_the_array = 10;

// Each scenario runs more than once in the same process: one that keeps
// something from its first call shows on the second.
constexpr std::size_t calls = 2;

struct ScenarioCase {
    const char* name;
    void (*run)();
    std::string output;       // what one call writes
    std::size_t pauses;       // how often one call has the pause run
    Form form;                // how the scenario takes and gives back its block
    std::size_t minimum_size; // the least the block can be for its objects

    // A failing case shows its name, not its bytes.
    friend void PrintTo(const ScenarioCase& shown, std::ostream* stream) { *stream << shown.name; }
};

std::vector<ScenarioCase> scenario_cases()
{
    return {
        // The ten constructions come before any destruction, and the array
        // goes back in one piece through the array form.
        {"test04", test04, expected_output(), 0, Form::array, persons_in_the_array},
        // Storage returned through void*: no destructor runs.
        {"test03", test03, "Person\n", 0, Form::single, 1},
        // One object, destroyed, then the pause: the stand-in here, so that
        // nothing waits.
        {"test01", test01, test01_trace, 1, Form::single, 1},
    };
}

class Scenario : public testing::TestWithParam<ScenarioCase> {};

TEST_P(Scenario, WritesExactlyItsLinesEachFlushedAsItEndsOnEveryCall)
{
    const PauseStandIn pause;
    CoutCapture capture;
    std::string expected;
    for (std::size_t call = 1; call <= calls; ++call) {
        GetParam().run();
        expected += GetParam().output;
        EXPECT_EQ(capture.text(), expected) << "after call " << call;
        EXPECT_EQ(pause.calls(), call * GetParam().pauses) << "after call " << call;
    }
    EXPECT_EQ(capture.flushes(), capture.line_ends());
}

TEST_P(Scenario, GivesBackTheBlockItTookWithTheMatchingFormOnEveryCall)
{
    const PauseStandIn pause;
    const CoutCapture capture;
    AllocationLog log;
    for (std::size_t call = 1; call <= calls; ++call) {
        GetParam().run();
    }
    const std::vector<AllocationEvent> events = log.stop();

    ASSERT_EQ(events.size(), 2 * calls) << testing::PrintToString(events);
    for (std::size_t call = 0; call < calls; ++call) {
        SCOPED_TRACE("call " + std::to_string(call + 1));
        const AllocationEvent& taken = events[2 * call];
        const AllocationEvent& given = events[2 * call + 1];
        EXPECT_EQ(taken.kind, AllocationEvent::Kind::allocate);
        EXPECT_EQ(taken.form, GetParam().form);
        EXPECT_GE(taken.size, GetParam().minimum_size);
        EXPECT_EQ(given.kind, AllocationEvent::Kind::deallocate);
        EXPECT_EQ(given.form, GetParam().form);
        EXPECT_EQ(given.block, taken.block);
        if (given.size != 0) {
            EXPECT_EQ(given.size, taken.size) << "a sized deallocation must be told the size it took";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(InProcess, Scenario, testing::ValuesIn(scenario_cases()), CaseName());

struct PauseCase {
    const char* name;
    const char* status; // what the stand-in reports; null: no pause to run

    // A failing case shows its name, not its bytes.
    friend void PrintTo(const PauseCase& shown, std::ostream* stream) { *stream << shown.name; }
};

class Main1Call : public testing::TestWithParam<PauseCase> {};

// What main1 itself returns, here where no exit status can cut it short.
TEST_P(Main1Call, ReturnsZeroWhateverThePauseReportsOnEveryCall)
{
    const ScopedEnvironment no_pause(GetParam().status == nullptr ? pause_missing().environment
                                                                  : Environment{});
    std::optional<PauseStandIn> pause;
    if (GetParam().status != nullptr) {
        pause.emplace(GetParam().status);
    }
    CoutCapture capture;
    std::string expected;
    for (std::size_t call = 1; call <= calls; ++call) {
        EXPECT_EQ(main1(), 0) << "call " << call;
        expected += test01_trace;
    }
    EXPECT_EQ(capture.text(), expected);
    if (pause) {
        EXPECT_EQ(pause->calls(), calls);
    }
}

INSTANTIATE_TEST_SUITE_P(InProcess, Main1Call,
                         testing::Values(PauseCase{"PauseSucceeds", "0"}, PauseCase{"PauseFails", "3"},
                                         PauseCase{"PauseIsNoCommand", nullptr}),
                         CaseName());

} // namespace
