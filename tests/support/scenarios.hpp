#pragma once

// The program keeps everything in main6.cpp, so its functions are declared
// here for the tests and the driver. The tests build that file once more
// with its main renamed to main6_main.

void test01();
void test03();
void test04();
int main1();
int main6_main();
