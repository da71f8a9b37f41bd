// Runs the program's main where closing standard output fails after every
// line was written (failing_close.hpp, which the build forces into the
// program's source here), so that a test sees how the whole process ends.

#include "scenarios.hpp"

int main() { return main6_main(); }
