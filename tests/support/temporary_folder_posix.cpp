// The temporary folder elsewhere: TMPDIR, or /tmp, and mkstemp's names.

#include "temporary_folder.hpp"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// What mkstemp makes unique.
const char* const unique_suffix = "-XXXXXX";

} // namespace

const std::vector<std::string>& temporary_variables()
{
    static const std::vector<std::string> variables{"TMPDIR"};
    return variables;
}

std::string make_unique_file(const std::string& stem)
{
    const char* const variable = std::getenv(temporary_variables().front().c_str());
    // An empty TMPDIR counts as unset; otherwise the file would land in the root folder.
    const std::string directory = variable != nullptr && *variable != '\0' ? variable : "/tmp";
    std::string path = directory + "/" + stem + unique_suffix;
    // mkstemp writes its choice over the six X's in place, so path then holds the real name.
    const int descriptor = mkstemp(path.data());
    if (descriptor == -1) {
        // Kept before the message is built, which could change errno.
        const int error = errno;
        throw std::runtime_error("cannot make a file in the temporary folder " + directory + ": " +
                                 std::strerror(error));
    }
    // The file stays, and keeps its name taken.
    close(descriptor);
    return path;
}

// The X's are replaced one for one: "main6-folder" gives 12 + 7 = 19.
std::size_t unique_name_length(const std::string& stem) { return stem.size() + std::strlen(unique_suffix); }
