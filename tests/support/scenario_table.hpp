#pragma once

// What each scenario does, for the tests in the test process and for those
// that run it in a process of its own.

#include "allocation_log.hpp"
#include "case_names.hpp"
#include "expected_lines.hpp"
#include "scenarios.hpp"
#include "suite_paths.hpp"

#include <cstddef>
#include <string>
#include <vector>

// Each scenario runs more than once in one process: one that keeps something
// from its first call shows on the second, and a second call can only run if
// the first returned.
constexpr std::size_t calls = 2;

// What test01, and so main1, writes before the pause: one object built and
// destroyed.
inline ExpectedLines test01_trace() { return case_lines("test01_output.txt"); }

struct ScenarioCase : NamedCase<ScenarioCase> {
    void (*run)();
    // What one call writes, the pause's output aside. Read when a case runs,
    // not when the cases are listed: a package that lacks the file still
    // lists them and says once what it lacks.
    ExpectedLines (*output)();
    bool pauses;              // whether each call has the pause run after its lines
    Form form;                // how it takes and gives back its block
    std::size_t minimum_size; // the least the block can be for its objects
};

inline std::vector<ScenarioCase> scenario_cases()
{
    constexpr std::size_t persons_in_the_array = 10;
    return {
        // The ten constructions come before any destruction, and the array
        // goes back in one piece through the array form.
        {{"test04"}, test04, expected_output, false, Form::array, persons_in_the_array},
        // Storage returned through void*: no destructor runs.
        {{"test03"},
         test03,
         [] {
             return ExpectedLines{"Person\n", "tests/support/scenario_table.hpp"};
         },
         false,
         Form::single,
         1},
        // One object, destroyed, then the pause.
        {{"test01"}, test01, test01_trace, true, Form::single, 1},
    };
}
