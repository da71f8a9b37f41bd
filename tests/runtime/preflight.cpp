// The suite's own check before its cases: whether the cases can run from
// where the test program is, and what a user is told where they cannot.

#include "preflight.hpp"

#include "child_process.hpp"
#include "preflight_detail.hpp"
#include "scoped_state.hpp"
#include "scratch.hpp"
#include "suite_paths.hpp"
#include "temporary_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <system_error>
#include <vector>

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a program, then why it did not start
std::string start_failure(const std::string& program, const std::string& reason)
{
    if (std::string why = too_deep_to_start(program, reason); !why.empty()) {
        return why;
    }
    return "cannot start the programs beside it: " + reason;
}

namespace {

const char* const room_checked_variable = "MAIN6_TESTS_ROOM_CHECKED";

// Whether `path` is `folder` or within it, by their names.
bool within(const std::filesystem::path& path, const std::filesystem::path& folder)
{
    const std::filesystem::path relative = path.lexically_relative(folder);
    return !relative.empty() && *relative.begin() != "..";
}

// The temporary folder, as its user is to read its name, once a file has
// been made there; failing, throws, naming it and why.
std::string temporary_folder_that_takes_a_file()
{
    // Making an empty file works on a full drive too.
    const ScratchFile probe("main6-check");
    // The folder that holds the run's: a drive's root keeps its separator,
    // "T:\\", not "T:".
    return utf8_path(native_path(this_run().path()).parent_path());
}

// The room in a folder, in bytes, or nothing where the system cannot tell.
std::optional<std::uintmax_t> room_in(const std::string& folder)
{
    // The C++ library tells no figure that it cannot read as "unknown", its
    // largest value, and MinGW's reads Windows' 0 so.
    std::error_code unread;
    const std::uintmax_t available = std::filesystem::space(native_path(folder), unread).available;
    if (unread || available == static_cast<std::uintmax_t>(-1)) {
        return std::nullopt;
    }
    return available;
}

// Every file of the test package: the suite, and all that it needs beside
// it.
std::vector<std::string> package_files()
{
    std::vector<std::string> files = suite_files();
    files.push_back(program_file_name("main6_tests"));
    return files;
}

// Windows' own reasons end in a full stop, where the suite goes on.
std::string without_full_stop(std::string why)
{
    if (!why.empty() && why.back() == '.') {
        why.pop_back();
    }
    return why;
}

std::string missing_files()
{
    std::string missing;
    for (const std::string& name : suite_files()) {
        std::error_code error;
        if (!std::filesystem::is_regular_file(native_path(test_file(name)), error)) {
            missing += (missing.empty() ? "" : ", ") + native_name(name);
        }
    }
    return missing;
}

// Writes `size` bytes into a file in the temporary folder, which goes again
// at once: nothing where the folder held them all, or how many it held
// before it was full.
std::optional<std::uintmax_t> bytes_held(std::uintmax_t size)
{
    const ScratchFile file("main6-room");
    std::ofstream stream(native_path(file.path()), std::ios::binary);
    // In whole blocks: a few bytes more than asked for do no harm.
    constexpr std::streamsize block = std::streamsize{1} << 16U;
    const std::vector<char> zeros(block);
    const std::uintmax_t blocks = (size + block - 1) / block;
    for (std::uintmax_t written = 0; written < blocks && stream; ++written) {
        stream.write(zeros.data(), block);
    }
    stream.close();
    if (!stream.fail()) {
        return std::nullopt;
    }
    std::error_code unknown;
    const std::uintmax_t taken = std::filesystem::file_size(native_path(file.path()), unknown);
    return unknown || taken >= size ? 0 : taken;
}

// Why the cases could not start the programs that they copy into a
// folder of their own in the temporary folder, or nothing: a copy of
// main6, by the longest name of the package's files, is started there.
std::string copy_cannot_start()
{
    try {
        const ScratchFolder folder;
        const std::filesystem::path copy = native_path(join_path(folder.path(), longest_package_name()));
        std::filesystem::create_directories(copy.parent_path());
        std::filesystem::copy_file(native_path(test_program("main6")), copy);
        const ChildResult run = run_child(utf8_path(copy));
        if (run.timed_out) {
            return run.stopped;
        }
        if (run.exit_code != 0) {
            return "a copy of main6 there, " + utf8_path(copy) + ", failed";
        }
    } catch (const std::runtime_error& error) {
        return error.what();
    }
    return {};
}

} // namespace

