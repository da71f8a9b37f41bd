// The suite as a user gets it in its package: what it does when files of
// the package are missing beside it, when the temporary folder or the
// report cannot be used, when its output is lost, when it is asked for help in Windows' ways, and
// when it runs from a folder whose name is long in bytes.

#include "case_names.hpp"
#include "child_process.hpp"
#include "file_text.hpp"
#include "preflight.hpp"
#include "scoped_state.hpp"
#include "scratch.hpp"
#include "suite_paths.hpp"
#include "temporary_folder.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifdef _WIN32
#include "preflight_windows.hpp"

#include <windows.h>
#endif

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

namespace {

// A message of one line whose start and end are known; what comes between
// is the system's reason, in the system's language.
void expect_one_line(const std::string& said, const std::string& start, const std::string& end)
{
    EXPECT_EQ(said.compare(0, start.size(), start), 0) << said;
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    EXPECT_TRUE(said.size() > end.size() && said.compare(said.size() - end.size(), end.size(), end) == 0)
        << said;
}

// A run of the suite as a child that it refused before any case: nothing
// on standard output, the reason in one line on standard error, and
// status 1. The reason is the line after the suite's name: `start` alone,
// or, where the system's own words stand between, `start`, then them, then
// `end`.
void expect_refused(const ChildResult& run, const std::string& start, const std::string& end = "")
{
    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    EXPECT_EQ(run.out, "") << "the reason must come first";
    if (end.empty()) {
        EXPECT_EQ(run.err, as_console_text("main6_tests: " + start + "\n"));
    } else {
        expect_one_line(run.err, "main6_tests: " + start, as_console_text(end + "\n"));
    }
    EXPECT_EQ(run.exit_code, 1) << run.err;
}

// A run of the suite as a child in which every case passed, as its summary
// `passed` says, with nothing on standard error and status 0.
void expect_passed(const ChildResult& run, const std::string& passed)
{
    EXPECT_NE(run.out.find(passed), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("FAILED"), std::string::npos) << run.out;
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.exit_code, 0) << run.err;
}

// A copy of the suite in a folder of its own, with the files of its package
// that are named.
class SuiteCopy {
public:
    explicit SuiteCopy(const std::vector<std::string>& files)
    {
        copy(program_file_name("main6_tests"));
        for (const std::string& file : files) {
            copy(file);
        }
    }

    [[nodiscard]] std::string folder() const { return folder_.path(); }
    [[nodiscard]] std::string suite() const
    {
        return join_path(folder_.path(), program_file_name("main6_tests"));
    }

private:
    void copy(const std::string& file) const
    {
        const std::filesystem::path target = native_path(folder_.path()) / native_path(file);
        std::filesystem::create_directories(target.parent_path());
        std::filesystem::copy_file(native_path(test_file(file)), target);
    }

    ScratchFolder folder_;
};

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

    expect_refused(run,
                   "the test package is not whole: " + named + " missing beside " +
                       program_file_name("main6_tests") + " in " + copy.folder() +
                       ". Extract the whole package (in Explorer: right click, Extract All...) and run " +
                       program_file_name("main6_tests") + " in the folder that it makes.");
}

