// The pause's stand-in on Windows, where system() runs COMSPEC.

#include "pause_stand_in.hpp"

// system() starts the interpreter that COMSPEC names, with "/c pause". The C
// runtime reads COMSPEC in the ANSI code page, which cannot spell every
// folder that a user has ("C:\Users\Zoë Ωmega"): the stand-in goes by a name
// relative to its own directory, and the process that pauses runs there.
PauseSetup pause_stand_in(const char* status, const std::optional<std::string>& log)
{
    return {{{"COMSPEC", ".\\pause.exe"}, {"PAUSE_STATUS", status}, {"PAUSE_LOG", log}},
            stand_in_directory()};
}

// When COMSPEC names no program, Windows' C runtime looks for cmd.exe in the
// current directory and then on PATH (Wine's does not): neither finds one.
PauseSetup pause_missing()
{
    return {{{"COMSPEC", "C:\\nonexistent\\cmd.exe"}, {"PATH", "C:\\nonexistent"}}, ""};
}

PauseSetup pause_succeeding() { return {}; }
