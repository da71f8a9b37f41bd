#include "test_support.hpp"

#include "native_text.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

std::string test_directory()
{
#ifdef _WIN32
    const std::wstring path = module_path();
    return narrow(std::filesystem::path(path).parent_path().wstring());
#else
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw std::runtime_error("cannot find the test program: " + error.message());
    }
    return program.parent_path().string();
#endif
}

std::string test_file(const std::string& name)
{
#ifdef _WIN32
    std::string windows_name = name;
    std::replace(windows_name.begin(), windows_name.end(), '/', '\\');
    return test_directory() + "\\" + windows_name;
#else
    return test_directory() + "/" + name;
#endif
}

std::string test_program(const std::string& name)
{
#ifdef _WIN32
    return test_file(name + ".exe");
#else
    return test_file(name);
#endif
}

std::string folder_too_deep(const std::string& directory)
{
#ifdef _WIN32
    // Windows starts no program by a path of MAX_PATH characters or more,
    // whether long paths are enabled or not.
    std::size_t longest = 0;
    for (const char* name : {"main6.exe", "main6_driver.exe", "main6_block.exe", "stand-in\\pause.exe"}) {
        longest = std::max(longest, widen(directory + "\\" + name).size());
    }
    if (longest >= MAX_PATH) {
        return "this folder is too deep for Windows: the programs that the tests start have paths of up to " +
               std::to_string(longest) + " characters, and Windows starts none of " +
               std::to_string(MAX_PATH) +
               " or more. Unpack the test package nearer the root of the drive, as in C:\\main6-tests, and "
               "run "
               "main6_tests.exe there.";
    }
#else
    static_cast<void>(directory);
#endif
    return {};
}

std::filesystem::path native_path(const std::string& path)
{
#ifdef _WIN32
    return {widen(path)};
#else
    return {path};
#endif
}

std::string read_file(const std::string& path)
{
    std::ifstream file(native_path(path), std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
