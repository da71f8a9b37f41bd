#include "results.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

bool standard_output_open()
{
    return fcntl(STDOUT_FILENO, F_GETFD) != -1; // NOLINT(cppcoreguidelines-pro-type-vararg): fcntl's own
}

int make_folder(const std::string& path)
{
    constexpr mode_t everyone = 0777;
    return mkdir(path.c_str(), everyone) == 0 ? 0 : errno;
}

void remove_made_folder(const std::string& path) { static_cast<void>(rmdir(path.c_str())); }

bool on_disk(std::FILE* file)
{
    struct stat status {};
    return fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
}
