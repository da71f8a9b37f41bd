// The pause's stand-in elsewhere, where system() runs a shell.

#include "pause_stand_in.hpp"

#include <cstdlib>

// The shell behind system() looks "pause" up on PATH.
PauseSetup pause_stand_in(const char* status, const std::optional<std::string>& log)
{
    const char* const path = std::getenv("PATH");
    return {{{"PATH", stand_in_directory() + ":" + (path != nullptr ? path : "/usr/bin:/bin")},
             {"PAUSE_STATUS", status},
             {"PAUSE_LOG", log}},
            ""};
}

PauseSetup pause_missing() { return {{{"PATH", "/nonexistent"}}, ""}; }

PauseSetup pause_succeeding() { return pause_stand_in("0"); }
