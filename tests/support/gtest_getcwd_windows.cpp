#include "gtest_getcwd_windows.hpp"

#include <cerrno>
#include <cstring>

#undef _getcwd

// The folder, where it fits; where it does not, ".", which names the same
// folder: GoogleTest joins a relative report path to it and uses nothing
// else of it.
char* main6_getcwd(char* buffer, int size)
{
    if (char* const folder = _getcwd(buffer, size); folder != nullptr) {
        return folder;
    }
    if (errno != ERANGE || size < 2) {
        return nullptr;
    }
    std::memcpy(buffer, ".", 2);
    return buffer;
}
