// The program and its scenarios as processes: the whole standard output,
// byte for byte, standard error and the exit status, the way a console or a
// script sees them.

#include "case_names.hpp"
#include "child_process.hpp"
#include "expected_lines.hpp"
#include "file_text.hpp"
#include "pause_stand_in.hpp"
#include "scenario_table.hpp"
#include "suite_paths.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <vector>

namespace {

// The variable that CI services set. The children get the test's
// environment with it set and without it, so that what they do cannot
// depend on where the suite runs.
struct CiCase : NamedCase<CiCase> {
    Environment environment;
};

const std::vector<CiCase>& ci_cases()
{
    static const std::vector<CiCase> cases{{{"InCI"}, {{"CI", "true"}}},
                                           {{"OutsideCI"}, {{"CI", std::nullopt}}}};
    return cases;
}

// Names a case of a table combined with CI set or not.
struct CombinedName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<std::tuple<Case, CiCase>>& param) const
    {
        return std::string(std::get<0>(param.param).name) + std::get<1>(param.param).name;
    }
};

PauseSetup pause_failing() { return pause_stand_in("3"); }

void apply(const PauseSetup& setup, ChildOptions& options)
{
    options.environment.insert(options.environment.end(), setup.environment.begin(), setup.environment.end());
    options.directory = setup.directory;
}

// What the pause writes when it runs alone, in the same set-up and with the
// same input as a case: whatever language the interpreter speaks, the case
// then knows exactly what must follow each trace.
std::string pause_alone(const PauseSetup& setup)
{
    ChildOptions options;
    options.args = {"pause"};
    apply(setup, options);
    const ChildResult run = run_child(test_program("main6_driver"), options);
    if (run.timed_out) {
        throw std::runtime_error("the pause alone: " + run.stopped);
    }
    return run.out;
}

// What `calls` calls write: each call's trace, then what the pause writes.
ExpectedLines repeated(const ExpectedLines& trace, const std::string& pause_text)
{
    ExpectedLines output{"", trace.source};
    for (std::size_t call = 0; call < calls; ++call) {
        output.text += as_console_text(trace.text) + pause_text;
    }
    return output;
}

struct RunCase : NamedCase<RunCase> {
    std::vector<std::string> args;
    Input input;
    std::string input_text;
    Environment environment;
    bool inherit_environment = true; // false: only `environment`, nothing else
};

class ProgramRun : public testing::TestWithParam<RunCase> {};

TEST_P(ProgramRun, WritesTheTwentyLinesAndNothingElseAndExitsZero)
{
    ChildOptions options;
    options.args = GetParam().args;
    options.input = GetParam().input;
    options.input_text = GetParam().input_text;
    options.environment = GetParam().environment;
    options.inherit_environment = GetParam().inherit_environment;
    const ChildResult run = run_child(test_program("main6"), options);

    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    EXPECT_PRED_FORMAT2(writes_lines, run.out, as_console_text(expected_output()));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

// The program reads nothing: not its arguments, not its input, not the
// environment, and it needs nothing from the environment either.
std::vector<RunCase> run_cases()
{
    std::vector<RunCase> cases{RunCase{{"WithoutArguments"}, {}, Input::empty, "", {}},
                               RunCase{{"WithArguments"}, {"--help", "-x", "a b", ""}, Input::empty, "", {}},
                               RunCase{{"WithVersionOption"}, {"--version"}, Input::empty, "", {}},
                               RunCase{{"WithHelpOption"}, {"--help"}, Input::empty, "", {}},
                               RunCase{{"WithShortHelpOption"}, {"-h"}, Input::empty, "", {}},
                               RunCase{{"WithWindowsHelpOption"}, {"/?"}, Input::empty, "", {}},
                               RunCase{{"WithStandardInputClosed"}, {}, Input::closed, "", {}},
                               RunCase{{"WithInputWaiting"}, {}, Input::text, "y\n\nq\n", {}},
                               // A program that waits for a key would wait here until the timeout.
                               RunCase{{"WithInputThatNeverArrives"}, {}, Input::silent, "", {}},
                               // No PATH, no locale, nothing at all.
                               RunCase{{"WithEmptyEnvironment"}, {}, Input::empty, "", {}, false}};
    std::transform(ci_cases().begin(), ci_cases().end(), std::back_inserter(cases),
                   [](const CiCase& ci_case) {
                       return RunCase{{ci_case.name}, {}, Input::empty, "", ci_case.environment};
                   });
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Main6, ProgramRun, testing::ValuesIn(run_cases()), CaseName());

struct FailureCase : NamedCase<FailureCase> {
    const char* program;
    std::vector<std::string> args;
    Output output;
};

// Why the run's output did not arrive: every line written, and then the
// close failed, or the writes themselves.
int failure_error(const FailureCase& failure)
{
    return failure.output == Output::captured ? EIO : failed_write_error(failure.output);
}

class FailedOutput : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedOutput, SaysWhyOnStandardErrorAndExitsNonZero)
{
    ChildOptions options;
    options.args = GetParam().args;
    options.output = GetParam().output;
    // main1's pause is the stand-in, which writes nothing on standard error:
    // a command interpreter may put its own complaint about the failed
    // output there, and this case is about main6's.
    apply(pause_stand_in("0"), options);
    const ChildResult run = run_child(test_program(GetParam().program), options);

