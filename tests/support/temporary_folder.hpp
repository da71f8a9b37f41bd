#pragma once

// The temporary folder, where the suite and its runner keep files of their
// own: the variables that name it, and files in it that no other process
// can pick.

#include "child_process.hpp"

#include <cstddef>
#include <string>
#include <vector>

// The variables that name the temporary folder, as a user sets them: TMP
// and TEMP on Windows, TMPDIR elsewhere.
const std::vector<std::string>& temporary_variables();

// The same as a user is told them: "TMP and TEMP".
std::string temporary_variables_named();

// The changes to an environment that make `folder` the temporary folder.
Environment temporary_folder_at(const std::string& folder);

// Makes an empty file in the temporary folder, of a name that starts with
// `stem` and that no other process can pick, and returns its path. Removing
// it is the caller's; failing, it throws, naming the folder and why.
std::string make_unique_file(const std::string& stem);

// The length, in characters, of every name that make_unique_file makes
// from `stem`: the same for each.
std::size_t unique_name_length(const std::string& stem);
