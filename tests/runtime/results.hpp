#pragma once

// What the suite leaves for its user: the report that GoogleTest writes,
// checked before the cases where it can be written and read back from the
// drive after them, and the suite's own standard output. A result that did
// not arrive whole must not pass for one.

#include <string>

// The report, as GoogleTest names the file that it writes, worked out once
// from what GoogleTest read: GoogleTest writes it after the last case, and
// in a folder, under the first name that is free there then.
class Report {
public:
    // Once GoogleTest has read the arguments; `asked_by` is what asked for
    // the report, as a user is to read it: --gtest_output or GTEST_OUTPUT.
    explicit Report(std::string asked_by);

    // Why GoogleTest could not write the report, or nothing: made as
    // GoogleTest would make it, and removed again with the folders that
    // this made for it.
    [[nodiscard]] std::string cannot_be_written();

    // Why the report that GoogleTest wrote is not whole on the drive, or
    // nothing, also where no report was asked for, and where the report
    // goes to a device rather than a file.
    [[nodiscard]] std::string not_whole() const;

private:
    std::string asked_by_;
    std::string format_; // xml or json; empty for no report
    std::string path_;   // absolute, UTF-8: as the file system calls take it and a user reads it
    bool on_disk_ = true;
};

// Why what the suite wrote to its standard output did not all arrive, or
// nothing. Where it has no standard output at all, as a service may start
// it, nothing was lost.
std::string output_not_whole();

// Whether the process has a standard output to write to (results_posix.cpp,
// results_windows.cpp).
bool standard_output_open();
