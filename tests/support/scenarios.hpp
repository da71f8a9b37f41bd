#pragma once

// The program keeps everything in main6.cpp, so its functions are declared
// here for the tests and the helpers; support/program.cpp builds that file
// once more, with its main renamed to main6_main, right after these lines.

#include <functional>

void test01();
void test03();
void test04();
int main1();
int main6_main();

// Builds a Person from the int, calls while_it_lives, then destroys it: no
// scenario builds one that way.
void with_person_from_int(int value, const std::function<void()>& while_it_lives);
