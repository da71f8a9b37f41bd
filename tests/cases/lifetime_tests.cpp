// The scenarios that run inside the test process: what they write to cout,
// where the stream is flushed, and which allocation and release forms they
// use on which block.

#include "allocation_log.hpp"
#include "case_names.hpp"
#include "pause_stand_in.hpp"
#include "scenario_table.hpp"
#include "stream_capture.hpp"

#include <gtest/gtest.h>

#include <iostream>
#include <optional>
#include <string>
#include <vector>

namespace {

class Scenario : public testing::TestWithParam<ScenarioCase> {};

// The pause is the stand-in here, so that nothing waits.
TEST_P(Scenario, WritesExactlyItsLinesEachFlushedAsItEndsOnEveryCall)
{
    const PauseStandIn pause;
    StreamCapture capture;
    ExpectedLines expected{"", GetParam().output().source};
    for (std::size_t call = 1; call <= calls; ++call) {
        GetParam().run();
        expected.text += GetParam().output().text;
        EXPECT_PRED_FORMAT2(writes_lines, capture.text(), expected) << "after call " << call;
        EXPECT_EQ(pause.calls(), GetParam().pauses ? call : 0) << "after call " << call;
    }
    EXPECT_EQ(capture.flushes(), capture.line_ends());
}

TEST_P(Scenario, GivesBackTheBlockItTookWithTheMatchingFormOnEveryCall)
{
    const PauseStandIn pause;
    const StreamCapture capture;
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

struct PauseCase : NamedCase<PauseCase> {
    const char* status; // what the stand-in reports; null: no pause to run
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
    StreamCapture capture;
    ExpectedLines expected{"", test01_trace().source};
    for (std::size_t call = 1; call <= calls; ++call) {
        EXPECT_EQ(main1(), 0) << "call " << call;
        expected.text += test01_trace().text;
    }
    EXPECT_PRED_FORMAT2(writes_lines, capture.text(), expected);
    if (pause) {
        EXPECT_EQ(pause->calls(), calls);
    }
}

INSTANTIATE_TEST_SUITE_P(InProcess, Main1Call,
                         testing::Values(PauseCase{{"PauseSucceeds"}, "0"}, PauseCase{{"PauseFails"}, "3"},
                                         PauseCase{{"PauseIsNoCommand"}, nullptr}),
                         CaseName());

// The one construction that no scenario makes: traced as the default one
// is, since it delegates to it, and nothing more: one object built and
// destroyed, as test01's trace is.
TEST(PersonFromAnInt, WritesPersonWhenBuiltAndDeletePersonWhenDestroyedEachFlushed)
{
    const ExpectedLines trace = test01_trace();
    const ExpectedLines built{trace.text.substr(0, trace.text.find('\n') + 1), trace.source};
    StreamCapture capture;
    for (const int value : {0, -1, 42}) {
        SCOPED_TRACE("Person(" + std::to_string(value) + ")");
        const std::string before = capture.text();
        std::string while_it_lives;
        with_person_from_int(value, [&] { while_it_lives = capture.text(); });
        EXPECT_PRED_FORMAT2(writes_lines, while_it_lives, (ExpectedLines{before + built.text, built.source}));
        EXPECT_PRED_FORMAT2(writes_lines, capture.text(), (ExpectedLines{before + trace.text, trace.source}));
    }
    EXPECT_EQ(capture.flushes(), capture.line_ends());
}

} // namespace