INSTANTIATE_TEST_SUITE_P(
    TestPackage, IncompletePackage,
    testing::Values(MissingCase{{"ProgramAlone"}, suite_files(), ""},
                    MissingCase{{"DataFileMissing"}, {"expected_output.txt"}, "expected_output.txt"},
                    MissingCase{{"HelperMissing"}, {program_file_name("stand-in/pause")}, ""}),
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

        ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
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

// A folder of flag files, in which a child starts.
class FlagFiles {
public:
    FlagFiles()
    {
        const std::vector<std::pair<const char*, const char*>> files = {
            {"filter.txt", "--gtest_filter=ChildRunner/EnvironmentMerge.*\n"},
            {"twice.txt", "--gtest_brief=1\n--gtest_repeat=twice\n"},
            {"html.txt", "--gtest_output=html:r.html\n"}};
        for (const auto& [name, text] : files) {
            std::ofstream(native_path(join_path(folder_.path(), name))) << text;
        }
    }

    [[nodiscard]] const std::string& folder() const { return folder_.path(); }

private:
    ScratchFolder folder_;
};

struct ArgumentCase : NamedCase<ArgumentCase> {
    std::vector<std::string> arguments;
    const char* said;     // the refusal, after the suite's name, to the system's reason where it has one
    const char* end = ""; // after the system's reason
    Environment environment = {};
};

class RefusedArgument : public testing::TestWithParam<ArgumentCase> {};

// What GoogleTest would not take, or take only to show its help, and what
// would otherwise run every case, or none, and pass: said at once, in one
// line and before anything else, as GoogleTest reads it, by the suite
// alone as by the whole package.
TEST_P(RefusedArgument, IsNamedOnceAndExitsOneBeforeAnyCase)
{
    const SuiteCopy alone({});
    const FlagFiles flag_files;
    ChildOptions options;
    options.args = GetParam().arguments;
    options.directory = flag_files.folder();
    options.environment = GetParam().environment;
    for (const std::string& suite : {test_program("main6_tests"), alone.suite()}) {
        SCOPED_TRACE(suite);
        expect_refused(run_child(suite, options), GetParam().said, GetParam().end);
    }
    EXPECT_EQ(names_in(flag_files.folder()),
              (std::vector<std::string>{"filter.txt", "html.txt", "twice.txt"}));
}

INSTANTIATE_TEST_SUITE_P(
    TestPackage, RefusedArgument,
    testing::Values(
        ArgumentCase{{"FilterThatSelectsNoCase"},
                     {"--gtest_filter=NoSuchCase"},
                     "--gtest_filter=NoSuchCase selects no case. main6_tests --gtest_list_tests lists them."},
        ArgumentCase{{"FilterFromTheEnvironmentThatSelectsNoCase"},
                     {},
                     "GTEST_FILTER=NoSuchCase selects no case. main6_tests --gtest_list_tests lists them.",
                     "",
                     {{"GTEST_FILTER", "NoSuchCase"}}},
        ArgumentCase{{"RepeatThatRunsNoCase"},
                     {"--gtest_repeat=0"},
                     "--gtest_repeat=0 repeats the cases no time, and so runs none."},
        ArgumentCase{{"RepeatFromTheEnvironmentThatRunsNoCase"},
                     {},
                     "GTEST_REPEAT=0 repeats the cases no time, and so runs none.",
                     "",
                     {{"GTEST_REPEAT", "0"}}},
        ArgumentCase{
            {"TimeScaleThatIsNoWholeNumber"},
            {},
            "MAIN6_TIME_SCALE=twice is no whole number from 1 to 1000: it multiplies every time limit "
            "of the suite.",
            "",
            {{"MAIN6_TIME_SCALE", "twice"}}},
        ArgumentCase{{"UnknownOption"},
                     {"--version"},
                     "unknown argument --version. main6_tests /? shows those that it takes."},
        ArgumentCase{{"UnknownOptionWithAValue"},
                     {"--verbose=1"},
                     "unknown argument --verbose=1. main6_tests /? shows those that it takes."},
        ArgumentCase{
            {"UnknownSlashOption"}, {"/h"}, "unknown argument /h. main6_tests /? shows those that it takes."},
        ArgumentCase{{"HelpBesideAnUnknownArgument"},
                     {"/?", "foo"},
                     "unknown argument foo. main6_tests /? shows those that it takes."},
        ArgumentCase{{"MisspeltGoogleTestFlag"},
                     {"--gtest_fliter=Main6/*"},
                     "unknown argument --gtest_fliter=Main6/*. main6_tests /? shows those that it takes."},
        ArgumentCase{{"GoogleTestFlagWithOneDash"},
                     {"-gtest_filter=Main6/*"},
                     "unknown argument -gtest_filter=Main6/*. main6_tests /? shows those that it takes."},
        ArgumentCase{{"GoogleTestFlagWithASlash"},
                     {"/gtest_list_tests"},
                     "unknown argument /gtest_list_tests. main6_tests /? shows those that it takes."},
        ArgumentCase{{"GoogleTestFlagWithADash"},
                     {"--gtest-shuffle"},
                     "unknown argument --gtest-shuffle. main6_tests /? shows those that it takes."},
        ArgumentCase{{"GoogleTestFlagWithoutItsValue"},
                     {"--gtest_filter"},
                     "the argument --gtest_filter needs a value after =. main6_tests /? shows those that it "
                     "takes."},
        ArgumentCase{
            {"FlagFileWithoutItsName"},
            {"--gtest_flagfile"},
            "the argument --gtest_flagfile needs a value after =. main6_tests /? shows those that it "
            "takes."},
        ArgumentCase{
            {"GoogleTestFlagWithAValueThatIsNoNumber"},
            {"--gtest_repeat=twice"},
            "GoogleTest does not take twice as the value of --gtest_repeat. main6_tests /? shows those "
            "that it takes."},
        ArgumentCase{
            {"GoogleTestFlagWithANumberTooLarge"},
            {"--gtest_repeat=99999999999"},
            "GoogleTest does not take 99999999999 as the value of --gtest_repeat. main6_tests /? shows "
            "those that it takes."},
        ArgumentCase{{"FlagFileNotThere"},
                     {"--gtest_flagfile=nosuch.txt"},
                     "GoogleTest cannot read the file nosuch.txt that --gtest_flagfile=nosuch.txt names (",
                     ")."},
        ArgumentCase{
            {"FlagFileWithAFlagThatItDoesNotTake"},
            {"--gtest_flagfile=filter.txt", "--gtest_flagfile=twice.txt"},
            "GoogleTest does not take all that --gtest_flagfile=twice.txt has it read: a flag there that "
            "it does not know, or not with its value. main6_tests /? shows those that it takes."},
        ArgumentCase{{"ReportInAFormatThatGoogleTestDoesNotWrite"},
                     {"--gtest_output=html:r.html"},
                     "the argument --gtest_output=html:r.html asks for a report that GoogleTest does not "
                     "write: it writes xml or json, as in --gtest_output=xml:report.xml."},
        ArgumentCase{{"ReportWithoutAFormat"},
                     {"--gtest_output=:r.xml"},
                     "the argument --gtest_output=:r.xml asks for a report that GoogleTest does not "
                     "write: it writes xml or json, as in --gtest_output=xml:report.xml."},
        ArgumentCase{{"ReportInAFlagFileInAFormatThatGoogleTestDoesNotWrite"},
                     {"--gtest_flagfile=html.txt"},
                     "the argument --gtest_flagfile=html.txt asks for a report that GoogleTest does not "
                     "write: it writes xml or json, as in --gtest_output=xml:report.xml."},
        ArgumentCase{{"ReportFromTheEnvironmentInAFormatThatGoogleTestDoesNotWrite"},
                     {"--gtest_filter=ChildRunner/EnvironmentMerge.*"},
                     "GTEST_OUTPUT=html:r.html asks for a report that GoogleTest does not "
                     "write: it writes xml or json, as in --gtest_output=xml:report.xml.",
                     "",
                     {{"GTEST_OUTPUT", "html:r.html"}}}),
    CaseName());

struct TakenCase : NamedCase<TakenCase> {
    std::vector<std::string> arguments;
};

class TakenArgument : public testing::TestWithParam<TakenCase> {};

// What GoogleTest takes goes on to it as it is, flag files included: the
// cases that it selects run and pass, with nothing said on the way.
TEST_P(TakenArgument, RunsTheCasesThatItSelects)
{
    const FlagFiles flag_files;
    ChildOptions options;
    options.args = GetParam().arguments;
    options.args.emplace_back("--gtest_flagfile=filter.txt");
    options.directory = flag_files.folder();
    const ChildResult run = run_child(test_program("main6_tests"), options);

    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    expect_passed(run, "[  PASSED  ] 8 tests.");
}

INSTANTIATE_TEST_SUITE_P(TestPackage, TakenArgument,
                         testing::Values(TakenCase{{"BooleanAlone"}, {"--gtest_shuffle"}},
                                         TakenCase{{"BooleanWithAValue"}, {"--gtest_brief=0"}},
                                         TakenCase{{"NegativeSeed"}, {"--gtest_random_seed=-1"}},
                                         TakenCase{{"NoReport"}, {"--gtest_output="}},
                                         TakenCase{{"GoogleMocksOwn"}, {"--gmock_verbose=info"}},
                                         TakenCase{{"FilterInAFlagFile"}, {}}),
                         CaseName());

// A run split up into shards, as GoogleTest's shard variables ask: each
// shard runs its share of the cases, and the suites that those cases start
// are runs of their own, which select and refuse as a whole run does.
TEST(TestPackage, RunsItsShareOfTheCasesInEachShardOfARunSplitUp)
{
    ChildOptions options;
    options.args = {"--gtest_filter=TestPackage/RefusedArgument.*/Filter*SelectsNoCase"};
    for (const char* shard : {"0", "1"}) {
        SCOPED_TRACE(std::string("shard ") + shard);
        options.environment = {{"GTEST_TOTAL_SHARDS", "2"}, {"GTEST_SHARD_INDEX", shard}};
        const ChildResult run = run_child(test_program("main6_tests"), options);
        ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
        expect_passed(run, "[  PASSED  ] 1 test.");
    }
}

// Its log on a device where every write fails, as on a full drive: the
// cases pass, and the run still does not, saying so where it can.
TEST(TestPackage, SaysThatItsOutputWasLostAndExitsOne)
{
    ChildOptions options;
    options.args = {"--gtest_filter=ChildRunner/EnvironmentMerge.*"};
    options.output = Output::failing;
    for (int run_number = 0; run_number < 2; ++run_number) {
        const ChildResult run = run_child(test_program("main6_tests"), options);

        ASSERT_FALSE(run.timed_out) << run.stopped;
        expect_one_line(run.err, "main6_tests: its standard output could not all be written (",
                        as_console_text(").\n"));
        EXPECT_EQ(run.exit_code, 1);
    }
}

TEST(TestPackage, SaysOnceThatTheTemporaryFolderCannotBeUsedAndExitsOne)
{
    // At the root of the drive, so that it is no longer than the suite's own
    // temporary folder, however long that is: one the suite takes.
    const std::string root = utf8_path(std::filesystem::temp_directory_path().root_path());
    const std::string folder =
        join_path(root, "main6 no such folder " + std::to_string(std::random_device()()));
    ChildOptions options;
    options.environment = temporary_folder_at(folder);
    const ChildResult run = run_child(test_program("main6_tests"), options);

    expect_refused(run, "cannot make a folder in the temporary folder " + folder,
                   ". Set " + temporary_variables_in_words() + " to a folder where files can be made.");
}

// A run ended by force, as by a closed console, leaves its folder in the
// temporary folder; the next run removes it before its cases, and nothing
// of anyone else's, whatever its name.
TEST(TestPackage, RemovesWhatARunEndedByForceLeftAndRunsItsCases)
{
    const ScratchFolder temporary;
    {
        RunFolder killed(temporary.path());
        std::ofstream(native_path(join_path(killed.path(), program_file_name("main6")))) << "a copy";
        killed.abandon();
    }
    const std::string users = join_path(temporary.path(), "main6-logs-20240611-backup");
    make_new_folder(users);
    std::ofstream(native_path(join_path(users, "notes.txt"))) << "a user's";
    ChildOptions options;
    options.args = {"--gtest_filter=ChildRunner/EnvironmentMerge.*"};
    options.environment = temporary_folder_at(temporary.path());
    const ChildResult run = run_child(test_program("main6_tests"), options);

    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    expect_passed(run, "[  PASSED  ] 8 tests.");
    EXPECT_EQ(names_in(temporary.path()), std::vector<std::string>{"main6-logs-20240611-backup"});
    EXPECT_EQ(names_in(users), std::vector<std::string>{"notes.txt"});
    remove_folder(users);
}

// The letters of a UTF-8 text, as Windows counts a path's length: each CJK
// letter is one.
std::size_t letters_of(const std::string& text)
{
    // A byte 10xxxxxx continues a letter.
    constexpr unsigned top_bits = 0xC0U;
    constexpr unsigned continuing = 0x80U;
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char byte) {
        return (static_cast<unsigned char>(byte) & top_bits) != continuing;
    }));
}

