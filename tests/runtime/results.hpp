#pragma once

// What the suite leaves for its user once its cases have run, checked where
// it is kept: the report that --gtest_output names, read back from the
// drive, and the suite's own standard output. A result that did not arrive
// whole must not pass for one.

#include <filesystem>
#include <set>
#include <string>

// The report, noted before the cases run: GoogleTest writes it after the
// last, and into a folder under a name of its own choosing.
class ReportOnTheDrive {
public:
    ReportOnTheDrive();

    // Why the report that GoogleTest wrote is not whole on the drive, or
    // nothing, also where no report was asked for.
    [[nodiscard]] std::string not_whole() const;

private:
    std::string format_;         // xml or json; empty for no report
    std::string named_;          // as --gtest_output names it
    std::filesystem::path path_; // the file, or the folder that holds it
    bool folder_ = false;
    std::set<std::filesystem::path> there_before_; // in the folder
};

// Why what the suite wrote to its standard output did not all arrive, or
// nothing. Where it has no standard output at all, as a service may start
// it, nothing was lost.
std::string output_not_whole();

// Whether the process has a standard output to write to (results_posix.cpp,
// results_windows.cpp).
bool standard_output_open();
