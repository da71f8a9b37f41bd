// The suite's entry: it makes sure first that the programs the cases start
// can be started from where it is.

#include "test_support.hpp"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <iostream>
#include <string>

int main(int argc, char* argv[])
{
    if (const std::string too_deep = folder_too_deep(test_directory()); !too_deep.empty()) {
        std::cerr << "main6_tests: " << too_deep << '\n';
        return 1;
    }
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