#ifdef _WIN32
// A folder of the case's own in which a child's temporary folder of a
// given length can be made: its scratch folder, or where that is too long
// already, a new folder at the root of the same drive. It goes with the
// case; failing to make one, it throws.
class RoomForALongFolder {
public:
    explicit RoomForALongFolder(std::size_t letters) : path_(scratch_.path())
    {
        if (letters_of(path_) + 1 < letters) {
            return;
        }
        const std::string root = utf8_path(native_path(path_).root_path());
        path_ = join_path(root, "main6-long-" + std::to_string(std::random_device()()));
        make_new_folder(path_);
        at_the_root_ = true;
    }
    ~RoomForALongFolder()
    {
        if (at_the_root_) {
            try {
                remove_folder(path_);
            } catch (const std::runtime_error& error) {
                ADD_FAILURE() << error.what();
            }
        }
    }
    RoomForALongFolder(const RoomForALongFolder&) = delete;
    RoomForALongFolder& operator=(const RoomForALongFolder&) = delete;

    // The folder of `letters` letters, not made.
    [[nodiscard]] std::string folder_of(std::size_t letters) const
    {
        return join_path(path_, std::string(letters - letters_of(path_) - 1, 'a'));
    }

private:
    ScratchFolder scratch_;
    std::string path_;
    bool at_the_root_ = false;
};

