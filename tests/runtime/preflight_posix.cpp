// The check before the cases, elsewhere: no limit on a path that the cases
// reach, and a temporary folder that is named by one variable.

#include "preflight_detail.hpp"

const char* const null_device = "/dev/null";

std::string too_deep_to_start(const std::string& /*program*/, const std::string& /*reason*/) { return {}; }

std::string temporary_folder_misnamed() { return {}; }

std::string temporary_folder_too_long() { return {}; }
