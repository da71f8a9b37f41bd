#include "results.hpp"

#include <io.h>

#include <cstdint>
#include <cstdio>

// The C runtime gives -1 for a descriptor that has no handle, and -2 for
// one whose handle the process was started without.
bool standard_output_open() { return _get_osfhandle(_fileno(stdout)) >= 0; }
