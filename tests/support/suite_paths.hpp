#pragma once

// Where the tests find what they run: beside the test program itself, in
// the build tree as in the Windows test package, wherever that was unpacked.
// Paths are UTF-8.

#include <filesystem>
#include <string>
#include <vector>

// The system's separator of folders: a backslash on Windows.
extern const char path_separator;

// The test program's own folder.
std::string test_directory();

// The directory, then the name, with one separator between them: the root
// of a drive, as in "E:\\", ends in one already.
std::string join_path(const std::string& directory, const std::string& name);

// A name within the package, such as "stand-in/pause", with the system's
// own separator: "stand-in\\pause" on Windows.
std::string native_name(const std::string& name);

// A file beside the test program, such as "stand-in/pause".
std::string test_file(const std::string& name);

// A program's name as a file: "main6" is main6.exe on Windows.
std::string program_file_name(const std::string& name);

// A program beside the test program.
inline std::string test_program(const std::string& name) { return test_file(program_file_name(name)); }

// The programs that the cases start beside the test program, by name, and
// every file that they run or read there, as the test package holds them.
std::vector<std::string> suite_programs();
std::vector<std::string> suite_files();

// A UTF-8 path as the file system calls take it: on Windows, UTF-16.
std::filesystem::path native_path(const std::string& path);

// What the system says where a path's folder is not there, as the suite's
// messages give it: its code or its words, which do not depend on the
// system's language.
std::string path_not_found_reason();

// The path as UTF-8, as the suite keeps paths: native_path's inverse.
std::string utf8_path(const std::filesystem::path& path);
