#pragma once

// Every time limit of the suite, its helpers and their scripts is set from
// what the step takes on an idle machine, with a wide margin, and then
// multiplied by one setting: MAIN6_TIME_SCALE, a whole number, 1 where it
// is not set. A slow or busy machine gives itself more time by it alone.

#include <chrono>
#include <string>

inline const char* const time_scale_variable = "MAIN6_TIME_SCALE";

// The setting's value: 1 where it is not set, or set to anything but a
// whole number from 1 to 1000, which time_scale_slip() tells.
int time_scale();

// Why the setting cannot be read, as a user is told it, or nothing.
std::string time_scale_slip();

// A limit, times the setting.
std::chrono::milliseconds scaled(std::chrono::milliseconds limit);

// What a user is told of a step stopped at its limit: what was stopped,
// its limit, the time that it had taken, and the setting that gives more
// time.
std::string stopped_at_limit(const std::string& what, std::chrono::milliseconds limit,
                             std::chrono::milliseconds took);
