#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>

// What the program writes when it runs: twenty lines, each ended by '\n'.
inline const char* const expected_output_path = MAIN6_TEST_DIR "/expected_output.txt";

// What test01, and so main1, writes before the pause: one object built and
// destroyed.
inline const char* const test01_trace = "Person\ndelete Person\n";

inline std::string read_file(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Names each case of a parameterised test after the case's own name.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& param) const
    {
        return param.param.name;
    }
};
