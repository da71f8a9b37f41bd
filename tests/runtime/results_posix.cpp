#include "results.hpp"

#include <fcntl.h>
#include <unistd.h>

bool standard_output_open()
{
    return fcntl(STDOUT_FILENO, F_GETFD) != -1; // NOLINT(cppcoreguidelines-pro-type-vararg): fcntl's own
}
