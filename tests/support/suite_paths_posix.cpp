// Paths elsewhere: UTF-8 bytes as they are.

#include "suite_paths.hpp"

#include <cerrno>
#include <cstring>
#include <stdexcept>
#include <system_error>

const char path_separator = '/';

std::string test_directory()
{
    std::error_code error;
    // The kernel's link to the running binary, so the answer depends neither on the working
    // directory nor on argv[0]; its parent is the directory wanted.
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw std::runtime_error("cannot find the test program: " + error.message());
    }
    return program.parent_path().string();
}

std::string program_file_name(const std::string& name) { return name; }

std::filesystem::path native_path(const std::string& path) { return {path}; }

std::string utf8_path(const std::filesystem::path& path) { return path.string(); }

// The C library's own text for ENOENT, so it follows the current locale.
std::string path_not_found_reason() { return std::strerror(ENOENT); }
