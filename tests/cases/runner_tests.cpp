// The child runner itself: what the process cases rely on it for. A fault
// here would make them pass on a program that is wrong, or fail on one that
// is right.

#include "child_process.hpp"
#include "native_text.hpp"
#include "pause_stand_in.hpp"
#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#ifdef _WIN32
#include <shellapi.h>
#else
#include <sys/types.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fstream>
#endif

namespace {

// The runner's own failures never read as a result: a program that cannot
// start gives an exception that says why, not an exit status.
TEST(ChildRunner, ThrowsWithTheSystemsReasonWhenTheProgramCannotStart)
{
#ifdef _WIN32
    const std::string program = "C:\\nonexistent\\main6.exe";
    const std::string reason = "error 3: "; // ERROR_PATH_NOT_FOUND
#else
    const std::string program = "/nonexistent/main6";
    const std::string reason = std::strerror(ENOENT);
#endif
    try {
        const ChildResult run = run_child(program);
        ADD_FAILURE() << "reported exit status " << run.exit_code << " for a program that does not exist";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("cannot start " + program));
        EXPECT_THAT(error.what(), testing::HasSubstr(reason));
    }
}

TEST(ChildRunner, ThrowsNamingTheTemporaryFolderAndWhyWhenNoFileCanBeMadeThere)
{
    const std::string folder = test_file("no such folder");
#ifdef _WIN32
    // Where the runner also keeps the output of every child.
    const ScopedEnvironment temporary({{"TMP", folder}, {"TEMP", folder}});
    const std::string reason = "error 3: "; // ERROR_PATH_NOT_FOUND
#else
    const ScopedEnvironment temporary({{"TMPDIR", folder}});
    const std::string reason = std::strerror(ENOENT);
#endif
    try {
        const std::string made = make_unique_file("main6-test");
        ADD_FAILURE() << "reported " << made << " as made";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(), testing::HasSubstr("cannot make a file in the temporary folder " + folder));
        EXPECT_THAT(error.what(), testing::HasSubstr(reason));
    }
}

// Whether the process has ended within the time given. An ended process
// whose parent has not reaped it yet counts as ended.
bool ends_within(unsigned long pid, std::chrono::milliseconds time)
{
#ifdef _WIN32
    HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr) {
        // No such process any more.
        return GetLastError() == ERROR_INVALID_PARAMETER;
    }
    const DWORD waited = WaitForSingleObject(process, static_cast<DWORD>(time.count()));
    CloseHandle(process);
    return waited == WAIT_OBJECT_0;
#else
    const auto deadline = std::chrono::steady_clock::now() + time;
    for (;;) {
        if (kill(static_cast<pid_t>(pid), 0) == -1 && errno == ESRCH) {
            return true;
        }
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        std::getline(stat, line);
        // "PID (NAME) STATE ...": Z for a zombie.
        const std::size_t name_end = line.rfind(')');
        if (name_end != std::string::npos && line.compare(name_end + 1, 3, " Z ") == 0) {
            return true;
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            return false;
        }
        constexpr std::chrono::milliseconds poll_interval{10};
        std::this_thread::sleep_for(poll_interval);
    }
#endif
}

// How long a process may take to go once the runner has ended it.
constexpr std::chrono::seconds ending_time{10};

// The process ids that main6_block writes: its own, then its child's.
std::vector<unsigned long> reported_ids(const std::string& out)
{
    std::istringstream words(out);
    std::vector<unsigned long> ids;
    for (unsigned long id = 0; words >> id;) {
        ids.push_back(id);
    }
    return ids;
}

TEST(ChildRunner, EndsTheChildAndEverythingItStartedAtTheTimeout)
{
    ChildOptions options;
    options.args = {"wait"};
    // Time enough to start, under Wine too.
    constexpr std::chrono::seconds start_time{5};
    options.timeout = start_time;
    const ChildResult run = run_child(test_program("main6_block"), options);

    EXPECT_TRUE(run.timed_out);
    const std::vector<unsigned long> ids = reported_ids(run.out);
    ASSERT_EQ(ids.size(), 2U) << "main6_block did not start its child in time: " << run.out << run.err;
    EXPECT_TRUE(ends_within(ids[0], ending_time)) << "the child " << ids[0] << " still runs";
    EXPECT_TRUE(ends_within(ids[1], ending_time)) << "the child's own child " << ids[1] << " still runs";
}

TEST(ChildRunner, EndsWhatTheChildLeftRunningWhenItExits)
{
    ChildOptions options;
    options.args = {"leave"};
    const ChildResult run = run_child(test_program("main6_block"), options);

    EXPECT_FALSE(run.timed_out);
    EXPECT_EQ(run.exit_code, 0) << run.err;
    EXPECT_EQ(run.err, "");
    const std::vector<unsigned long> ids = reported_ids(run.out);
    ASSERT_EQ(ids.size(), 2U) << run.out;
    EXPECT_TRUE(ends_within(ids[1], ending_time)) << "the child left " << ids[1] << " running";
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
struct DepthCase : NamedCase<DepthCase> {
    std::size_t length; // of the folder's path
    bool too_deep;
};

class FolderDepth : public testing::TestWithParam<DepthCase> {};

// The longest path that the suite starts a program by is the folder's and
// "\\stand-in\\pause.exe", 19 characters more.
TEST_P(FolderDepth, StopsTheSuiteOnlyWhereWindowsCannotStartItsPrograms)
{
    const std::string folder = "C:\\" + std::string(GetParam().length - 3, 'a');
    const std::string said = folder_too_deep(folder);
    if (GetParam().too_deep) {
        const std::string longest = std::to_string(GetParam().length + 19);
        EXPECT_THAT(said, testing::HasSubstr("paths of up to " + longest + " characters"));
        EXPECT_THAT(said, testing::HasSubstr("none of 260 or more"));
        EXPECT_THAT(said, testing::HasSubstr("nearer the root of the drive"));
    } else {
        EXPECT_EQ(said, "");
    }
}

INSTANTIATE_TEST_SUITE_P(ChildRunner, FolderDepth,
                         testing::Values(DepthCase{{"Short"}, 20, false},
                                         DepthCase{{"DeepButWithinTheLimit"}, 240, false},
                                         DepthCase{{"AtTheLimit"}, 241, true},
                                         DepthCase{{"FarTooDeep"}, 300, true}),
                         CaseName());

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
