#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>

// Where the tests find what they run: beside the test program itself, in
// the build tree as in the Windows test package, wherever that was unpacked.
// Paths are UTF-8.
std::string test_directory();

// A file beside the test program, such as "stand-in/pause".
std::string test_file(const std::string& name);

// A program beside the test program: "main6" is main6.exe on Windows.
std::string test_program(const std::string& name);

// Why the programs that the tests start cannot be started from the folder
// where the test program is, or nothing when they can.
std::string folder_too_deep(const std::string& directory);

// A UTF-8 path as the file system calls take it: on Windows, UTF-16.
std::filesystem::path native_path(const std::string& path);

// The whole file, byte for byte; throws when it cannot be read.
std::string read_file(const std::string& path);

// What the program writes when it runs: twenty lines, each ended by '\n'.
inline std::string expected_output() { return read_file(test_file("expected_output.txt")); }

// Names each case of a parameterised test after the case's own name.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& param) const
    {
        return param.param.name;
    }
};

// The base of every table's case: its name, which also names the test, and
// which a failing case shows in place of its bytes.
template <class Case>
struct NamedCase {
    const char* name;

    friend void PrintTo(const Case& shown, std::ostream* stream) { *stream << shown.name; }
};
