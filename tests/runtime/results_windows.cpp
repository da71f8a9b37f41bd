#include "results.hpp"

#include <windows.h>

#include <direct.h>
#include <io.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>

// The C runtime gives -1 for a descriptor that has no handle, and -2 for
// one whose handle the process was started without.
bool standard_output_open() { return _get_osfhandle(_fileno(stdout)) >= 0; }

int make_folder(const std::string& path) { return _mkdir(path.c_str()) == 0 ? 0 : errno; }

void remove_made_folder(const std::string& path) { static_cast<void>(_rmdir(path.c_str())); }

bool on_disk(std::FILE* file)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    return GetFileType(reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)))) == FILE_TYPE_DISK;
}
