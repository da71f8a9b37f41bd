// The temporary folder elsewhere: TMPDIR, or /tmp, and mkstemp's names,
// after the process's id.

#include "temporary_folder.hpp"

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// What mkstemp makes unique, after the process's id.
const char* const unique_suffix = "-XXXXXX";

std::string process_id() { return "-" + eight_hex_digits(static_cast<std::uint32_t>(getpid())); }

} // namespace

const std::vector<std::string>& temporary_variables()
{
    static const std::vector<std::string> variables{"TMPDIR"};
    return variables;
}

std::string temporary_folder_path()
{
    const char* const variable = std::getenv(temporary_variables().front().c_str());
    return variable != nullptr && *variable != '\0' ? variable : "/tmp";
}

bool process_runs(std::uint32_t process)
{
    // kill would take an id beyond pid_t's range as a process group.
    if (process == 0 || process > static_cast<std::uint32_t>(INT_MAX)) {
        return false;
    }
    return kill(static_cast<pid_t>(process), 0) == 0 || errno == EPERM;
}

std::string make_unique_file(const std::string& stem)
{
    const std::string directory = temporary_folder_path();
    std::string path = directory + "/" + stem + process_id() + unique_suffix;
    const int descriptor = mkstemp(path.data());
    if (descriptor == -1) {
        const int error = errno;
        throw std::runtime_error("cannot make a file in the temporary folder " + directory + ": " +
                                 std::strerror(error));
    }
    close(descriptor);
    return path;
}

std::size_t unique_name_length(const std::string& stem)
{
    return stem.size() + process_id().size() + std::strlen(unique_suffix);
}
