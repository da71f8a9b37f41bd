// The suite as a user gets it in its package: what it does when files of
// the package are missing beside it, when the temporary folder cannot be
// used, and when it runs from a folder whose name is long in bytes.

#include "child_process.hpp"
#include "test_support.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

std::string test_count(int count, const char* what)
{
    return std::to_string(count) + " " + what + (count == 1 ? "" : "s");
}

// What the suite writes before its first case, the set-up of its
// environment included: then it stops if it cannot run.
std::string banner()
{
    const testing::UnitTest& suite = *testing::UnitTest::GetInstance();
    return "[==========] Running " + test_count(suite.total_test_count(), "test") + " from " +
           test_count(suite.total_test_suite_count(), "test suite") +
           ".\n[----------] Global test environment set-up.\n";
}

// A copy of the suite in a folder of its own, with the files of its package
// that are named.
class SuiteCopy {
public:
    explicit SuiteCopy(const std::vector<std::string>& files)
    {
        copy(program_file("main6_tests"));
        for (const std::string& file : files) {
            copy(file);
        }
    }

    [[nodiscard]] std::string folder() const { return folder_.path(); }
    [[nodiscard]] std::string suite() const { return join_path(folder_.path(), program_file("main6_tests")); }

private:
    void copy(const std::string& file) const
    {
        const std::filesystem::path target = native_path(folder_.path()) / native_path(file);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(native_path(test_file(file)), target);
    }

    ScratchFolder folder_;
};

// The suite's scratch folders: a folder that is there already is refused,
// and one that holds read-only files still goes.
TEST(TestPackage, ScratchFolderIsAlwaysNewAndGoesWithItsReadOnlyFiles)
{
    std::string path;
    {
        const ScratchFolder scratch;
        path = scratch.path();
        EXPECT_THROW(make_new_folder(path), std::runtime_error);
        const std::filesystem::path file = native_path(join_path(path, "read-only.txt"));
        std::filesystem::create_directories(file.parent_path() / "inner");
        for (const std::filesystem::path& made : {file, file.parent_path() / "inner" / "too.txt"}) {
            std::ofstream(made) << "kept";
            std::filesystem::permissions(made, std::filesystem::perms::owner_write,
                                         std::filesystem::perm_options::remove);
        }
    }
    std::error_code error;
    EXPECT_FALSE(std::filesystem::exists(native_path(path), error)) << path;
}

struct JoinCase : NamedCase<JoinCase> {
    const char* directory;
    const char* joined; // with "main6.exe"
};

class PathJoin : public testing::TestWithParam<JoinCase> {};

// Unpacked at the root of a drive, the suite's folder already ends in a
// separator.
TEST_P(PathJoin, PutsOneSeparatorBetweenTheFolderAndTheName)
{
    EXPECT_EQ(join_path(GetParam().directory, "main6.exe"), GetParam().joined);
}

std::vector<JoinCase> join_cases()
{
#ifdef _WIN32
    return {{{"RootOfADrive"}, "E:\\", "E:\\main6.exe"},
            {{"Folder"}, "C:\\main6-tests", "C:\\main6-tests\\main6.exe"}};
#else
    return {{{"Root"}, "/", "/main6.exe"}, {{"Folder"}, "/opt/main6", "/opt/main6/main6.exe"}};
#endif
}

INSTANTIATE_TEST_SUITE_P(TestPackage, PathJoin, testing::ValuesIn(join_cases()), CaseName());

struct MissingCase : NamedCase<MissingCase> {
    std::vector<std::string> missing;
    std::string named; // as the message names them; empty: each as the package holds it
};

class IncompletePackage : public testing::TestWithParam<MissingCase> {};

TEST_P(IncompletePackage, NamesWhatIsMissingOnceAndExitsOneBeforeAnyCase)
{
    std::vector<std::string> present = suite_files();
    for (const std::string& file : GetParam().missing) {
        present.erase(std::remove(present.begin(), present.end(), file), present.end());
    }
    const SuiteCopy copy(present);
    std::string named = GetParam().named;
    if (named.empty()) {
        for (const std::string& file : GetParam().missing) {
            named += (named.empty() ? "" : ", ") + native_name(file);
        }
    }
    const ChildResult run = run_child(copy.suite());

    ASSERT_FALSE(run.timed_out) << run.out;
    EXPECT_EQ(run.out, as_console_text(banner()));
    EXPECT_EQ(run.err,
              as_console_text("main6_tests: the test package is not whole: " + named + " missing beside " +
                              program_file("main6_tests") + " in " + copy.folder() +
                              ". Extract the whole package (in Explorer: right click, Extract All...) and "
                              "run " +
                              program_file("main6_tests") + " in the folder that it makes.\n"));
    EXPECT_EQ(run.exit_code, 1);
}

