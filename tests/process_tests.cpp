// The program and its scenarios as processes: the whole standard output,
// byte for byte, and the exit status, the way a console or a script sees them.

#include "child_process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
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

struct RunCase {
    const char* name;
    std::vector<std::string> args;
    Input input;
};

class ProgramRun : public testing::TestWithParam<RunCase> {};

TEST_P(ProgramRun, WritesTheTwentyLinesAndNothingElseAndExitsZero)
{
    ChildOptions options;
    options.args = GetParam().args;
    options.input = GetParam().input;
    const ChildResult run = run_child(MAIN6_PROGRAM, options);

    EXPECT_EQ(run.out, as_console_text(read_file(expected_output_path)));
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Main6, ProgramRun,
                         testing::Values(RunCase{"WithoutArguments", {}, Input::empty},
                                         RunCase{"WithArguments", {"--help", "-x", "a b", ""}, Input::empty},
                                         RunCase{"WithStandardInputClosed", {}, Input::closed}),
                         CaseName());

struct FailureCase {
    const char* name;
    Output output;
};

class FailedOutput : public testing::TestWithParam<FailureCase> {};

TEST_P(FailedOutput, MakesTheProgramExitNonZero)
{
    ChildOptions options;
    options.output = GetParam().output;
    const ChildResult run = run_child(MAIN6_PROGRAM, options);

    EXPECT_EQ(run.exit_code, EXIT_FAILURE) << "a run whose every line was lost must not report success\n"
                                           << run.err;
}

INSTANTIATE_TEST_SUITE_P(Main6, FailedOutput,
                         testing::Values(FailureCase{"DeviceThatFailsEveryWrite", Output::failing},
                                         FailureCase{"StandardOutputClosed", Output::closed}),
                         CaseName());

#ifndef _WIN32
// On Linux the command interpreter looks "pause" up on PATH: the one beside
// the tests says that it ran and ends with the status PAUSE_STATUS asks for.
const char* const pause_marker = "pause ran\n";

std::string path_with_test_pause()
{
    const char* const path = std::getenv("PATH");
    return std::string(MAIN6_TEST_DIR) + ":" + (path != nullptr ? path : "/usr/bin:/bin");
}
#endif

struct ScenarioCase {
    const char* name;
    std::string output;
    std::vector<std::pair<std::string, std::string>> environment;
};

class ScenarioProcess : public testing::TestWithParam<ScenarioCase> {};

// Each scenario alone in a process that takes its storage from the real free
// store, where a sanitizer or valgrind sees every allocation.
TEST_P(ScenarioProcess, WritesExactlyItsLinesAndExitsZero)
{
    ChildOptions options;
    options.args = {GetParam().name};
    options.environment = GetParam().environment;
    const ChildResult run = run_child(MAIN6_DRIVER, options);

    EXPECT_EQ(run.out, as_console_text(GetParam().output));
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Driver, ScenarioProcess,
                         testing::Values(
                             // The captured output is a file, where a line that is not flushed
                             // would wait in the stream's buffer and land after the pause's own.
                             ScenarioCase{"test01",
                                          std::string("Person\ndelete Person\n") + pause_marker,
                                          {{"PATH", path_with_test_pause()}}},
                             ScenarioCase{"test03", "Person\n", {}},
                             ScenarioCase{"test04", read_file(expected_output_path), {}}),
                         CaseName());

struct PauseCase {
    const char* name;
    std::vector<std::pair<std::string, std::string>> environment;
};

class Main1 : public testing::TestWithParam<PauseCase> {};

TEST_P(Main1, ReturnsZeroWhateverThePauseReports)
{
    ChildOptions options;
    options.args = {"main1"};
    options.environment = GetParam().environment;
    const ChildResult run = run_child(MAIN6_DRIVER, options);

    EXPECT_EQ(run.out.compare(0, 21, "Person\ndelete Person\n"), 0) << run.out;
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Pause, Main1,
    testing::Values(PauseCase{"Succeeds", {{"PATH", path_with_test_pause()}, {"PAUSE_STATUS", "0"}}},
                    PauseCase{"Fails", {{"PATH", path_with_test_pause()}, {"PAUSE_STATUS", "3"}}},
                    PauseCase{"IsNoCommand", {{"PATH", "/nonexistent"}}}),
    CaseName());

} // namespace
