// The program and its scenarios as processes: the whole standard output,
// byte for byte, standard error and the exit status, the way a console or a
// script sees them.

#include "child_process.hpp"
#include "pause_stand_in.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace {

// A console stream in text mode ends each line with CRLF on Windows.
std::string as_console_text(const std::string& text)
{
#ifdef _WIN32
    std::string crlf;
    for (const char c : text) {
        if (c == '\n') {
            crlf += '\r';
        }
        crlf += c;
    }
    return crlf;
#else
    return text;
#endif
}

Environment joined(Environment first, const Environment& second)
{
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// The variable that CI services set. The children get the test's
// environment with it set and without it, so that what they do cannot
// depend on where the suite runs.
struct CiCase {
    const char* name;
    Environment environment;

    // A failing case shows its name, not its bytes.
    friend void PrintTo(const CiCase& shown, std::ostream* stream) { *stream << shown.name; }
};

const std::vector<CiCase>& ci_cases()
{
    static const std::vector<CiCase> cases{{"InCI", {{"CI", "true"}}}, {"OutsideCI", {{"CI", std::nullopt}}}};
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

#ifdef _WIN32
// The command interpreter's own pause: with standard input empty, it writes
// its prompt and returns at once. Wine's prompt, then the one that Windows
// writes.
std::vector<std::string> pause_outputs()
{
    return {"Press any key to continue... ", "Press any key to continue . . . \r\n"};
}
PauseSetup pause_succeeding() { return {}; }
#else
// The stand-in on PATH, since Linux has no pause of its own.
std::vector<std::string> pause_outputs() { return {"pause ran\n"}; }
PauseSetup pause_succeeding() { return pause_stand_in("0"); }
#endif
PauseSetup pause_failing() { return pause_stand_in("3"); }

// Every standard output that `calls` calls may write between them, one for
// each spelling of what the pause writes after each call's trace.
std::vector<std::string> expected_outputs(const std::string& trace,
                                          const std::vector<std::string>& pause_texts, int calls)
{
    std::vector<std::string> outputs;
    for (const std::string& pause_text : pause_texts) {
        std::string output;
        for (int call = 0; call < calls; ++call) {
            output += as_console_text(trace) + pause_text;
        }
        outputs.push_back(output);
    }
    return outputs;
}

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    Input input;
    std::string input_text;
    Environment environment;
    bool inherit_environment = true; // false: only `environment`, nothing else

    // A failing case shows its name, not its bytes.
    friend void PrintTo(const RunCase& shown, std::ostream* stream) { *stream << shown.name; }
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

    ASSERT_FALSE(run.timed_out) << "still running after " << options.timeout.count() << " ms:\n" << run.out;
    EXPECT_EQ(run.out, as_console_text(expected_output()));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

// The program reads nothing: not its arguments, not its input, not the
// environment, and it needs nothing from the environment either.
INSTANTIATE_TEST_SUITE_P(
    Main6, ProgramRun,
    testing::Values(RunCase{"WithoutArguments", {}, Input::empty, "", {}},
                    RunCase{"WithArguments", {"--help", "-x", "a b", ""}, Input::empty, "", {}},
                    RunCase{"WithVersionOption", {"--version"}, Input::empty, "", {}},
                    RunCase{"WithHelpOption", {"--help"}, Input::empty, "", {}},
                    RunCase{"WithShortHelpOption", {"-h"}, Input::empty, "", {}},
                    RunCase{"WithWindowsHelpOption", {"/?"}, Input::empty, "", {}},
                    RunCase{"WithStandardInputClosed", {}, Input::closed, "", {}},
                    RunCase{"WithInputWaiting", {}, Input::text, "y\n\nq\n", {}},
                    // A program that waits for a key would wait here until the timeout.
                    RunCase{"WithInputThatNeverArrives", {}, Input::silent, "", {}},
                    RunCase{"InCI", {}, Input::empty, "", {{"CI", "true"}}},
                    RunCase{"OutsideCI", {}, Input::empty, "", {{"CI", std::nullopt}}},
                    // No PATH, no locale, nothing at all.
                    RunCase{"WithEmptyEnvironment", {}, Input::empty, "", {}, false}),
    CaseName());

struct FailureCase {
    const char* name;
    std::vector<std::string> args; // for the driver; none: the program itself
    Output output;
    int error; // the errno that the failed write leaves

    // A failing case shows its name, not its bytes.
    friend void PrintTo(const FailureCase& shown, std::ostream* stream) { *stream << shown.name; }
};

class FailedOutput : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedOutput, SaysWhyOnStandardErrorAndExitsNonZero)
{
    ChildOptions options;
    options.args = GetParam().args;
    options.output = GetParam().output;
    options.environment = pause_succeeding().environment;
    options.directory = pause_succeeding().directory;
    const ChildResult run =
        run_child(test_program(GetParam().args.empty() ? "main6" : "main6_driver"), options);

    ASSERT_FALSE(run.timed_out);
    EXPECT_EQ(run.err,
              as_console_text(std::string("main6: write error: ") + std::strerror(GetParam().error) + "\n"));
    EXPECT_EQ(run.exit_code, EXIT_FAILURE) << "a run whose every line was lost must not report success";
}

#ifdef _WIN32
// Windows has no device that is always full: a pipe whose reader has gone
// fails every write, as a full disk does.
constexpr int failing_error = EPIPE;
#else
constexpr int failing_error = ENOSPC; // /dev/full
#endif

INSTANTIATE_TEST_SUITE_P(
    Main6, FailedOutput,
    testing::Values(FailureCase{"DeviceThatFailsEveryWrite", {}, Output::failing, failing_error},
                    FailureCase{"StandardOutputClosed", {}, Output::closed, EBADF}),
    CaseName());

INSTANTIATE_TEST_SUITE_P(
    Main1, FailedOutput,
    testing::Values(FailureCase{"DeviceThatFailsEveryWrite", {"main1"}, Output::failing, failing_error},
                    FailureCase{"StandardOutputClosed", {"main1"}, Output::closed, EBADF}),
    CaseName());

// Each case runs twice in one process: the second call must write what the
// first wrote, and it can only run if the first one returned.
constexpr int calls = 2;

struct ScenarioCase {
    const char* name;
    std::string trace;
    bool pauses; // the pause's own output must follow each trace

    // A failing case shows its name, not its bytes.
    friend void PrintTo(const ScenarioCase& shown, std::ostream* stream) { *stream << shown.name; }
};

class ScenarioProcess : public testing::TestWithParam<std::tuple<ScenarioCase, CiCase>> {};

// Each scenario in a process that takes its storage from the real free
// store, where a sanitizer or valgrind sees every allocation.
TEST_P(ScenarioProcess, WritesExactlyItsLinesOnEachCallAndExitsZero)
{
    const ScenarioCase& scenario = std::get<0>(GetParam());
    ChildOptions options;
    options.args.assign(calls, scenario.name);
    options.environment = joined(pause_succeeding().environment, std::get<1>(GetParam()).environment);
    options.directory = pause_succeeding().directory;
    const ChildResult run = run_child(test_program("main6_driver"), options);

    // The captured output is a file, where a line that is not flushed would
    // wait in the stream's buffer and land after the pause's own output.
    ASSERT_FALSE(run.timed_out) << run.out;
    EXPECT_THAT(run.out, testing::AnyOfArray(expected_outputs(
                             scenario.trace, scenario.pauses ? pause_outputs() : std::vector<std::string>{""},
                             calls)));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Driver, ScenarioProcess,
                         testing::Combine(testing::Values(ScenarioCase{"test01", test01_trace, true},
                                                          ScenarioCase{"test03", "Person\n", false},
                                                          ScenarioCase{"test04", expected_output(), false}),
                                          testing::ValuesIn(ci_cases())),
                         CombinedName());

struct PauseCase {
    const char* name;
    PauseSetup setup;
    std::vector<std::string> pause_texts; // what the pause may write after each trace
    bool quiet;                           // the pause writes nothing to standard error

    // A failing case shows its name, not its bytes.
    friend void PrintTo(const PauseCase& shown, std::ostream* stream) { *stream << shown.name; }
};

class Main1 : public testing::TestWithParam<std::tuple<PauseCase, CiCase>> {};

TEST_P(Main1, ReturnsZeroWhateverThePauseReports)
{
    const PauseCase& pause = std::get<0>(GetParam());
    ChildOptions options;
    options.args.assign(calls, "main1");
    options.environment = joined(pause.setup.environment, std::get<1>(GetParam()).environment);
    options.directory = pause.setup.directory;
    const ChildResult run = run_child(test_program("main6_driver"), options);

    ASSERT_FALSE(run.timed_out) << run.out;
    EXPECT_THAT(run.out, testing::AnyOfArray(expected_outputs(test01_trace, pause.pause_texts, calls)));
    if (pause.quiet) {
        EXPECT_EQ(run.err, "");
    }
    // The driver shows any result that an exit status cannot hold as 255.
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Pause, Main1,
    testing::Combine(testing::Values(PauseCase{"Succeeds", pause_succeeding(), pause_outputs(), true},
                                     PauseCase{
                                         "Fails", pause_failing(), {as_console_text("pause ran\n")}, true},
                                     // The shell says that it found no pause.
                                     PauseCase{"IsNoCommand", pause_missing(), {""}, false}),
                     testing::ValuesIn(ci_cases())),
    CombinedName());

} // namespace