struct LengthCase : NamedCase<LengthCase> {
    std::size_t over; // letters more than the limit
    bool made;        // the folder is there, so that its length is all that is wrong
};

class LongTemporaryFolder : public testing::TestWithParam<LengthCase> {};

// A temporary folder too long for the copies and the programs that the
// cases start from it is said once, before the first case, and named as the
// variables name it: Windows itself tells none of MAX_PATH characters or
// more.
TEST_P(LongTemporaryFolder, IsNamedWithTheLimitOnceAndExitsOne)
{
    const std::size_t letters = longest_temporary_folder() + GetParam().over;
    const RoomForALongFolder room(letters);
    const std::string folder = room.folder_of(letters);
    if (GetParam().made) {
        std::filesystem::create_directories(native_path(folder));
    }
    ChildOptions options;
    options.environment = temporary_folder_at(folder);
    const ChildResult run = run_child(test_program("main6_tests"), options);

    expect_refused(run, "the temporary folder " + folder + " is " + std::to_string(letters) +
                            " characters long, and the cases need one of at most " +
                            std::to_string(longest_temporary_folder()) +
                            ", since "
                            "Windows starts no program by a path of 260 characters or more. Set " +
                            temporary_variables_in_words() + " to a shorter folder.");
}

INSTANTIATE_TEST_SUITE_P(TestPackage, LongTemporaryFolder,
                         testing::Values(LengthCase{{"JustOverTheCasesLimit"}, 1, true},
                                         LengthCase{{"TooLongForWindowsToTell"}, 100, false}),
                         CaseName());