std::string longest_path(const std::vector<std::string>& paths)
{
    return *std::max_element(paths.begin(), paths.end(),
                             [](const std::string& one, const std::string& other) {
                                 return native_path(one).native().size() < native_path(other).native().size();
                             });
}

std::string longest_package_name() { return native_name(longest_path(package_files())); }

std::string set_temporary_folder_to(const std::string& folder)
{
    return "Set " + temporary_variables_in_words() + " to " + folder + ".";
}

std::filesystem::path first_missing_folder(const std::filesystem::path& folder,
                                           const std::function<bool(const std::filesystem::path&)>& there)
{
    std::filesystem::path missing = folder;
    while (missing.has_parent_path() && missing.parent_path() != missing && !there(missing.parent_path())) {
        missing = missing.parent_path();
    }
    return missing;
}

std::uintmax_t room_needed()
{
    // A case makes one copy of the package at a time, and small files.
    constexpr std::uintmax_t small_files = std::uintmax_t{1} << 20U;
    std::uintmax_t needed = small_files;
    for (const std::string& name : package_files()) {
        std::error_code error;
        const std::uintmax_t size = std::filesystem::file_size(native_path(test_file(name)), error);
        needed += error ? 0 : size;
    }
    return needed;
}

std::string room_shortage(const std::string& folder, std::optional<std::uintmax_t> available,
                          std::uintmax_t needed)
{
    if (!available) {
        available = bytes_held(needed);
    }
    if (!available || *available >= needed) {
        return {};
    }
    // What it has rounded down, what they need rounded up: the one is then
    // always less than the other.
    constexpr std::uintmax_t megabyte = std::uintmax_t{1} << 20U;
    const std::uintmax_t has = *available / megabyte;
    const std::uintmax_t need = (needed + megabyte - 1) / megabyte;
    return "the temporary folder " + folder + " has " + std::to_string(has) +
           " MB free, and the cases need " + std::to_string(need) +
           " MB there for the copies of the package that they make. Make room on its drive, or set " +
           temporary_variables_in_words() + " to a folder on a drive with room.";
}

std::string suite_cannot_run()
{
    if (const std::string missing = missing_files(); !missing.empty()) {
        return "the test package is not whole: " + missing + " missing beside " +
               program_file_name("main6_tests") + " in " + test_directory() +
               ". Extract the whole package (in Explorer: right click, Extract All...) and run " +
               program_file_name("main6_tests") + " in the folder that it makes.";
    }
    if (std::string why = temporary_folder_misnamed(); !why.empty()) {
        return why;
    }
    std::string temporary;
    try {
        temporary = temporary_folder_that_takes_a_file();
    } catch (const std::runtime_error& error) {
        if (std::string why = temporary_folder_too_long(); !why.empty()) {
            return why;
        }
        return without_full_stop(error.what()) + ". " +
               set_temporary_folder_to("a folder where files can be made");
    }
    // A suite that a case starts takes its parent's word for the room in
    // that folder and in those within it: the case's own files there would
    // otherwise leave it a few bytes short of what the parent found enough.
    const std::optional<std::string> checked = environment_variable(room_checked_variable);
    if (!checked || !within(native_path(temporary), native_path(*checked))) {
        if (std::string why = room_shortage(temporary, room_in(temporary)); !why.empty()) {
            return why;
        }
        set_environment_variable(room_checked_variable, temporary);
    }
    // The longest path that the cases start a program by: if that one
    // starts, they all do.
    std::vector<std::string> programs = suite_programs();
    std::transform(programs.begin(), programs.end(), programs.begin(), test_program);
    const std::string longest = longest_path(programs);
    try {
        static_cast<void>(run_child(longest));
    } catch (const std::runtime_error& error) {
        return start_failure(longest, error.what());
    }
    if (const std::string why = copy_cannot_start(); !why.empty()) {
        if (std::string too_long = temporary_folder_too_long(); !too_long.empty()) {
            return too_long;
        }
        return "the cases copy their programs into the temporary folder " + temporary +
               " and start them there, and that failed: " + without_full_stop(why) + ". " +
               set_temporary_folder_to("a folder where programs can start");
    }
    return {};
}

std::string room_run_out()
{
    try {
        const std::string temporary = temporary_folder_that_takes_a_file();
        return room_shortage(temporary, room_in(temporary));
    } catch (const std::runtime_error&) {
        return {}; // a folder that takes no file at all is another matter
    }
}
