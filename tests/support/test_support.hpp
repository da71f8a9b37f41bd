#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

// Where the tests find what they run: beside the test program itself, in
// the build tree as in the Windows test package, wherever that was unpacked.
// Paths are UTF-8.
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
std::string program_file(const std::string& name);

// A program beside the test program.
inline std::string test_program(const std::string& name) { return test_file(program_file(name)); }

// The programs that the cases start beside the test program, by name, and
// every file that they run or read there, as the test package holds them.
std::vector<std::string> suite_programs();
std::vector<std::string> suite_files();

// A UTF-8 path as the file system calls take it: on Windows, UTF-16.
std::filesystem::path native_path(const std::string& path);

// The path as UTF-8, as the suite keeps paths: native_path's inverse.
std::string utf8_path(const std::filesystem::path& path);

// The whole file, byte for byte; throws when it cannot be read.
std::string read_file(const std::string& path);

// The text as a console stream in text mode writes it: with CRLF for each
// line end on Windows.
std::string as_console_text(const std::string& text);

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

// A new, empty file in the temporary folder, of a name that starts with the
// stem and that no other process can pick; it goes when this does, and a
// clean-up that fails fails the case.
class ScratchFile {
public:
    explicit ScratchFile(const std::string& stem);
    ~ScratchFile();
    ScratchFile(const ScratchFile&) = delete;
    ScratchFile& operator=(const ScratchFile&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

private:
    std::string path_;
};

// Makes a folder that must be new: one that is there already is an error,
// never taken over.
void make_new_folder(const std::string& path);

// Removes the folder and all that it holds, read-only files included;
// throws when it cannot.
void remove_folder(const std::string& path);

// A new folder of a name that no other process can pick, in the temporary
// folder; it goes, with all that it holds, when this does, and a clean-up
// that fails fails the case.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    [[nodiscard]] const std::string& path() const { return path_; }

private:
    // The folder takes its name from a file that is unique already.
    ScratchFile marker_;
    std::string path_;
};
