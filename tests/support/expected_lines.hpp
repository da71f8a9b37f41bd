#pragma once

// The lines that a run must write, with the file that they come from: where
// the program's own lines change, that file changes with them, so a failure
// names it.

#include <gtest/gtest.h>

#include <string>

struct ExpectedLines {
    std::string text;
    std::string source; // the file they come from, as a path in the source tree
};

// The lines of a file of tests/cases/, which the build puts beside the suite.
ExpectedLines case_lines(const std::string& name);

// What the program writes when it runs: twenty lines, each ended by '\n'.
inline ExpectedLines expected_output() { return case_lines("expected_output.txt"); }

// The same lines as a console stream in text mode writes them.
ExpectedLines as_console_text(const ExpectedLines& lines);

// For EXPECT_PRED_FORMAT2: passes where the text is the lines; otherwise
// names the file that they come from and shows each line that differs, the
// expected and the actual one labelled so.
testing::AssertionResult writes_lines(const char* text_expression, const char* lines_expression,
                                      const std::string& text, const ExpectedLines& lines);
