// Forced into the program's source for main6_failing_close, ahead of all
// else: the program's fclose becomes this one, which closes the stream and
// then, for standard output, fails with EIO as the close can on NFS or
// under a disk quota, where every write succeeded and the data still never
// arrived. The C++ headers undefine a macro named fclose as they declare
// it, and are included only once, so they come first.
#pragma once

#include <cerrno>
#include <cstdio>

inline int failing_fclose(std::FILE* stream)
{
    const bool output = stream == stdout;
    const int closed = std::fclose(stream);
    if (!output || closed != 0) {
        return closed;
    }
    errno = EIO;
    return EOF;
}

#define fclose failing_fclose // NOLINT(cppcoreguidelines-macro-usage): the point of this header
