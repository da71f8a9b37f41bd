// The program and its scenarios as processes: the whole standard output,
// byte for byte, and the exit status, the way a console or a script sees them.

#include "child_process.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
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

using Environment = std::vector<std::pair<std::string, std::string>>;

#ifdef _WIN32
// "pause" is the command interpreter's own; with standard input empty it
// writes its prompt and returns at once. A failing or missing interpreter is
// set up through COMSPEC, which the runtime's system() starts.
const char* const pause_output = "Press any key to continue";

Environment pause_succeeding() { return {}; }
Environment pause_failing() { return {{"COMSPEC", MAIN6_DRIVER}}; } // exits 2 on "/c pause"
Environment pause_missing() { return {{"COMSPEC", "C:\\nonexistent\\cmd.exe"}}; }
#else
// The command interpreter looks "pause" up on PATH: the one beside the tests
// says that it ran and ends with the status PAUSE_STATUS asks for.
const char* const pause_output = "pause ran\n";

Environment pause_with_status(const char* status)
{
    const char* const path = std::getenv("PATH");
    return {{"PATH", std::string(MAIN6_TEST_DIR) + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
            {"PAUSE_STATUS", status}};
}
Environment pause_succeeding() { return pause_with_status("0"); }
Environment pause_failing() { return pause_with_status("3"); }
Environment pause_missing() { return {{"PATH", "/nonexistent"}}; }
#endif

struct ScenarioCase {
    const char* name;
    std::string output;
    bool pauses; // the pause's own output must follow, and nothing else
};

class ScenarioProcess : public testing::TestWithParam<ScenarioCase> {};

// Each scenario alone in a process that takes its storage from the real free
// store, where a sanitizer or valgrind sees every allocation.
TEST_P(ScenarioProcess, WritesExactlyItsLinesAndExitsZero)
{
    ChildOptions options;
    options.args = {GetParam().name};
    options.environment = pause_succeeding();
    const ChildResult run = run_child(MAIN6_DRIVER, options);

    // The captured output is a file, where a line that is not flushed would
    // wait in the stream's buffer and land after the pause's own output.
    const std::string trace = as_console_text(GetParam().output);
    EXPECT_EQ(run.out.substr(0, trace.size()), trace) << run.out;
    const std::string rest = run.out.substr(std::min(trace.size(), run.out.size()));
    if (GetParam().pauses) {
        EXPECT_THAT(rest, testing::StartsWith(pause_output));
    } else {
        EXPECT_EQ(rest, "");
    }
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Driver, ScenarioProcess,
                         testing::Values(ScenarioCase{"test01", "Person\ndelete Person\n", true},
                                         ScenarioCase{"test03", "Person\n", false},
                                         ScenarioCase{"test04", read_file(expected_output_path), false}),
                         CaseName());

struct PauseCase {
    const char* name;
    Environment environment;
};

class Main1 : public testing::TestWithParam<PauseCase> {};

TEST_P(Main1, ReturnsZeroWhateverThePauseReports)
{
    ChildOptions options;
    options.args = {"main1"};
    options.environment = GetParam().environment;
    const ChildResult run = run_child(MAIN6_DRIVER, options);

    EXPECT_THAT(run.out, testing::StartsWith(as_console_text("Person\ndelete Person\n")));
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

INSTANTIATE_TEST_SUITE_P(Pause, Main1,
                         testing::Values(PauseCase{"Succeeds", pause_succeeding()},
                                         PauseCase{"Fails", pause_failing()},
                                         PauseCase{"IsNoCommand", pause_missing()}),
                         CaseName());

} // namespace
