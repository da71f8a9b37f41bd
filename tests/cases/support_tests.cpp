// The tests' own support code, each suite named for the unit that it
// tests: a fault there would make the cases pass on a program that is
// wrong, or fail on one that is right.

#include "case_names.hpp"
#include "preflight.hpp"
#include "scoped_state.hpp"
#include "scratch.hpp"
#include "suite_paths.hpp"
#include "temporary_folder.hpp"
#include "time_limits.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#ifndef _WIN32
#include <sys/resource.h>
#endif

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <regex>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

namespace {

// The suite's scratch folders: a folder that is there already is refused,
// and one that holds read-only files still goes.
TEST(Scratch, FolderIsAlwaysNewAndGoesWithItsReadOnlyFiles)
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

INSTANTIATE_TEST_SUITE_P(SuitePaths, PathJoin, testing::ValuesIn(join_cases()), CaseName());

TEST(TemporaryFolder, ThrowsNamingTheFolderAndWhyWhenNoRunFolderCanBeMadeThere)
{
    const std::string folder = test_file("no such folder");
    try {
        const RunFolder run(folder);
        ADD_FAILURE() << "reported " << run.path() << " as made";
    } catch (const std::runtime_error& error) {
        EXPECT_THAT(error.what(),
                    testing::HasSubstr("cannot make a folder in the temporary folder " + folder));
        EXPECT_THAT(error.what(), testing::HasSubstr(path_not_found_reason()));
    }
}

// Every file that the suite makes is in the folder of its run, and goes
// with it, read-only or not: nothing of a run is left beside it.
TEST(TemporaryFolder, KeepsEveryFileOfARunInItsFolderAndRemovesThemWithIt)
{
    const ScratchFolder scratch;
    EXPECT_EQ(native_path(make_unique_file("main6-test")).parent_path(), native_path(this_run().path()));
    EXPECT_EQ(native_path(scratch.path()).parent_path(), native_path(this_run().path()));
    {
        const RunFolder run(scratch.path());
        EXPECT_EQ(names_in(scratch.path()).size(), 1U);
        const std::filesystem::path read_only = native_path(run.path()) / "copy";
        std::ofstream(read_only) << "a copy of the package's";
        std::filesystem::permissions(read_only, std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::remove);
    }
    EXPECT_THAT(names_in(scratch.path()), testing::IsEmpty());
}

// The folders of runs ended by force go, with their read-only files; a
// running run's folder stays, and so does everything that no run of the
// suite marked as its own, whatever its name.
TEST(TemporaryFolder, RemovesWhatEndedRunsLeftAndNothingElse)
{
    const ScratchFolder scratch;
    const RunFolder running(scratch.path());
    std::string ended;
    {
        RunFolder killed(scratch.path());
        ended = killed.path();
        killed.abandon();
    }
    const std::filesystem::path read_only = native_path(ended) / "copy";
    std::ofstream(read_only) << "a copy of the package's";
    std::filesystem::permissions(read_only, std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::remove);
    // A user's folders, one of them of the very shape of a run's, and one
    // that holds a file of the mark's name that says something else.
    const std::vector<std::string> others = {"main6-logs-20240611-backup",
                                             utf8_path(native_path(ended).filename()) + "-notes",
                                             "main6-run-000000cc", "main6-run.mark"};
    for (const std::string& other : others) {
        const std::filesystem::path folder = native_path(join_path(scratch.path(), other));
        std::filesystem::create_directory(folder);
        std::ofstream(folder / (other == others[2] ? "main6-run.mark" : "notes.txt")) << "a user's";
    }

    remove_what_ended_runs_left(scratch.path());

    std::vector<std::string> kept = others;
    kept.push_back(utf8_path(native_path(running.path()).filename()));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(names_in(scratch.path()), kept);
    for (const std::string& other : others) {
        remove_folder(join_path(scratch.path(), other));
    }
}

#ifdef _WIN32
// A removal cut short, here by files that another handle holds open,
// which Windows does not remove, in the folder and in a folder within it,
// leaves the mark, and lets it go: a later run still knows the folder for
// a run's, and removes it, also after a sweep of its own was cut short in
// the same way.
TEST(TemporaryFolder, KeepsTheMarkOfARunWhoseRemovalIsCutShort)
{
    const ScratchFolder scratch;
    std::string path;
    std::ofstream held;
    std::ofstream held_within;
    {
        const RunFolder run(scratch.path());
        path = run.path();
        // After the mark, as Windows lists a folder: a removal that went in
        // that order would take the mark first.
        held.open(native_path(join_path(path, "zz held")));
        std::filesystem::create_directory(native_path(join_path(path, "zz folder")));
        held_within.open(native_path(join_path(path, "zz folder/held")));
        ASSERT_TRUE(held.is_open() && held_within.is_open());
    }
    const std::vector<std::string> left = {"main6-run.mark", "zz folder", "zz held"};
    EXPECT_EQ(names_in(path), left);
    remove_what_ended_runs_left(scratch.path());
    EXPECT_EQ(names_in(path), left);
    held.close();
    held_within.close();
    remove_what_ended_runs_left(scratch.path());
    EXPECT_THAT(names_in(scratch.path()), testing::IsEmpty());
}
#endif

struct ScaleCase : NamedCase<ScaleCase> {
    std::optional<std::string> value; // of MAIN6_TIME_SCALE; nothing: not set
    int scale;                        // what every limit is multiplied by
    bool slip;                        // whether the value is refused
};

class TimeScale : public testing::TestWithParam<ScaleCase> {};

// One setting scales every limit: a whole number, and nothing else.
TEST_P(TimeScale, MultipliesEveryLimitByAWholeNumberAlone)
{
    const ScopedEnvironment set({{time_scale_variable, GetParam().value}});
    EXPECT_EQ(time_scale(), GetParam().scale);
    EXPECT_EQ(scaled(std::chrono::seconds(30)), std::chrono::seconds(30) * GetParam().scale);
    EXPECT_EQ(time_scale_slip().empty(), !GetParam().slip) << time_scale_slip();
}

INSTANTIATE_TEST_SUITE_P(
    TimeLimits, TimeScale,
    testing::Values(ScaleCase{{"NotSet"}, std::nullopt, 1, false}, ScaleCase{{"Empty"}, "", 1, false},
                    ScaleCase{{"Three"}, "3", 3, false}, ScaleCase{{"TheLargest"}, "1000", 1000, false},
                    ScaleCase{{"Zero"}, "0", 1, true}, ScaleCase{{"TooLarge"}, "1001", 1, true},
                    ScaleCase{{"NoWholeNumber"}, "1.5", 1, true}, ScaleCase{{"NoNumber"}, "twice", 1, true}),
    CaseName());

struct RoomCase : NamedCase<RoomCase> {
    std::optional<std::uintmax_t> (*available)(std::uintmax_t needed); // the system's figure
    bool room;
    // What is weighed: what the cases need, or a megabyte, which the test's
    // own temporary folder holds beside the suite's files however little
    // more than the cases need it has.
    bool whole_need = true;
};

class TemporaryRoom : public testing::TestWithParam<RoomCase> {};

// What the cases copy into the temporary folder is weighed before the first
// case, and a shortage is told in figures that never contradict each other:
// what there is rounded down, what they need rounded up.
TEST_P(TemporaryRoom, IsWeighedFromTheSystemsFigureOrByTakingIt)
{
    std::error_code error;
    ASSERT_GT(room_needed(), std::filesystem::file_size(native_path(test_program("main6_tests")), error))
        << "the copies of the suite itself are left out";
    constexpr std::uintmax_t megabyte = std::uintmax_t{1} << 20U;
    const std::uintmax_t needed = GetParam().whole_need ? room_needed() : megabyte;
    const std::optional<std::uintmax_t> available = GetParam().available(needed);
    const std::string said = room_shortage("T", available, needed);
    if (GetParam().room) {
        EXPECT_EQ(said, "");
        return;
    }
    const std::regex shortage("the temporary folder T has ([0-9]+) MB free, and the cases need ([0-9]+) MB "
                              "there for the copies of the package that they make\\. Make room on its "
                              "drive, or set " +
                              temporary_variables_in_words() + " to a folder on a drive with room\\.");
    std::smatch figures;
    ASSERT_TRUE(std::regex_match(said, figures, shortage)) << said;
    const std::uintmax_t has = std::stoull(figures[1]);
    const std::uintmax_t need = std::stoull(figures[2]);
    EXPECT_LT(has, need) << said;
    EXPECT_LE(has * megabyte, *available) << said;
    EXPECT_GE(need * megabyte, needed) << said;
}

INSTANTIATE_TEST_SUITE_P(
    Preflight, TemporaryRoom,
    testing::Values(
        RoomCase{{"NoBytes"}, [](std::uintmax_t) -> std::optional<std::uintmax_t> { return 0; }, false},
        RoomCase{{"AFewBytes"}, [](std::uintmax_t) -> std::optional<std::uintmax_t> { return 100; }, false},
        RoomCase{{"OneByteShort"},
                 [](std::uintmax_t needed) -> std::optional<std::uintmax_t> { return needed - 1; },
                 false},
        RoomCase{
            {"Enough"}, [](std::uintmax_t needed) -> std::optional<std::uintmax_t> { return needed; }, true},
        // The test's own temporary folder, which has the room.
        RoomCase{{"UnknownAndThere"},
                 [](std::uintmax_t) -> std::optional<std::uintmax_t> { return std::nullopt; },
                 true,
                 false}),
    CaseName());

#ifndef _WIN32
// Where the system tells no figure, the folder is made to take what the
// cases need: here a limit on the size of a file stops it at 1 MB, as a
// drive with 1 MB free would.
TEST(Preflight, WeighsAnUnknownFigureByWhatTheFolderTakes)
{
    constexpr rlim_t megabyte = rlim_t{1} << 20U;
    rlimit before{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &before), 0) << std::strerror(errno);
    ASSERT_LE(megabyte, before.rlim_max);
    rlimit limited = before;
    limited.rlim_cur = megabyte;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0) << std::strerror(errno);
    // Past the limit, a write fails rather than ending the process.
    void (*const handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    const std::string said = room_shortage("T", std::nullopt);
    static_cast<void>(std::signal(SIGXFSZ, handler));
    EXPECT_EQ(setrlimit(RLIMIT_FSIZE, &before), 0) << std::strerror(errno);

    const std::string start = "the temporary folder T has 1 MB free, and the cases need ";
    EXPECT_EQ(said.compare(0, start.size(), start), 0) << said;
}
#endif

