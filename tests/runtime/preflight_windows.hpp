#pragma once

// What the check before the cases tells the tests on Windows alone.

#include <cstddef>

// The longest temporary folder, in characters, in which the cases can copy
// the package's files into folders of their own and start them there:
// Windows copies and starts nothing by a path of MAX_PATH characters or
// more.
std::size_t longest_temporary_folder();
