// "signal HANDLE" (Windows): sets the event that the parent's HANDLE names,
// if this process inherited it, so that a test can see which handles a
// child gets.
//
// Otherwise it holds the file LOCK locked, starts a child of its own that holds it too
// and blocks, writes "ready", and then blocks as well ("wait") or ends at
// once with status 0 ("leave"). The lock is free again only once both have
// ended, so a test can see whether the runner ends the child and everything
// it started, at a timeout and when the child leaves something running,
// without trusting a process id that the system may have given to another
// process since.

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#ifdef _WIN32
#include "native_text.hpp"

#include <system_error>
#else
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace {

// Long enough for any test, short enough that a process the runner failed
// to end goes away by itself well before CTest's timeout: under Wine it
// holds the suite's output open, and CTest waits for it.
void block()
{
    constexpr std::chrono::minutes longest{1};
    std::this_thread::sleep_for(longest);
}

#ifdef _WIN32
// Opened for this process alone; the child that it starts inherits the
// handle, and with it the file stays closed to everyone else.
bool lock(const std::string& path)
{
    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    return CreateFileW(widen(path).c_str(), GENERIC_READ, 0, &inherit, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL,
                       nullptr) != INVALID_HANDLE_VALUE;
}

bool start_blocking_child()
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
#else
// The child that fork makes shares the lock, which holds until both of
// them have closed the file.
bool lock(const std::string& path)
{
    const int descriptor = open(path.c_str(), O_RDONLY); // NOLINT(cppcoreguidelines-pro-type-vararg)
    return descriptor != -1 && flock(descriptor, LOCK_EX | LOCK_NB) == 0;
}

bool start_blocking_child()
{
    const pid_t pid = fork();
    if (pid == 0) {
        block();
        _exit(0);
    }
    return pid > 0;
}
#endif

} // namespace

int main(int argc, char* argv[])
{
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    if (argc == 2 && std::strcmp(argv[1], "child") == 0) {
        block();
        return 0;
    }
#ifdef _WIN32
    if (argc == 3 && std::strcmp(argv[1], "signal") == 0) {
        // A handle is passed as its number; another object of that number,
        // if any, is no event of the parent's, which is all that counts.
        constexpr int decimal = 10;
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
        SetEvent(reinterpret_cast<HANDLE>(std::strtoull(argv[2], nullptr, decimal)));
        return 0;
    }
#endif
    const bool wait = argc == 3 && std::strcmp(argv[1], "wait") == 0;
    const bool leave = argc == 3 && std::strcmp(argv[1], "leave") == 0;
    if (!wait && !leave) {
        std::cerr << "usage: main6_block wait|leave LOCK\n";
        return 2;
    }
    if (!lock(argv[2])) {
        std::cerr << "main6_block: cannot lock " << argv[2] << '\n';
        return 1;
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (!start_blocking_child()) {
        std::cerr << "main6_block: cannot start a child\n";
        return 1;
    }
    std::cout << "ready" << std::endl;
    if (wait) {
        block();
    }
    return 0;
}
