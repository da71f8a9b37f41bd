#pragma once

// Files as the tests read them, and text as a console writes it.

#include "suite_paths.hpp"

#include <string>

// The whole file, byte for byte; throws when it cannot be read.
std::string read_file(const std::string& path);

// The text as a console stream in text mode writes it: with CRLF for each
// line end on Windows.
std::string as_console_text(const std::string& text);
