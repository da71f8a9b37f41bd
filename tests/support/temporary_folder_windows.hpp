#pragma once

// Files in the temporary folder as Windows makes them.

#include "temporary_folder.hpp"

#include <windows.h>

#include <string>
#include <utility>

// As make_unique_file, open with the attributes given: the caller owns the
// handle.
std::pair<HANDLE, std::string> create_unique_file(const std::string& stem, DWORD attributes);
