// The scenarios that run inside the test process: what they write to cout,
// where the stream is flushed, and which allocation and release forms they
// use on which block.

#include "allocation_log.hpp"
#include "cout_capture.hpp"
#include "scenarios.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

constexpr std::size_t persons_in_the_array = 10;

struct ScenarioCase {
    const char* name;
    void (*run)();
    std::string output;
    Form form;                // how the scenario takes and gives back its block
    std::size_t minimum_size; // the least the block can be for its objects
};

std::vector<ScenarioCase> scenario_cases()
{
    return {
        // The ten constructions come before any destruction, and the array
        // goes back in one piece through the array form.
        {"test04", test04, read_file(expected_output_path), Form::array, persons_in_the_array},
        // Storage returned through void*: no destructor runs.
        {"test03", test03, "Person\n", Form::single, 1},
    };
}

class Scenario : public testing::TestWithParam<ScenarioCase> {};

TEST_P(Scenario, WritesExactlyItsLinesEachFlushedAsItEnds)
{
    CoutCapture capture;
    GetParam().run();

    EXPECT_EQ(capture.text(), GetParam().output);
    EXPECT_EQ(capture.flushes(), capture.line_ends());
}

TEST_P(Scenario, GivesBackTheBlockItTookWithTheMatchingForm)
{
    const CoutCapture capture;
    AllocationLog log;
    GetParam().run();
    const std::vector<AllocationEvent> events = log.stop();

    ASSERT_EQ(events.size(), 2U) << testing::PrintToString(events);
    const AllocationEvent& taken = events[0];
    const AllocationEvent& given = events[1];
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

INSTANTIATE_TEST_SUITE_P(InProcess, Scenario, testing::ValuesIn(scenario_cases()), CaseName());

} // namespace
