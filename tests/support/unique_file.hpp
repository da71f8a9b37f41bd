#pragma once

// Files of the suite's own in the temporary directory. The runner's code
// makes them, for its own temporary files use the same names.

#include <string>

// Makes an empty file in the temporary directory, of a name that starts with
// `stem` and that no other process can pick, and returns its path. Removing
// it is the caller's.
std::string make_unique_file(const std::string& stem);
