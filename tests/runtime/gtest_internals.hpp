#pragma once

// What GoogleTest knows of its own reading of the command line and does not
// show in its public headers, declared as its gtest.cc defines them: the
// suite asks GoogleTest, rather than repeating its rules.

#include <string>

namespace testing::internal {

// Whether what GoogleTest read asks for its help: --help, or a flag of its
// prefix that it does not take, on the command line or in a flag file.
extern bool
    g_help_flag; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables,readability-identifier-naming)

class UnitTestOptions {
public:
    // The report's format, as --gtest_output or GTEST_OUTPUT names it.
    static std::string GetOutputFormat(); // NOLINT(readability-identifier-naming)

    // The file that GoogleTest writes its report to, as --gtest_output or
    // GTEST_OUTPUT asks for it: in a folder, the first name that is free
    // there. Asked again once that file is there, it names another.
    static std::string GetAbsolutePathToOutputFile(); // NOLINT(readability-identifier-naming)
};

} // namespace testing::internal
