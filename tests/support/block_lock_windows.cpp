// The lock on Windows: a file opened for this process alone, in a handle
// that its children inherit.

#include "block_lock.hpp"

#include "native_text_windows.hpp"

#include <windows.h>

#include <iostream>
#include <system_error>

namespace {

// While the handle is open, and open in every child that inherits it, no
// one else can open the file.
HANDLE open_alone(const std::string& path, bool inherited)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, inherited ? TRUE : FALSE};
    return CreateFileW(widen(path).c_str(), GENERIC_READ, 0, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

} // namespace

bool block_lock::hold(const std::string& path) { return open_alone(path, true) != INVALID_HANDLE_VALUE; }

bool block_lock::is_free(const std::string& path)
{
    HANDLE file = open_alone(path, false);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}

bool block_lock::start_holding_child(void (* /*blocks*/)())
{
    std::wstring program;
    try {
        program = module_path();
    } catch (const std::system_error& error) {
        std::cerr << "main6_block: " << error.what() << '\n';
        return false;
    }
    std::wstring line = L"\"" + program + L"\" child";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr, &startup,
                       &started) == 0) {
        return false;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return true;
}
