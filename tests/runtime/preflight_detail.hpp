#pragma once

// What the check before the cases shares with its files for each system.

#include <string>
#include <vector>

// The device where whatever is written goes nowhere, by its narrow name.
extern const char* const null_device;

// The longest name of the files that the cases copy into folders of their
// own, as the package holds them.
std::string longest_package_name();

// The longest of the paths, as the system counts their length.
std::string longest_path(const std::vector<std::string>& paths);

// What a user is told to do where the temporary folder will not serve:
// "Set TMP and TEMP to " the folder asked for, and a full stop.
std::string set_temporary_folder_to(const std::string& folder);

// Where `program` could not start by a path too long for the system, what
// a user is told of it, with the runner's `reason`; otherwise nothing.
std::string too_deep_to_start(const std::string& program, const std::string& reason);

// The slips in naming the temporary folder that the system would not tell
// as they are, as a user is told them, or nothing.
std::string temporary_folder_misnamed();

// A temporary folder too long for the cases, as its variables name it, as a
// user is told of it, or nothing.
std::string temporary_folder_too_long();
