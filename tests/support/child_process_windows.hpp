#pragma once

// What the Windows runner shows its tests.

#include "child_process.hpp"

#include <string>
#include <vector>

// The command line that CreateProcess gets: the program in quotes, then each
// argument quoted so that CommandLineToArgvW, and the C runtime's own
// parser, read it back unchanged.
std::wstring command_line(const std::string& program, const std::vector<std::string>& args);