// The limit is the cases' own: at it, those that copy the package and run
// from the deepest folders pass.
TEST(TestPackage, RunsTheDeepestCasesFromATemporaryFolderAtTheLimit)
{
    const RoomForALongFolder room(longest_temporary_folder());
    const std::string folder = room.folder_of(longest_temporary_folder());
    std::filesystem::create_directories(native_path(folder));
    ChildOptions options;
    options.args = {"--gtest_filter=TestPackage/IncompletePackage.*:TestPackage/SuiteAlone.*:"
                    "TestPackage.RunsFromAFolderWhoseNameIsLongInBytes"};
    options.environment = temporary_folder_at(folder);
    const ChildResult run = run_child(test_program("main6_tests"), options);

    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    expect_passed(run, "[  PASSED  ] 9 tests.");
}

enum class Slip { quoted, relative, file };

struct SlipCase : NamedCase<SlipCase> {
    Slip slip;        // the folder, which is there, named in quotes or by a relative path; or a file instead
    const char* said; // the end of the message, after the folder's name
};

class MisnamedTemporaryFolder : public testing::TestWithParam<SlipCase> {};

// Where Windows would say only that a name is invalid or a path not found,
// the slip itself is said, once, before the first case.
TEST_P(MisnamedTemporaryFolder, IsSaidAsTheSlipOnceAndExitsOne)
{
    const ScratchFolder scratch;
    std::string folder = join_path(scratch.path(), "temporary");
    ChildOptions options;
    switch (GetParam().slip) {
    case Slip::quoted:
        std::filesystem::create_directory(native_path(folder));
        folder = '"' + folder + '"';
        break;
    case Slip::relative:
        std::filesystem::create_directory(native_path(folder));
        options.directory = scratch.path();
        folder = "temporary";
        break;
    case Slip::file:
        std::ofstream(native_path(folder)) << "a file, not a folder";
        break;
    }
    options.environment = temporary_folder_at(folder);
    const ChildResult run = run_child(test_program("main6_tests"), options);

    expect_refused(run, "the temporary folder " + folder + GetParam().said);
}

