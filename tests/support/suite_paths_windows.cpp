// Paths on Windows: UTF-16 for the system, backslashes, programs in .exe.

#include "suite_paths.hpp"

#include "native_text_windows.hpp"

const char path_separator = '\\';

std::string test_directory() { return utf8_path(std::filesystem::path(module_path()).parent_path()); }

std::string program_file_name(const std::string& name) { return name + ".exe"; }

std::filesystem::path native_path(const std::string& path) { return {widen(path)}; }

std::string utf8_path(const std::filesystem::path& path) { return narrow(path.wstring()); }

// ERROR_PATH_NOT_FOUND, as describe_error() begins it.
std::string path_not_found_reason() { return "error 3: "; }
