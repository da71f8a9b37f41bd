#pragma once

// The lock by which the runner's tests see that main6_block, and the child
// that it starts, have ended, without trusting a process id that the system
// may have given to another process since: main6_block takes the lock on a
// file that the test names and keeps it, its child holds it too, and the
// file is free again only once both have ended.

#include <string>

#ifdef _WIN32
#include "native_text_windows.hpp"

#include <windows.h>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace block_lock {

// The line that main6_block writes once it holds the lock and its child
// has started.
inline const char* const ready = "ready";

#ifdef _WIN32
// The file opened for this process alone: while the handle is open, and
// open in every child that inherits it, no one else can open the file.
inline HANDLE open_alone(const std::string& path, bool inherited)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, inherited ? TRUE : FALSE};
    return CreateFileW(widen(path).c_str(), GENERIC_READ, 0, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}

// Takes the lock until this process, and every child that it starts from
// now on, has ended; false where another process holds it.
inline bool hold(const std::string& path) { return open_alone(path, true) != INVALID_HANDLE_VALUE; }

// Whether no process holds the lock now.
inline bool is_free(const std::string& path)
{
    HANDLE file = open_alone(path, false);
    if (file == INVALID_HANDLE_VALUE) {
        return false;
    }
    CloseHandle(file);
    return true;
}
#else
// The file locked for this process: a child that fork makes shares the
// lock, which holds until every process has closed the file.
inline int open_locked(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY); // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (descriptor != -1 && flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

// Takes the lock until this process, and every child that it forks from
// now on, has ended; false where another process holds it.
inline bool hold(const std::string& path) { return open_locked(path) != -1; }

// Whether no process holds the lock now.
inline bool is_free(const std::string& path)
{
    const int descriptor = open_locked(path);
    if (descriptor == -1) {
        return false;
    }
    close(descriptor);
    return true;
}
#endif

} // namespace block_lock