struct WalkCase : NamedCase<WalkCase> {
    const char* folder;
    std::vector<const char*> there; // every other folder is not
    const char* missing;
};

class FirstMissingFolder : public testing::TestWithParam<WalkCase> {};

// The walk from a report's folder towards the root ends at the root, where a
// drive that is not there has no parent that is.
TEST_P(FirstMissingFolder, IsTheOneNearestTheRootAndTheWalkEndsThere)
{
    const std::vector<const char*>& there = GetParam().there;
    int asked = 0;
    const auto is_there = [&](const std::filesystem::path& folder) {
        constexpr int deepest = 16;
        if (++asked > deepest) {
            ADD_FAILURE() << "the walk goes on past " << folder;
            return true;
        }
        return std::any_of(there.begin(), there.end(),
                           [&](const char* path) { return native_path(path) == folder; });
    };
    EXPECT_EQ(first_missing_folder(native_path(GetParam().folder), is_there),
              native_path(GetParam().missing));
}

std::vector<WalkCase> walk_cases()
{
#ifdef _WIN32
    return {{{"DriveNotThere"}, "Q:\\a\\b", {}, "Q:\\"},
            {{"RootOfADriveNotThere"}, "Q:\\", {}, "Q:\\"},
            {{"FolderOnADrive"}, "C:\\a\\b", {"C:\\"}, "C:\\a"},
            {{"RelativeFolder"}, "a\\b", {}, "a"}};
#else
    return {{{"NothingThere"}, "/a/b", {}, "/"},
            {{"RootNotThere"}, "/", {}, "/"},
            {{"FolderInTheRoot"}, "/a/b", {"/"}, "/a"},
            {{"RelativeFolder"}, "a/b", {}, "a"}};
#endif
}