INSTANTIATE_TEST_SUITE_P(
    TestPackage, MisnamedTemporaryFolder,
    testing::Values(
        SlipCase{{"InQuotes"},
                 Slip::quoted,
                 R"( is named in quotes, which Windows takes as part of its name: remove the quotes )"
                 R"(from TMP and TEMP, as in set TEMP=C:\Users\me\Temp.)"},
        SlipCase{
            {"Relative"},
            Slip::relative,
            " is named by a relative path, which each program of the cases would take from a folder of its "
            R"(own. Set TMP and TEMP to a full path, as in C:\Users\me\Temp.)"},
        SlipCase{{"ThatIsAFile"},
                 Slip::file,
                 " is a file, not a folder. Set TMP and TEMP to a folder where files can be made."}),
    CaseName());

// A temporary folder named from the root of the current drive, without its
// letter, is no relative path: every program of the cases, which all run on
// that drive, takes it for the same folder.
TEST(TestPackage, RunsWithATemporaryFolderNamedFromTheRootOfTheDrive)
{
    const ScratchFolder scratch;
    const std::filesystem::path full = native_path(scratch.path());
    ChildOptions options;
    options.args = {"--gtest_filter=ChildRunner/EnvironmentMerge.*"};
    options.directory = scratch.path();
    options.environment = temporary_folder_at(utf8_path(full.root_directory() / full.relative_path()));
    const ChildResult run = run_child(test_program("main6_tests"), options);

    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    expect_passed(run, "[  PASSED  ] 8 tests.");
    EXPECT_THAT(names_in(scratch.path()), testing::IsEmpty());
}
#endif

// Four folders of CJK letters inside the temporary folder, as a user's
// OneDrive folder in Japanese can be: short in letters, well within
// Windows' limit for a working folder whatever the temporary folder is,
// and long in bytes in UTF-8. The child must really run there: it writes
// its report where it runs.
TEST(TestPackage, RunsFromAFolderWhoseNameIsLongInBytes)
{
    const ScratchFolder scratch;
    constexpr std::size_t folders = 4;
    constexpr std::size_t most_letters = 25;
    constexpr std::size_t within = 250; // of 258 for a working folder
    ASSERT_LT(letters_of(scratch.path()) + folders * 2, within) << scratch.path();
    const std::size_t letters = std::min(most_letters, (within - letters_of(scratch.path())) / folders - 1);
    std::string name;
    for (std::size_t letter = 0; letter < letters; ++letter) {
        name += "\xe6\x96\x87"; // U+6587
    }
    std::string folder = scratch.path();
    for (std::size_t depth = 0; depth < folders; ++depth) {
        folder = join_path(folder, name);
    }
    ASSERT_GT(folder.size(), 260U) << "not long in bytes: " << folder;
    std::filesystem::create_directories(native_path(folder));
    ChildOptions options;
    options.args = {"--gtest_filter=ChildRunner/EnvironmentMerge.*", "--gtest_output=xml:report.xml"};
    options.directory = folder;
    const ChildResult run = run_child(test_program("main6_tests"), options);

    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    expect_passed(run, "[  PASSED  ]");
    std::error_code error;
    EXPECT_TRUE(std::filesystem::is_regular_file(native_path(join_path(folder, "report.xml")), error))
        << "no report where the child was to run: " << folder;
}

