#include "suite_paths.hpp"

#include "native_text.hpp"
#include "suite_files.hpp"

#include <algorithm>
#include <stdexcept>
#include <system_error>

std::string test_directory()
{
#ifdef _WIN32
    return utf8_path(std::filesystem::path(module_path()).parent_path());
#else
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw std::runtime_error("cannot find the test program: " + error.message());
    }
    return program.parent_path().string();
#endif
}

std::string join_path(const std::string& directory, const std::string& name)
{
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    if (directory.empty() || directory.back() == separator) {
        return directory + name;
    }
    return directory + separator + name;
}

std::string native_name(const std::string& name)
{
#ifdef _WIN32
    std::string windows_name = name;
    std::replace(windows_name.begin(), windows_name.end(), '/', '\\');
    return windows_name;
#else
    return name;
#endif
}

std::string test_file(const std::string& name) { return join_path(test_directory(), native_name(name)); }

std::string program_file(const std::string& name)
{
#ifdef _WIN32
    return name + ".exe";
#else
    return name;
#endif
}

std::vector<std::string> suite_programs() { return suite_program_names(); }

std::vector<std::string> suite_files()
{
    const std::vector<std::string> programs = suite_programs();
    std::vector<std::string> files(programs.size());
    std::transform(programs.begin(), programs.end(), files.begin(), program_file);
    const std::vector<std::string> data = suite_data_files();
    files.insert(files.end(), data.begin(), data.end());
    return files;
}

std::filesystem::path native_path(const std::string& path)
{
#ifdef _WIN32
    return {widen(path)};
#else
    return {path};
#endif
}

std::string utf8_path(const std::filesystem::path& path)
{
#ifdef _WIN32
    return narrow(path.wstring());
#else
    return path.string();
#endif
}
