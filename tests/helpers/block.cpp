// Holds the lock on the file LOCK (block_lock.hpp), starts a child of its
// own that holds it too and blocks, writes that it is ready, and then
// blocks as well ("wait") or ends at once with status 0 ("leave"): so a
// test can see whether the runner ends the child and everything it
// started, at a timeout and when the child leaves something running.

#include "block_lock.hpp"
#include "time_limits.hpp"

#include <chrono>
#include <cstring>
#include <iostream>
#include <string>
#include <thread>

namespace {

// Long enough for any test, short enough that a process the runner failed
// to end goes away by itself well before CTest's timeout: under Wine it
// holds the suite's output open, and CTest waits for it.
void block()
{
    constexpr std::chrono::minutes longest{1};
    std::this_thread::sleep_for(scaled(longest));
}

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
    if (!block_lock::start_holding_child(block)) {
        std::cerr << "main6_block: cannot start a child\n";
        return 1;
    }
    std::cout << block_lock::ready << std::endl;
    if (wait) {
        block();
    }
    return 0;
}
