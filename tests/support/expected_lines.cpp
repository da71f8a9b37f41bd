/*
 * Compares what a program wrote with the lines expected of it and words the difference for a test
 * failure. The texts are compared whole; only when they differ are both cut into quoted lines and
 * walked side by side by index. Neighbouring lines that differ in the same way share one entry.
 */
#include "expected_lines.hpp"

#include "file_text.hpp"
#include "suite_paths.hpp"

#include <algorithm>
#include <cstddef>
#include <vector>

namespace {

// Each line without its '\n'; a last line without one is marked so.
std::vector<std::string> lines_of(const std::string& text)
{
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        if (end == std::string::npos) {
            // The mark stands outside the quotes that PrintToString adds, so a last line that
            // lacks only its '\n' still counts as different.
            lines.push_back(testing::PrintToString(text.substr(start)) + " (no line end)");
            break;
        }
        lines.push_back(testing::PrintToString(text.substr(start, end - start)));
        start = end + 1;
    }
    return lines;
}

// Past the end the text has no quotes, so no real line can equal it and the shorter side shows as
// different.
std::string line_at(const std::vector<std::string>& lines, std::size_t index)
{
    return index < lines.size() ? lines[index] : "(no line)";
}

} // namespace

ExpectedLines case_lines(const std::string& name)
{
    return {read_file(test_file(name)), "tests/cases/" + name};
}

ExpectedLines as_console_text(const ExpectedLines& lines)
{
    return {as_console_text(lines.text), lines.source};
}

testing::AssertionResult writes_lines(const char* text_expression, const char* /*lines_expression*/,
                                      const std::string& text, const ExpectedLines& lines)
{
    if (text == lines.text) {
        return testing::AssertionSuccess();
    }
    const std::vector<std::string> expected = lines_of(lines.text);
    const std::vector<std::string> actual = lines_of(text);
    testing::AssertionResult failure = testing::AssertionFailure();
    failure << text_expression << " differs from the lines expected from " << lines.source
            << "; where the program's lines change, change that file with them:\n";
    // A run of lines that differ alike is shown once.
    constexpr std::size_t shown = 10;
    std::size_t runs = 0;
    const std::size_t count = std::max(expected.size(), actual.size());
    for (std::size_t line = 0; line < count;) {
        const std::string want = line_at(expected, line);
        const std::string got = line_at(actual, line);
        std::size_t end = line + 1;
        // Ten equal lines expected and nothing written make one run: end stops at 10, the index
        // just past it and so its last line number counted from 1.
        while (end < count && line_at(expected, end) == want && line_at(actual, end) == got) {
            ++end;
        }
        // Runs past the limit are still counted: of 13, ten are shown and 3 are summed up below.
        if (want != got && ++runs <= shown) {
            failure << (end - line == 1
                            ? "  line " + std::to_string(line + 1)
                            : "  lines " + std::to_string(line + 1) + " to " + std::to_string(end))
                    << "\n    expected: " << want << "\n    actual:   " << got << "\n";
        }
        line = end;
    }
    if (runs > shown) {
        failure << "  and " << runs - shown << " more runs of lines that differ\n";
    }
    return failure << "  (" << expected.size() << " lines expected, " << actual.size() << " written)";
}