enum class Written { yes, refused_as_a_folder, refused_file, refused_folder };

struct ReportCase : NamedCase<ReportCase> {
    // --gtest_output's value: a format, then a path within a scratch folder
    // that holds a file "file", a folder "folder", a folder
    // "test_detail.xml" and a folder "taken/main6_tests.json", and which is
    // also the current folder; or a format alone, or with an empty path.
    std::string output;
    std::string meant; // the file that GoogleTest writes, in the scratch folder; empty: on no disk
    Written written;
    std::string folder = {}; // for refused_folder: the one that cannot be made
    bool in_scratch = true;  // false: the output's path is as it stands
};

class ReportPath : public testing::TestWithParam<ReportCase> {};

// A report that cannot be written is said once before the first case, where
// GoogleTest would find out only after the last, and abort; one that can is
// written, the folders that it names made, and read back whole, as
// GoogleTest names it: in a folder, by the suite's name, or the next name
// that is free there; with no path at all, test_detail in the current
// folder.
TEST_P(ReportPath, IsCheckedBeforeTheCasesAndWrittenWhereItCanBe)
{
    const ScratchFolder scratch;
    std::ofstream(native_path(join_path(scratch.path(), "file"))) << "a file, not a folder";
    for (const char* folder : {"folder", "test_detail.xml", "taken", "taken/main6_tests.json"}) {
        std::filesystem::create_directory(native_path(join_path(scratch.path(), native_name(folder))));
    }
    // Where GoogleTest reads the current folder from the system, as the
    // system reads it back.
    const std::string current = utf8_path(std::filesystem::canonical(native_path(scratch.path())));
    std::string output = GetParam().output;
    const std::size_t colon = output.find(':');
    const bool typed = colon != std::string::npos && colon + 1 < output.size() && GetParam().in_scratch;
    if (typed) {
        output.replace(colon + 1, std::string::npos,
                       native_name(join_path(scratch.path(), output.substr(colon + 1))));
    }
    const auto in_scratch = [&](const std::string& name) {
        return native_name(join_path(typed ? scratch.path() : current, name));
    };
    const std::string meant = in_scratch(GetParam().meant);
    ChildOptions options;
    options.args = {"--gtest_output=" + output, "--gtest_filter=ChildRunner/EnvironmentMerge.*"};
    options.directory = scratch.path();
    const ChildResult run = run_child(test_program("main6_tests"), options);

    ASSERT_FALSE(run.timed_out) << run.stopped << "\n" << run.out;
    const std::string report = meant + " that --gtest_output names";
    switch (GetParam().written) {
    case Written::yes:
        expect_passed(run, "[  PASSED  ] 8 tests.");
        if (!GetParam().meant.empty()) {
            EXPECT_THAT(read_file(meant), testing::EndsWith(as_console_text(
                                              output.rfind("json", 0) == 0 ? "}\n" : "</testsuites>\n")));
        }
        return;
    case Written::refused_as_a_folder:
        expect_refused(run, "the report " + report + " is a folder; name a file, as " +
                                join_path(meant, "report.xml") + ".");
        break;
    case Written::refused_file:
        expect_refused(run, "cannot write the report " + report + " (", "). Name another file.");
        break;
    case Written::refused_folder:
        expect_refused(run,
                       "cannot make the folder " + in_scratch(GetParam().folder) + " for the report " +
                           report + " (",
                       "). Name a report in another folder.");
        break;
    }
    // Nothing made, and nothing left of the check.
    std::vector<std::filesystem::path> found;
    const std::filesystem::recursive_directory_iterator entries(native_path(scratch.path()));
    std::transform(std::filesystem::begin(entries), std::filesystem::end(entries), std::back_inserter(found),
                   [](const std::filesystem::directory_entry& entry) { return entry.path().filename(); });
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, (std::vector<std::filesystem::path>{"file", "folder", "main6_tests.json", "taken",
                                                         "test_detail.xml"}));
    EXPECT_EQ(read_file(join_path(scratch.path(), "file")), "a file, not a folder");
}

