#include "arguments.hpp"

#include "child_process.hpp"
#include "gtest_internals.hpp"
#include "preflight_detail.hpp"
#include "scoped_state.hpp"
#include "suite_paths.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string>

namespace {

const char* const judging_variable = "MAIN6_TESTS_JUDGE_ARGUMENTS";

// How the judging run ends. Any other status, or none, is GoogleTest's
// own end, as where it cannot read a flag file.
enum Verdict : int {
    taken = 0,
    left = 10,               // GoogleTest left an argument: not a flag that it takes, or not so
    help_asked = 11,         // what it read asks for its help, though --help is not among them
    report_not_written = 12, // it takes the flag, but writes no report in that format
};

const char* const shown = ". main6_tests /? shows those that it takes.";

std::string not_written(const std::string& asking)
{
    return asking + " asks for a report that GoogleTest does not write: it writes xml or json, as in "
                    "--gtest_output=xml:report.xml.";
}

// How GoogleTest takes the arguments, as a judging run tells it, with
// the environment's changes; failing to start one or to see it end,
// throws.
int judged(const std::vector<std::string>& arguments, Environment environment = {})
{
    ChildOptions options;
    options.args = arguments;
    options.input = Input::closed;
    environment.emplace_back(judging_variable, "1");
    options.environment = environment;
    const ChildResult run = run_child(test_program("main6_tests"), options);
    if (run.timed_out) {
        throw std::runtime_error(run.stopped); // then GoogleTest reads them itself
    }
    return run.exit_code;
}

std::string refusal(const std::string& argument, int verdict)
{
    const std::size_t equals = argument.find('=');
    const std::string flag = argument.substr(0, equals);
    const std::string value = equals == std::string::npos ? "" : argument.substr(equals + 1);
    switch (verdict) {
    case left:
        // A flag that GoogleTest knows takes some value: 0 serves every
        // kind, and a flag file of that name GoogleTest tries to read.
        if (judged({flag + "=0"}) == left) {
            return "unknown argument " + argument + shown;
        }
        if (equals == std::string::npos) {
            return "the argument " + argument + " needs a value after =" + shown;
        }
        return "GoogleTest does not take " + value + " as the value of " + flag + shown;
    case help_asked:
        return "GoogleTest does not take all that " + argument +
               " has it read: a flag there that it does not know, or not with its value" + shown;
    case report_not_written:
        return not_written("the argument " + argument);
    default:
        break;
    }
    if (!value.empty()) {
        errno = 0;
        if (std::FILE* file = std::fopen(value.c_str(), "r")) {
            static_cast<void>(std::fclose(file));
        } else {
            return "GoogleTest cannot read the file " + value + " that " + argument + " names (" +
                   std::strerror(errno) + ").";
        }
    }
    return "GoogleTest ends as it reads the argument " + argument + ", with status " +
           std::to_string(verdict) + ".";
}

} // namespace

bool judging() { return environment_variable(judging_variable).has_value(); }

int judge(int argc, char** argv)
{
    // What GoogleTest says as it reads goes nowhere: the judged run says it.
    static_cast<void>(std::freopen(null_device, "w", stdout));
    static_cast<void>(std::freopen(null_device, "w", stderr));
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    const auto is_help = [](const char* argument) { return std::strcmp(argument, "--help") == 0; };
    const bool help_typed = std::any_of(argv + 1, argv + argc, is_help);
    testing::InitGoogleMock(&argc, argv);
    // GoogleTest takes out what it takes, but the help.
    if (!std::all_of(argv + 1, argv + argc, is_help)) {
        return left;
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (testing::internal::g_help_flag && !help_typed) {
        return help_asked;
    }
    if (!GTEST_FLAG_GET(output).empty() &&
        testing::UnitTest::GetInstance()->listeners().default_xml_generator() == nullptr) {
        return report_not_written;
    }
    return taken;
}

std::string arguments_refused(const std::vector<std::string>& arguments)
{
    try {
        const int verdict = judged(arguments);
        if (verdict == taken) {
            return {};
        }
        // Each alone: without the report that the environment may ask for.
        for (const std::string& argument : arguments) {
            if (const int alone = judged({argument}, {{"GTEST_OUTPUT", std::nullopt}}); alone != taken) {
                return refusal(argument, alone);
            }
        }
        // None alone: what the environment gives GoogleTest.
        const std::string output = GTEST_FLAG_GET(output);
        return verdict == report_not_written
                   ? not_written(set_by("output", output, output) + "=" + output)
                   : std::string("GoogleTest does not take these arguments together") + shown;
    } catch (const std::runtime_error&) {
        return {};
    }
}

std::string set_by(const std::string& name, const std::string& before, const std::string& after)
{
    std::string variable = "GTEST_" + name;
    std::transform(variable.begin(), variable.end(), variable.begin(),
                   [](unsigned char letter) { return static_cast<char>(std::toupper(letter)); });
    return after == before && environment_variable(variable) ? variable : "--gtest_" + name;
}
