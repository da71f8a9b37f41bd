#include "temporary_folder.hpp"

#include "scratch.hpp"
#include "suite_paths.hpp"
#include "temporary_folder_detail.hpp"

#include <algorithm>
#include <filesystem>
#include <iomanip>
#include <iterator>
#include <numeric>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <system_error>

using namespace temporary_folder_detail;

namespace {

// The mark in each run's folder: its name, and what it says, which a
// later run checks whole before it takes the folder for one that a run of
// the suite left.
const char* const mark_name = "main6-run.mark";
const char* const mark_text = "main6_tests keeps this folder while it runs and removes it when it ends;\n"
                              "a later run removes it where this run was ended by force.\n";

// Removes a run's folder with all that it holds, the mark last, which
// goes while `lock` still holds it: no other run can then take the folder
// for one that a run ended by force left, and remove it at the same time. A
// removal cut short, as when the process is ended by force or something
// in the folder cannot go yet, leaves the mark: a later run still knows
// the folder for a run's, and removes it. Throws where something stays.
void remove_run_folder(const std::string& folder, std::intptr_t lock)
{
    const std::filesystem::path mark = native_path(join_path(folder, mark_name));
    std::error_code error;
    // Whatever stops the removal, the lock goes: else the folder would stay
    // this process's, which no sweep of its own could then take.
    bool emptied = false;
    try {
        for (const std::filesystem::directory_entry& entry :
             std::filesystem::directory_iterator(native_path(folder), error)) {
            if (entry.path() == mark) {
                continue;
            }
            if (entry.is_directory(error) && !entry.is_symlink(error)) {
                remove_folder(utf8_path(entry.path()));
            } else {
                // Windows removes no read-only file.
                std::filesystem::permissions(entry.path(), std::filesystem::perms::owner_write,
                                             std::filesystem::perm_options::add, error);
                std::filesystem::remove(entry.path(), error);
            }
        }
        emptied = names_in(folder) == std::vector<std::string>{mark_name};
    } catch (const std::runtime_error&) { // NOLINT(bugprone-empty-catch): not emptied
    }
    if (!emptied) {
        unlock(lock);
        throw std::runtime_error("cannot remove all that the run's folder " + folder + " holds");
    }
    remove_locked(join_path(folder, mark_name), lock);
    if (!std::filesystem::remove(native_path(folder), error) && error) {
        throw std::runtime_error("cannot remove the run's folder " + folder + ": " + error.message());
    }
}

} // namespace

std::string temporary_variables_in_words()
{
    const std::vector<std::string>& variables = temporary_variables();
    return std::accumulate(
        std::next(variables.begin()), variables.end(), variables.front(),
        [](const std::string& named, const std::string& variable) { return named + " and " + variable; });
}

Environment temporary_folder_at(const std::string& folder)
{
    const std::vector<std::string>& variables = temporary_variables();
    Environment changes(variables.size());
    std::transform(variables.begin(), variables.end(), changes.begin(), [&](const std::string& variable) {
        return Environment::value_type{variable, folder};
    });
    return changes;
}

std::string eight_hex_digits(std::uint32_t number)
{
    constexpr int digits = 8;
    std::ostringstream text;
    text << std::hex << std::setfill('0') << std::setw(digits) << number;
    return text.str();
}

RunFolder::RunFolder(const std::string& temporary) : path_(make_run_folder(temporary))
{
    try {
        lock_ = lock_new(join_path(path_, mark_name), mark_text);
    } catch (const std::runtime_error&) {
        std::error_code ignored;
        std::filesystem::remove_all(native_path(path_), ignored);
        throw;
    }
}

RunFolder::~RunFolder()
{
    if (lock_ == -1) {
        return;
    }
    try {
        remove_run_folder(path_, lock_);
    } catch (const std::runtime_error&) { // NOLINT(bugprone-empty-catch): a later run removes it
    }
}

void RunFolder::abandon()
{
    unlock(lock_);
    lock_ = -1;
}

std::size_t RunFolder::name_length() { return run_folder_name_length(); }

const RunFolder& this_run()
{
    static const RunFolder run(temporary_folder_path());
    return run;
}

std::string make_unique_file(const std::string& stem) { return make_unique_file_in(this_run().path(), stem); }

void remove_what_ended_runs_left(const std::string& temporary)
{
    std::error_code error;
    std::filesystem::directory_iterator entries(native_path(temporary), error);
    for (; !error && entries != std::filesystem::directory_iterator(); entries.increment(error)) {
        std::error_code unknown;
        if (!entries->is_directory(unknown) || entries->is_symlink(unknown)) {
            continue;
        }
        const std::string folder = utf8_path(entries->path());
        const auto mark = lock_existing(join_path(folder, mark_name));
        if (!mark) {
            continue;
        }
        if (mark->second != mark_text) {
            unlock(mark->first);
            continue;
        }
        try {
            remove_run_folder(folder, mark->first);
        } catch (const std::runtime_error&) { // NOLINT(bugprone-empty-catch): a later run tries again
        }
    }
}

void remove_what_ended_runs_left()
{
    try {
        remove_what_ended_runs_left(temporary_folder_path());
    } catch (const std::runtime_error&) { // NOLINT(bugprone-empty-catch): the check before the cases says why
    }
}
