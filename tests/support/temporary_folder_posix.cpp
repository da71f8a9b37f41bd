// The temporary folder elsewhere: TMPDIR, or /tmp; mkdtemp's and
// mkstemp's names; flock, which holds until the process that took it ends.

#include "temporary_folder.hpp"

#include "suite_paths.hpp"
#include "temporary_folder_detail.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

namespace {

// What mkdtemp and mkstemp make unique.
const char* const unique_suffix = "-XXXXXX";
const char* const run_stem = "main6-run";

[[noreturn]] void fail(const std::string& what, int error)
{
    throw std::runtime_error(what + ": " + std::strerror(error));
}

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

std::string temporary_folder_detail::make_run_folder(const std::string& temporary)
{
    std::string path = join_path(temporary, std::string(run_stem) + unique_suffix);
    if (mkdtemp(path.data()) == nullptr) {
        fail("cannot make a folder in the temporary folder " + temporary, errno);
    }
    return path;
}

std::size_t temporary_folder_detail::run_folder_name_length()
{
    return std::strlen(run_stem) + std::strlen(unique_suffix);
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a path, then what the file holds
std::intptr_t temporary_folder_detail::lock_new(const std::string& path, const std::string& text)
{
    // Not inherited: a child's lock would outlive a run ended by force.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg,hicpp-signed-bitwise)
    const int descriptor = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (descriptor == -1 || flock(descriptor, LOCK_EX) != 0) {
        const int error = errno;
        if (descriptor != -1) {
            close(descriptor);
        }
        fail("cannot make the file " + path, error);
    }
    // Only once it is locked: a run that finds it free and not yet whole
    // leaves it be. On a full drive it stays short, and then this run
    // removes it alone.
    static_cast<void>(write(descriptor, text.data(), text.size()));
    return descriptor;
}

void temporary_folder_detail::unlock(std::intptr_t lock) { close(static_cast<int>(lock)); }

std::optional<std::pair<std::intptr_t, std::string>>
temporary_folder_detail::lock_existing(const std::string& path)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-vararg,hicpp-signed-bitwise)
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor == -1) {
        return std::nullopt;
    }
    // A file that its holder removed before it let go is gone, whoever
    // opened it before.
    struct stat status {};
    if (flock(descriptor, LOCK_EX | LOCK_NB) != 0 || fstat(descriptor, &status) != 0 ||
        status.st_nlink == 0) {
        close(descriptor);
        return std::nullopt;
    }
    std::string text(longest_text, '\0');
    const ssize_t got = read(descriptor, text.data(), text.size());
    text.resize(got > 0 ? static_cast<std::size_t>(got) : 0);
    return std::pair{std::intptr_t{descriptor}, text};
}

void temporary_folder_detail::remove_locked(const std::string& path, std::intptr_t lock)
{
    unlink(path.c_str());
    unlock(lock);
}

std::string temporary_folder_detail::make_unique_file_in(const std::string& folder, const std::string& stem)
{
    std::string path = join_path(folder, stem + unique_suffix);
    const int descriptor = mkstemp(path.data());
    if (descriptor == -1) {
        fail("cannot make a file in the temporary folder " + folder, errno);
    }
    close(descriptor);
    return path;
}

// The X's are replaced one for one: "main6-folder" gives 12 + 7 = 19.
std::size_t unique_name_length(const std::string& stem) { return stem.size() + std::strlen(unique_suffix); }
