#include "test_support.hpp"

#include "native_text.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

std::string test_directory()
{
#ifdef _WIN32
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            throw std::runtime_error("cannot find the test program: error " + std::to_string(GetLastError()));
        }
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(2 * path.size());
    }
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
    for (char& c : windows_name) {
        c = c == '/' ? '\\' : c;
    }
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
