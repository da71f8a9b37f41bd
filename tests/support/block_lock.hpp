#pragma once

// The lock by which the runner's tests see that main6_block, and the child
// that it starts, have ended, without trusting a process id that the system
// may have given to another process since: main6_block takes the lock on a
// file that the test names and keeps it, its child holds it too, and the
// file is free again only once both have ended.

#include <string>

namespace block_lock {

// The line that main6_block writes once it holds the lock and its child
// has started.
inline const char* const ready = "ready";

// Takes the lock until this process, and every child that it starts from
// now on, has ended; false where another process holds it.
bool hold(const std::string& path);

// Whether no process holds the lock now.
bool is_free(const std::string& path);

// Starts a child of this program that holds the lock too and runs
// `blocks`: elsewhere a fork, on Windows this program again, as "PROGRAM
// child", which is for its main to see. False where none could start; on
// Windows, what a failure to find the program says is on standard error.
bool start_holding_child(void (*blocks)());

} // namespace block_lock