std::vector<ReportCase> report_cases()
{
    std::vector<ReportCase> cases = {
        {{"InAFolder"}, "xml:report.xml", "report.xml", Written::yes},
        {{"InFoldersNotThereYet"}, "xml:new/folders/report.xml", "new/folders/report.xml", Written::yes},
        {{"InAFolderByItsName"}, "json:folder/", "folder/main6_tests.json", Written::yes},
        {{"InANewFolderByItsName"}, "xml:new/", "new/main6_tests.xml", Written::yes},
        {{"InAFolderByTheNextFreeName"}, "json:taken/", "taken/main6_tests_1.json", Written::yes},
        {{"InTheCurrentFolderByDefault"}, "json", "test_detail.json", Written::yes},
        {{"InTheCurrentFolderByItsName"}, "xml:", "main6_tests.xml", Written::yes},
        {{"InAFolderThatIsAFile"}, "xml:file/report.xml", "file/report.xml", Written::refused_file},
        {{"InFoldersUnderAFile"},
         "xml:file/new/report.xml",
         "file/new/report.xml",
         Written::refused_folder,
         "file/new"},
        {{"ThatIsAFolder"}, "xml:folder", "folder", Written::refused_as_a_folder},
        {{"FolderThatIsAFile"}, "xml:file/", "file/main6_tests.xml", Written::refused_file},
        {{"ByDefaultWhereAFolderHasItsName"}, "xml", "test_detail.xml", Written::refused_as_a_folder},
    };
    // Not AUX, a serial port, which not every user may open.
#ifdef _WIN32
    ReportCase to_a_device{{"ToTheDeviceNul"}, "xml:NUL", "", Written::yes};
#else
    ReportCase to_a_device{{"ToTheDeviceDevNull"}, "xml:/dev/null", "", Written::yes};
#endif
    to_a_device.in_scratch = false;
    cases.push_back(to_a_device);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(TestPackage, ReportPath, testing::ValuesIn(report_cases()), CaseName());

#ifdef _WIN32
// A drive letter that names no drive here, as a removed USB stick's.
std::string drive_not_there()
{
    const DWORD drives = GetLogicalDrives();
    for (char letter = 'Z'; letter >= 'D'; --letter) {
        if ((drives & (1U << static_cast<unsigned>(letter - 'A'))) == 0) {
            return std::string(1, letter) + ":\\";
        }
    }
    throw std::runtime_error("every drive letter from D: to Z: names a drive");
}

struct DriveCase : NamedCase<DriveCase> {
    const char* path;   // on the drive
    const char* meant;  // the file that GoogleTest would write there
    const char* folder; // the first folder that cannot be made, or none
};

class ReportOnADriveNotThere : public testing::TestWithParam<DriveCase> {};

// Said at once, before any case, however deep the report is on that drive.
TEST_P(ReportOnADriveNotThere, IsSaidOnceBeforeAnyCase)
{
    const std::string report = drive_not_there() + GetParam().path;
    ChildOptions options;
    options.args = {"--gtest_output=xml:" + report};
    const ChildResult run = run_child(test_program("main6_tests"), options);

    const std::string meant = drive_not_there() + GetParam().meant;
    if (std::string(GetParam().folder).empty()) {
        expect_refused(run, "cannot write the report " + meant + " that --gtest_output names (",
                       "). Name another file.");
    } else {
        expect_refused(run,
                       "cannot make the folder " + drive_not_there() + GetParam().folder +
                           " for the report " + meant + " that --gtest_output names (",
                       "). Name a report in another folder.");
    }
}

INSTANTIATE_TEST_SUITE_P(TestPackage, ReportOnADriveNotThere,
                         testing::Values(DriveCase{{"InItsRoot"}, "report.xml", "report.xml", ""},
                                         DriveCase{
                                             {"InFolders"}, "a\\b\\report.xml", "a\\b\\report.xml", "a"},
                                         DriveCase{{"ItsRoot"}, "", "main6_tests.xml", ""}),
                         CaseName());
#endif

} // namespace
