/*
 * Reads the time scale from the environment afresh at each call, and applies it to limits and to
 * what is said of them. A value that cannot be used becomes 0 inside: time_scale() turns that into
 * 1, so limits still hold, and time_scale_slip() into a message.
 */
#include "time_limits.hpp"

#include <cstdlib>
#include <iomanip>
#include <sstream>

namespace {

// The value, where it is a whole number from 1 up, or 0.
int read_scale()
{
    const char* const value = std::getenv(time_scale_variable);
    if (value == nullptr || *value == '\0') {
        return 1;
    }
    char* end = nullptr;
    constexpr int decimal = 10;
    const long scale = std::strtol(value, &end, decimal);
    constexpr long largest = 1000;
    // The whole value must be digits to its end: "2x" and "1.5" stop early and give 0. Too large a
    // number comes back as LONG_MAX, which the range refuses.
    return *end == '\0' && scale >= 1 && scale <= largest ? static_cast<int>(scale) : 0;
}

std::string in_seconds(std::chrono::milliseconds time)
{
    std::ostringstream text;
    text << std::fixed << std::setprecision(1) << std::chrono::duration<double>(time).count() << " s";
    return text.str();
}

} // namespace

int time_scale()
{
    const int scale = read_scale();
    return scale == 0 ? 1 : scale;
}

std::string time_scale_slip()
{
    if (read_scale() != 0) {
        return {};
    }
    // Not null here: an unset variable reads as 1 and has returned above.
    return std::string(time_scale_variable) + "=" + std::getenv(time_scale_variable) +
           " is no whole number from 1 to 1000: it multiplies every time limit of the suite.";
}

std::chrono::milliseconds scaled(std::chrono::milliseconds limit) { return limit * time_scale(); }

std::string stopped_at_limit(const std::string& what, std::chrono::milliseconds limit,
                             std::chrono::milliseconds took)
{
    return what + " was stopped at its time limit of " + in_seconds(limit) + ", after " + in_seconds(took) +
           ". On a slow or busy machine, set " + time_scale_variable + " to more than " +
           std::to_string(time_scale()) + " to give every time limit of the suite that many times as long.";
}