#ifdef _WIN32
const char* const pause_named = "stand-in\\pause.exe";
#else
const char* const pause_named = "stand-in/pause";
#endif

INSTANTIATE_TEST_SUITE_P(
    TestPackage, IncompletePackage,
    testing::Values(MissingCase{{"ProgramAlone"}, suite_files(), ""},
                    MissingCase{{"DataFileMissing"}, {"expected_output.txt"}, "expected_output.txt"},
                    MissingCase{{"HelperMissing"}, {program_file("stand-in/pause")}, pause_named}),
    CaseName());

struct OptionCase : NamedCase<OptionCase> {
    const char* option;
    const char* same_as; // the option that must give the same answer
};

class SuiteAlone : public testing::TestWithParam<OptionCase> {};

// Listing the cases and the help need nothing beside the suite; the help
// comes for Windows' own ways of asking too, and no case runs.
TEST_P(SuiteAlone, AnswersAsTheWholePackageDoes)
{
    const SuiteCopy alone({});
    ChildOptions options;
    options.args = {GetParam().same_as};
    const ChildResult whole = run_child(test_program("main6_tests"), options);
    options.args = {GetParam().option};
    for (const std::string& suite : {test_program("main6_tests"), alone.suite()}) {
        const ChildResult run = run_child(suite, options);

        ASSERT_FALSE(run.timed_out) << run.out;
        ASSERT_EQ(whole.exit_code, 0) << whole.err;
        EXPECT_NE(run.out, "");
        EXPECT_EQ(run.out, whole.out) << suite;
        EXPECT_EQ(run.err, "") << suite;
        EXPECT_EQ(run.exit_code, 0) << suite << ": " << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    TestPackage, SuiteAlone,
    testing::Values(OptionCase{{"ListsTheCases"}, "--gtest_list_tests", "--gtest_list_tests"},
                    OptionCase{{"ShowsTheHelp"}, "--help", "--help"},
                    OptionCase{{"ShowsTheHelpForSlashQuestionMark"}, "/?", "--help"},
                    OptionCase{{"ShowsTheHelpForDashQuestionMark"}, "-?", "--help"},
                    OptionCase{{"ShowsTheHelpForDashH"}, "-h", "--help"}),
    CaseName());

TEST(TestPackage, SaysOnceThatTheTemporaryFolderCannotBeUsedAndExitsOne)
{
    const ScratchFolder scratch;
    const std::string folder = join_path(scratch.path(), "no such folder");
    ChildOptions options;
#ifdef _WIN32
    options.environment = {{"TMP", folder}, {"TEMP", folder}};
    const std::string variables = "TMP and TEMP";
#else
    options.environment = {{"TMPDIR", folder}};
    const std::string variables = "TMPDIR";
#endif
    const ChildResult run = run_child(test_program("main6_tests"), options);

    ASSERT_FALSE(run.timed_out) << run.out;
    EXPECT_EQ(run.out, as_console_text(banner()));
    // The system's reason comes in the system's language.
    const std::string start = "main6_tests: cannot make a file in the temporary folder " + folder;
    const std::string end = as_console_text(". Set " + variables + " to a folder where files can be made.\n");
    const std::string err = run.err;
    EXPECT_EQ(err.compare(0, start.size(), start), 0) << err;
    EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << err;
    EXPECT_TRUE(err.size() > end.size() && err.compare(err.size() - end.size(), end.size(), end) == 0) << err;
    EXPECT_EQ(run.exit_code, 1);
}

// 100 CJK letters, in four folders of 25: short in letters, 300 bytes in
// UTF-8, as a user's OneDrive folder in Japanese can be.
TEST(TestPackage, RunsFromAFolderWhoseNameIsLongInBytes)
{
    const ScratchFolder scratch;
    constexpr int letters = 25;
    constexpr int folders = 4;
    std::string name;
    for (int letter = 0; letter < letters; ++letter) {
        name += "\xe6\x96\x87"; // U+6587
    }
    std::string folder = scratch.path();
    for (int depth = 0; depth < folders; ++depth) {
        folder = join_path(folder, name);
    }
    std::filesystem::create_directories(native_path(folder));
    ChildOptions options;
    options.args = {"--gtest_filter=ChildRunner/EnvironmentMerge.*"};
    options.directory = folder;
    const ChildResult run = run_child(test_program("main6_tests"), options);

    ASSERT_FALSE(run.timed_out) << run.out;
    EXPECT_NE(run.out.find("[  PASSED  ]"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

} // namespace
