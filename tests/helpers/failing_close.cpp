// Runs the program's main where closing standard output fails after every
// line was written, so that a test sees how the whole process ends. The
// linker sends every call of fclose here (--wrap=fclose), however the
// program spells it: this one closes the stream and then, for standard
// output, fails with EIO, as the close can on NFS or under a disk quota,
// where every write succeeded and the data still never arrived.

#include "scenarios.hpp"

#include <cerrno>
#include <cstdio>

// The C library's own fclose, which each system reaches its own way
// (failing_close_posix.cpp, failing_close_windows.cpp).
int real_fclose(std::FILE* stream);

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the linker's name
extern "C" int __wrap_fclose(std::FILE* stream)
{
    const bool output = stream == stdout;
    const int closed = real_fclose(stream);
    if (!output || closed != 0) {
        return closed;
    }
    errno = EIO;
    return EOF;
}
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

int main() { return main6_main(); }
