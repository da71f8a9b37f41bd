// The child runner itself: what the process cases rely on it for. A fault
// here would make them pass on a program that is wrong, or fail on one that
// is right.

#include "block_lock.hpp"
#include "case_names.hpp"
#include "child_process.hpp"
#include "file_text.hpp"
#include "scratch.hpp"
#include "suite_paths.hpp"
#include "time_limits.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include "child_process_windows.hpp"
#include "native_text_windows.hpp"

#include <shellapi.h>
#endif

namespace {

// The runner's own failures never read as a result: a program that cannot
// start gives an exception that says why, not an exit status.
TEST(ChildRunner, ThrowsWithTheSystemsReasonWhenTheProgramCannotStart)
{
    const std::string program = test_program("no such folder/main6");
    try {
        const ChildResult run = run_child(program);
        ADD_FAILURE() << "reported exit status " << run.exit_code << " for a program that does not exist";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("cannot start " + program));
        EXPECT_THAT(error.what(), testing::HasSubstr(path_not_found_reason()));
    }
}

// A file that main6_block locks, and whether it is free again: then every
// process that held it has ended.
class LockFile {
public:
    [[nodiscard]] const std::string& path() const { return file_.path(); }

    // Whether the file is free within the time given.
    [[nodiscard]] bool freed_within(std::chrono::milliseconds time) const
    {
        const auto deadline = std::chrono::steady_clock::now() + time;
        while (!block_lock::is_free(path())) {
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            constexpr std::chrono::milliseconds poll_interval{10};
            std::this_thread::sleep_for(poll_interval);
        }
        return true;
    }

private:
    ScratchFile file_{"main6-lock"};
};

// How long the processes may take to go once the runner has ended them.
constexpr std::chrono::seconds ending_time{10};

TEST(ChildRunner, EndsTheChildAndEverythingItStartedAtTheTimeout)
{
    const LockFile lock;
    ChildOptions options;
    options.args = {"wait", lock.path()};
    // However slowly the child starts, one timeout comes after it is ready:
    // each attempt that ended it before that waits twice as long. A child
    // that ended by itself, say since it could not write, is not waited
    // for again.
    options.timeout = std::chrono::seconds(1);
    ChildResult run = run_child(test_program("main6_block"), options);
    constexpr std::chrono::seconds longest_timeout{64};
    while (run.timed_out && run.out.empty() && run.err.empty() && options.timeout < longest_timeout) {
        ASSERT_TRUE(lock.freed_within(scaled(ending_time))) << "a child ended before it was ready still runs";
        options.timeout *= 2;
        run = run_child(test_program("main6_block"), options);
    }

    EXPECT_TRUE(run.timed_out);
    EXPECT_THAT(run.stopped,
                testing::StartsWith(test_program("main6_block") + " was stopped at its time limit of "));
    EXPECT_THAT(run.stopped,
                testing::HasSubstr(std::string("set ") + time_scale_variable + " to more than "));
    ASSERT_EQ(run.out, as_console_text(std::string(block_lock::ready) + "\n")) << run.err;
    EXPECT_TRUE(lock.freed_within(scaled(ending_time))) << "the child, or the child it started, still runs";
}

