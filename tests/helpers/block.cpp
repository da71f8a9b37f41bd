// Starts a child of its own that blocks, writes "PID CHILD-PID" and then
// blocks too ("wait") or ends at once with status 0 ("leave"), so that a
// test can see whether the runner ends the child and everything it started:
// at a timeout, and when the child leaves something running.

#include <chrono>
#include <cstring>
#include <iostream>
#include <thread>

#ifdef _WIN32
#include "native_text.hpp"

#include <string>
#include <system_error>
#else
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

// The process id of a started child that blocks, or 0.
unsigned long start_blocking_child()
{
#ifdef _WIN32
    std::wstring program;
    try {
        program = module_path();
    } catch (const std::system_error& error) {
        std::cerr << "main6_block: " << error.what() << '\n';
        return 0;
    }
    std::wstring line = L"\"" + program + L"\" child";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (CreateProcessW(program.c_str(), line.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                       &started) == 0) {
        return 0;
    }
    CloseHandle(started.hThread);
    CloseHandle(started.hProcess);
    return started.dwProcessId;
#else
    const pid_t pid = fork();
    if (pid == 0) {
        block();
        _exit(0);
    }
    return pid > 0 ? static_cast<unsigned long>(pid) : 0;
#endif
}

unsigned long own_id()
{
#ifdef _WIN32
    return GetCurrentProcessId();
#else
    return static_cast<unsigned long>(getpid());
#endif
}

} // namespace

int main(int argc, char* argv[])
{
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    const bool wait = argc == 2 && std::strcmp(argv[1], "wait") == 0;
    const bool leave = argc == 2 && std::strcmp(argv[1], "leave") == 0;
    const bool child = argc == 2 && std::strcmp(argv[1], "child") == 0;
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (child) {
        block();
        return 0;
    }
    if (!wait && !leave) {
        std::cerr << "usage: main6_block wait|leave\n";
        return 2;
    }
    const unsigned long started = start_blocking_child();
    if (started == 0) {
        std::cerr << "main6_block: cannot start a child\n";
        return 1;
    }
    std::cout << own_id() << ' ' << started << std::endl;
    if (wait) {
        block();
    }
    return 0;
}
