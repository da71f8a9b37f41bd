#pragma once

// What the POSIX and the Windows runner share.

#include "child_process.hpp"

#include <chrono>
#include <cstdio>
#include <memory>
#include <string>

namespace child_process_detail {

// The child writes into temporary files rather than pipes, so that it can
// never block on a full pipe while the parent waits for it to end.
struct FileCloser {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using TempFile = std::unique_ptr<std::FILE, FileCloser>;

// Writes the text and rewinds, for the child to read from the start.
void write_all(std::FILE* file, const std::string& text);
// Everything in the file, from its start.
std::string read_all(std::FILE* file);

// run_child, each system's own way, with the limit as it is scaled.
ChildResult run_within(const std::string& program, const ChildOptions& options,
                       std::chrono::milliseconds limit);

// Whether two variable names are the same on this system.
bool same_name(const std::string& name, const std::string& other);

} // namespace child_process_detail
