// The lock elsewhere: flock, which a child that fork makes shares, and
// which holds until every process has closed the file.

#include "block_lock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {

int open_locked(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY); // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (descriptor != -1 && flock(descriptor, LOCK_EX | LOCK_NB) != 0) {
        close(descriptor);
        return -1;
    }
    return descriptor;
}

} // namespace

bool block_lock::hold(const std::string& path) { return open_locked(path) != -1; }

bool block_lock::is_free(const std::string& path)
{
    const int descriptor = open_locked(path);
    if (descriptor == -1) {
        return false;
    }
    close(descriptor);
    return true;
}

bool block_lock::start_holding_child(void (*blocks)())
{
    const pid_t pid = fork();
    if (pid == 0) {
        blocks();
        _exit(0);
    }
    return pid > 0;
}
