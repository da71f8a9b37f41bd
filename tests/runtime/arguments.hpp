#pragma once

// The command line, judged by GoogleTest's own reading of it before
// GoogleTest says anything: the suite starts itself once more to read the
// arguments alone, in silence, and learns from how that run ends whether
// GoogleTest takes them. GoogleTest would otherwise show its whole help
// for a flag that it does not take, or stop the program where it cannot
// read a flag file, and run every case in spite of an argument that is
// not its own.

#include <string>
#include <vector>

// Whether this run of the suite is one that only reads its arguments: its
// main then returns what judge() gives.
bool judging();

// The judging run's side: reads the arguments as GoogleTest does, with
// nothing shown, and returns how GoogleTest took them, as its exit status.
int judge(int argc, char** argv);

// Why GoogleTest would not take the arguments, as a user is told it, or
// nothing. Where no judging run can start, nothing either: GoogleTest then
// reads them itself, and says what it says.
std::string arguments_refused(const std::vector<std::string>& arguments);

// What set GoogleTest's flag `name`, once GoogleTest has read the
// arguments, as a user is to read it: GTEST_NAME where the flag still has
// the value `before`, which the environment gave it, and otherwise
// --gtest_name, on the command line or in a flag file.
std::string set_by(const std::string& name, const std::string& before, const std::string& after);
