// The program's own source, built once more for the tests and the helpers,
// with its main renamed to main6_main by the build, so that they can call
// every scenario, the ones the program's run never reaches included. It
// comes after the declarations that they call it by, so that the compiler
// holds each declaration to its definition.

#include "scenarios.hpp"

#include "main6.cpp" // NOLINT(bugprone-suspicious-include): the program is this one file

#include <type_traits>

void with_person_from_int(int value, const std::function<void()>& while_it_lives)
{
    const Person person(value);
    while_it_lives();
}

static_assert(!std::is_convertible<int, Person>::value, "an int must never become a Person unasked");
