#pragma once

// The line that the pause stand-in (helpers/pause.cpp) writes each time it
// runs, and that the tests count.
inline constexpr const char* pause_ran = "pause ran";
