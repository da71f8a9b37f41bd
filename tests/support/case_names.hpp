#pragma once

// The names of the cases of a table, as GoogleTest shows them.

#include <gtest/gtest.h>

#include <ostream>
#include <string>

// Names each case of a parameterised test after the case's own name.
struct CaseName {
    template <class Case>
    std::string operator()(const testing::TestParamInfo<Case>& param) const
    {
        return param.param.name;
    }
};

// The base of every table's case: its name, which also names the test, and
// which a failing case shows in place of its bytes.
template <class Case>
struct NamedCase {
    const char* name;

    friend void PrintTo(const Case& shown, std::ostream* stream) { *stream << shown.name; }
};