TEST(ChildRunner, EndsWhatTheChildLeftRunningWhenItExits)
{
    const LockFile lock;
    ChildOptions options;
    options.args = {"leave", lock.path()};
    const ChildResult run = run_child(test_program("main6_block"), options);

    EXPECT_FALSE(run.timed_out) << run.stopped;
    EXPECT_EQ(run.stopped, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    ASSERT_EQ(run.out, as_console_text(std::string(block_lock::ready) + "\n"));
    EXPECT_TRUE(lock.freed_within(scaled(ending_time))) << "the child left a process running";
}

struct MergeCase : NamedCase<MergeCase> {
    std::vector<std::string> variables;
    Environment changes;
    std::vector<std::string> merged;
};

class EnvironmentMerge : public testing::TestWithParam<MergeCase> {};

TEST_P(EnvironmentMerge, MakesTheChangesInTheirOrder)
{
    EXPECT_EQ(merged_environment(GetParam().variables, GetParam().changes), GetParam().merged);
}

std::vector<MergeCase> merge_cases()
{
    return {
        {{"TheLastChangeWins"}, {"A=1"}, {{{"A"}, "2"}, {{"A"}, "3"}}, {"A=3"}},
        {{"ARemovalUndoesAnEarlierChange"}, {}, {{{"A"}, "1"}, {{"A"}, std::nullopt}}, {}},
        {{"ARemovalRemovesTheInheritedVariable"}, {"A=1", "B=2"}, {{{"A"}, std::nullopt}}, {"B=2"}},
        {{"ARemovalRemovesEveryEntryOfTheName"}, {"A=1", "A=2"}, {{{"A"}, std::nullopt}}, {}},
        {{"OtherVariablesStayAsTheyAre"}, {"A=1", "B=2", "C=3"}, {{{"B"}, "4"}}, {"A=1", "C=3", "B=4"}},
        {{"ANameThatStartsAnotherIsNotIt"}, {"AB=1", "A=2"}, {{{"A"}, std::nullopt}}, {"AB=1"}},
        {{"ALeadingEqualsSignBelongsToTheName"},
         {"=C:=C:\\dir", "C=1"},
         {{{"C"}, std::nullopt}},
         {"=C:=C:\\dir"}},
#ifdef _WIN32
        {{"NamesInOtherCaseAreOneVariable"}, {"Path=a"}, {{{"PATH"}, "b"}}, {"PATH=b"}},
#else
        {{"NamesInOtherCaseAreTwoVariables"}, {"Path=a"}, {{{"PATH"}, "b"}}, {"Path=a", "PATH=b"}},
#endif
    };
}

INSTANTIATE_TEST_SUITE_P(ChildRunner, EnvironmentMerge, testing::ValuesIn(merge_cases()), CaseName());

#ifdef _WIN32
// Only its standard handles: any other handle that the test process has
// made inheritable, on this thread or another, stays here.
TEST(ChildRunner, GivesTheChildNoHandleButItsStandardOnes)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    HANDLE event = CreateEventW(&inherit, TRUE, FALSE, nullptr);
    ASSERT_NE(event, nullptr) << "error " << GetLastError();
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    const std::string number = std::to_string(reinterpret_cast<std::uintptr_t>(event));
    const std::string probe = test_program("main6_set_event");
    ChildOptions options;
    options.args = {number};
    const ChildResult run = run_child(probe, options);

    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_NE(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "the child inherited the event";

    // The probe sees what it is for: started with every inheritable handle,
    // it sets the event.
    std::wstring line = command_line(probe, {number});
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    ASSERT_NE(CreateProcessW(widen(probe).c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                             &startup, &started),
              0)
        << "error " << GetLastError();
    constexpr DWORD longest_ms = 60000;
    EXPECT_EQ(WaitForSingleObject(started.hProcess, longest_ms), WAIT_OBJECT_0);
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    EXPECT_EQ(WaitForSingleObject(event, 0), WAIT_OBJECT_0) << "the probe missed an event that it inherited";
    CloseHandle(event);
}

struct CommandLineCase : NamedCase<CommandLineCase> {
    std::string program;
    std::vector<std::string> args;
};

class CommandLine : public testing::TestWithParam<CommandLineCase> {};

TEST_P(CommandLine, ReadsBackAsTheProgramAndItsArgumentsUnchanged)
{
    const std::wstring line = command_line(GetParam().program, GetParam().args);
    int count = 0;
    wchar_t** const parsed = CommandLineToArgvW(line.c_str(), &count);
    ASSERT_NE(parsed, nullptr) << "error " << GetLastError();
    std::vector<std::string> read;
    read.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        read.push_back(narrow(parsed[i])); // NOLINT(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    }
    LocalFree(parsed);

    std::vector<std::string> written{GetParam().program};
    written.insert(written.end(), GetParam().args.begin(), GetParam().args.end());
    EXPECT_EQ(read, written) << narrow(line);
}

INSTANTIATE_TEST_SUITE_P(
    ChildRunner, CommandLine,
    testing::Values(
        CommandLineCase{{"PlainWords"}, "C:\\main6\\main6.exe", {"test01", "main1"}},
        CommandLineCase{{"FoldersWithSpacesAndAnyLetters"},
                        "C:\\Users\\Zo\u00eb \u03a9mega\\main6 tests\\main6.exe",
                        {"Zo\u00eb \u03a9mega"}},
        CommandLineCase{{"EmptyArgument"}, "C:\\main6.exe", {"", "a"}},
        CommandLineCase{{"Quotes"}, "C:\\main6.exe", {"a\"b", "\"", "\"quoted\""}},
        CommandLineCase{{"BackslashesBeforeAQuote"}, "C:\\main6.exe", {"a\\\"b", "a\\\\\"b"}},
        CommandLineCase{{"TrailingBackslashes"}, "C:\\main6.exe", {"C:\\dir with space\\", "a\\\\"}},
        CommandLineCase{{"BackslashesElsewhere"}, "C:\\main6.exe", {"\\\\server\\share", "a\\b c"}},
        CommandLineCase{{"TabsAndNewlines"}, "C:\\main6.exe", {"a\tb", "a\nb"}}),
    CaseName());
#endif

} // namespace
