#pragma once

// The temporary folder, where the suite and its runner keep files of their
// own: the variables that name it, the folder that each run of the suite
// makes there, and files in that folder that no other process can pick.

#include "child_process.hpp"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The variables that name the temporary folder, as a user sets them: TMP
// and TEMP on Windows, TMPDIR elsewhere.
const std::vector<std::string>& temporary_variables();

// The same as a user is told them: "TMP and TEMP".
std::string temporary_variables_in_words();

// The changes to an environment that make `folder` the temporary folder.
Environment temporary_folder_at(const std::string& folder);

// The temporary folder, as the system finds it.
std::string temporary_folder_path();

// A folder of a process's own in a temporary folder, which holds every file
// that the process makes there. It holds a mark that says whose it is, and
// the process keeps the mark locked while it runs: a later run can then
// tell a folder that a run ended by force left, whatever became of its
// process id, from one that a run still uses, and from anything that is
// not the suite's at all. It goes, with all that it holds, with this.
class RunFolder {
public:
    // Failing, throws, naming the temporary folder and why.
    explicit RunFolder(const std::string& temporary);
    ~RunFolder();
    RunFolder(const RunFolder&) = delete;
    RunFolder& operator=(const RunFolder&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

    // Lets the lock go and leaves the folder as it is, as a run ended by
    // force does.
    void abandon();

    // The length of every such folder's name, in characters.
    static std::size_t name_length();

private:
    std::string path_;
    std::intptr_t lock_ = -1; // the mark's descriptor, or its handle on Windows
};

// This process's own folder, made in the temporary folder as it was named
// when this was first asked for; failing, throws, as RunFolder does, and
// tries again when asked again.
const RunFolder& this_run();

// Makes an empty file in this_run(), of a name that starts with `stem` and
// that no other process can pick, and returns its path. Removing it is the
// caller's; failing, it throws, naming the folder and why.
std::string make_unique_file(const std::string& stem);

// The length, in characters, of every name that make_unique_file makes
// from `stem`: the same for each.
std::size_t unique_name_length(const std::string& stem);

// A count in eight hex digits, however small: every name that
// make_unique_file makes is as long as the next.
std::string eight_hex_digits(std::uint32_t number);

// Removes from `temporary` the folders of runs that ended by force: those
// whose mark says that a run of the suite made them and that no process
// holds locked. What a running process holds, and all else, stays; so
// does what cannot be removed, for a later run to try.
void remove_what_ended_runs_left(const std::string& temporary);
// The same in the temporary folder, where there is one.
void remove_what_ended_runs_left();