    ASSERT_FALSE(run.timed_out) << run.stopped;
    // One line, however many writes failed: the close is not tried after them.
    EXPECT_EQ(run.err, as_console_text(std::string("main6: write error: ") +
                                       std::strerror(failure_error(GetParam())) + "\n"));
    EXPECT_EQ(run.exit_code, EXIT_FAILURE) << "a run whose lines were lost must not report success";
    if (GetParam().output == Output::captured) {
        EXPECT_PRED_FORMAT2(writes_lines, run.out, as_console_text(expected_output()))
            << "the writes themselves succeeded";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Main6, FailedOutput,
    testing::Values(FailureCase{{"DeviceThatFailsEveryWrite"}, "main6", {}, Output::failing},
                    FailureCase{{"StandardOutputClosed"}, "main6", {}, Output::closed},
                    FailureCase{
                        {"CloseThatFailsAfterEveryWrite"}, "main6_failing_close", {}, Output::captured}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Main1, FailedOutput,
    testing::Values(FailureCase{{"DeviceThatFailsEveryWrite"}, "main6_driver", {"main1"}, Output::failing},
                    FailureCase{{"StandardOutputClosed"}, "main6_driver", {"main1"}, Output::closed}),
    CaseName());

struct MemoryCase : NamedCase<MemoryCase> {
    const char* program; // the helper that takes the memory away
    const char* entry;   // its argument
};

class OutOfMemoryRun : public testing::TestWithParam<MemoryCase> {};

// A process that finds no memory for its scenario, whether just then or from
// the start, when not even an exception could be made, says so in one line,
// writes no trace, and exits with a failure rather than by abort.
TEST_P(OutOfMemoryRun, SaysSoOnStandardErrorAndExitsWithFailure)
{
    ChildOptions options;
    options.args = {GetParam().entry};
    apply(pause_stand_in("0"), options);
    const ChildResult run = run_child(test_program(GetParam().program), options);

    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err, as_console_text("main6: memory exhausted\n"));
    EXPECT_EQ(run.exit_code, EXIT_FAILURE) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Main6, OutOfMemoryRun,
                         testing::Values(MemoryCase{{"AtTheArray"}, "main6_out_of_memory", "main6"},
                                         MemoryCase{{"FromTheStart"}, "main6_no_memory", "main6"}),
                         CaseName());
INSTANTIATE_TEST_SUITE_P(Main1, OutOfMemoryRun,
                         testing::Values(MemoryCase{{"AtThePerson"}, "main6_out_of_memory", "main1"},
                                         MemoryCase{{"FromTheStart"}, "main6_no_memory", "main1"}),
                         CaseName());

class ScenarioProcess : public testing::TestWithParam<std::tuple<ScenarioCase, CiCase>> {};

// Each scenario, called twice, in a process that takes its storage from the
// real free store, where a sanitizer or valgrind sees every allocation.
TEST_P(ScenarioProcess, WritesExactlyItsLinesOnEachCallAndExitsZero)
{
    const ScenarioCase& scenario = std::get<0>(GetParam());
    ChildOptions options;
    options.args.assign(calls, scenario.name);
    options.environment = std::get<1>(GetParam()).environment;
    apply(pause_succeeding(), options);
    const std::string pause_text = scenario.pauses ? pause_alone(pause_succeeding()) : "";
    const ChildResult run = run_child(test_program("main6_driver"), options);

    // The captured output is a file, where a line that is not flushed would
    // wait in the stream's buffer and land after the pause's own output.
    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    EXPECT_PRED_FORMAT2(writes_lines, run.out, repeated(scenario.output(), pause_text));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Driver, ScenarioProcess,
                         testing::Combine(testing::ValuesIn(scenario_cases()), testing::ValuesIn(ci_cases())),
                         CombinedName());

struct PauseCase : NamedCase<PauseCase> {
    PauseSetup setup;
    bool speaks; // the pause, alone, writes something, and nothing to standard error
};

class Main1 : public testing::TestWithParam<std::tuple<PauseCase, CiCase>> {};

TEST_P(Main1, ReturnsZeroWhateverThePauseReports)
{
    const PauseCase& pause = std::get<0>(GetParam());
    ChildOptions options;
    options.args.assign(calls, "main1");
    options.environment = std::get<1>(GetParam()).environment;
    apply(pause.setup, options);
    const std::string pause_text = pause_alone(pause.setup);
    // A pause that writes nothing could not be told from one that never ran.
    ASSERT_EQ(pause_text.empty(), !pause.speaks) << "the pause alone wrote \"" << pause_text << "\"";
    const ChildResult run = run_child(test_program("main6_driver"), options);

    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    EXPECT_PRED_FORMAT2(writes_lines, run.out, repeated(test01_trace(), pause_text));
    if (pause.speaks) {
        EXPECT_EQ(run.err, "");
    }
    // The driver shows any result that an exit status cannot hold as 255.
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Pause, Main1,
                         testing::Combine(testing::Values(PauseCase{{"Succeeds"}, pause_succeeding(), true},
                                                          PauseCase{{"Fails"}, pause_failing(), true},
                                                          // The shell says that it found no pause.
                                                          PauseCase{{"IsNoCommand"}, pause_missing(), false}),
                                          testing::ValuesIn(ci_cases())),
                         CombinedName());

} // namespace
