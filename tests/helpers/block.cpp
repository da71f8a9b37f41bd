// Holds the lock on the file LOCK (block_lock.hpp), starts a child of its
// own that holds it too and blocks, writes that it is ready, and then
// blocks as well ("wait") or ends at once with status 0 ("leave"): so a
// test can see whether the runner ends the child and everything it
// started, at a timeout and when the child leaves something running.

#include "block_lock.hpp"

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

#ifdef _WIN32
#include "native_text_windows.hpp"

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

#ifdef _WIN32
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
    const bool wait = argc == 3 && std::strcmp(argv[1], "wait") == 0;
    const bool leave = argc == 3 && std::strcmp(argv[1], "leave") == 0;
    if (!wait && !leave) {
        std::cerr << "usage: main6_block wait|leave LOCK\n";
        return 2;
    }
    if (!block_lock::hold(argv[2])) {
        std::cerr << "main6_block: cannot lock " << argv[2] << '\n';
        return 1;
    }
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (!start_blocking_child()) {
        std::cerr << "main6_block: cannot start a child\n";
        return 1;
    }
    std::cout << block_lock::ready << std::endl;
    if (wait) {
        block();
    }
    return 0;
}