INSTANTIATE_TEST_SUITE_P(Preflight, FirstMissingFolder, testing::ValuesIn(walk_cases()), CaseName());

#ifdef _WIN32
struct StartFailureCase : NamedCase<StartFailureCase> {
    std::size_t length; // of the program's path
    bool too_deep;
};

class StartFailure : public testing::TestWithParam<StartFailureCase> {};

// Only a start that failed by a path that Windows cannot start a program by
// is blamed on the folder's depth; any other failure is told as it is.
TEST_P(StartFailure, BlamesTheFolderOnlyWhereThePathIsTooLongForWindows)
{
    const std::string program = "C:\\" + std::string(GetParam().length - 3, 'a');
    const std::string system = "error 206: The filename or extension is too long.";
    const std::string reason = "cannot start " + program + ": " + system;
    const std::string said = start_failure(program, reason);
    EXPECT_THAT(said, testing::HasSubstr(system));
    if (GetParam().too_deep) {
        EXPECT_THAT(said,
                    testing::HasSubstr("too deep for Windows: it cannot start " + program + ", a path of " +
                                       std::to_string(GetParam().length) +
                                       " characters, where Windows starts a program by a path of at most 259 "
                                       "(MAX_PATH)"));
        EXPECT_THAT(said, testing::HasSubstr("nearer the root of the drive"));
        // Said once, not again in the runner's reason.
        EXPECT_EQ(said.find(program), said.rfind(program)) << said;
    } else {
        EXPECT_EQ(said, "cannot start the programs beside it: " + reason);
    }
}

INSTANTIATE_TEST_SUITE_P(Preflight, StartFailure,
                         testing::Values(StartFailureCase{{"Short"}, 20, false},
                                         StartFailureCase{{"JustWithinTheLimit"}, 259, false},
                                         StartFailureCase{{"AtTheLimit"}, 260, true},
                                         StartFailureCase{{"FarTooLong"}, 300, true}),
                         CaseName());

#endif

} // namespace
