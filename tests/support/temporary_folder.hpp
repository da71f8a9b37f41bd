#pragma once

// The temporary folder, where the suite and its runner keep files of their
// own: the variables that name it, and files in it that no other process
// can pick.

#include "child_process.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The variables that name the temporary folder, as a user sets them: TMP
// and TEMP on Windows, TMPDIR elsewhere.
const std::vector<std::string>& temporary_variables();

// The same as a user is told them: "TMP and TEMP".
std::string temporary_variables_in_words();

// The changes to an environment that make `folder` the temporary folder.
Environment temporary_folder_at(const std::string& folder);

// Makes an empty file in the temporary folder, of a name that starts with
// `stem` and that no other process can pick, and returns its path. Removing
// it is the caller's; failing, it throws, naming the folder and why.
std::string make_unique_file(const std::string& stem);

// The length, in characters, of every name that make_unique_file makes
// from `stem`: the same for each.
std::size_t unique_name_length(const std::string& stem);

// A process's id, or a count, in eight hex digits, however small: every
// name that make_unique_file makes is as long as the next.
std::string eight_hex_digits(std::uint32_t number);

// An id that no process has: real ones are far smaller.
constexpr std::uint32_t no_process_id = 0xfffffff0U;

// The id of the process that make_unique_file made a file of that name
// for, which every such name carries (and a folder that takes its name
// from one), or nothing for a name of another kind.
std::optional<std::uint32_t> maker_of(const std::string& name);

// The same name, as make_unique_file would make it for the process `maker`.
std::string made_for(const std::string& name, std::uint32_t maker);

// Removes what runs of the suite that were ended by force left in the
// temporary folder: the files and folders that make_unique_file named for
// a process that no longer runs. What a running process made, and all
// else, stays; so does what cannot be removed, for a later run to try.
void remove_what_ended_runs_left();

// The temporary folder, as the system finds it: where make_unique_file
// makes its files.
std::string temporary_folder_path();

// Whether a process of that id runs.
bool process_runs(std::uint32_t process);
