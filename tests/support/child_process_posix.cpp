// The child runner on POSIX: posix_spawn, a process group of the child's
// own, and temporary files for its output.

#include "child_process.hpp"
#include "child_process_detail.hpp"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <iterator>
#include <optional>
#include <stdexcept>
#include <thread>

using child_process_detail::TempFile;

namespace {

// Callers that build their message read errno first: building it may change
// errno.
[[noreturn]] void fail(const std::string& what, int error)
{
    throw std::runtime_error(what + ": " + std::strerror(error));
}

[[noreturn]] void fail(const char* what)
{
    const int error = errno;
    fail(std::string(what), error);
}

// For the calls that return an error number rather than set errno.
void check(int error, const char* what)
{
    if (error != 0) {
        fail(std::string(what), error);
    }
}

// Owns a file descriptor.
class Descriptor {
public:
    explicit Descriptor(int descriptor) : fd_(descriptor) {}
    ~Descriptor() { reset(); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;

    [[nodiscard]] int get() const { return fd_; }
    void reset(int descriptor = -1)
    {
        if (fd_ != -1) {
            close(fd_);
        }
        fd_ = descriptor;
    }

private:
    int fd_;
};

// A copy of a descriptor above 0, 1 and 2, closed on exec. The test process
// may itself have started with any of those closed, and then a new file or
// pipe takes its number: handed to the child as such, it would be
// overwritten by the very redirections that set up the child's standard
// streams.
int above_standard_streams(int descriptor)
{
    constexpr int lowest = STDERR_FILENO + 1;
    const int copy = fcntl(descriptor, F_DUPFD_CLOEXEC, lowest); // NOLINT(cppcoreguidelines-pro-type-vararg)
    if (copy == -1) {
        fail("cannot copy a descriptor");
    }
    return copy;
}

TempFile make_temp_file()
{
    TempFile file(std::tmpfile());
    if (!file) {
        fail("cannot create a temporary file");
    }
    // The child gets a copy of its own, on the descriptor it is meant for.
    if (fcntl(fileno(file.get()), F_SETFD, FD_CLOEXEC) == -1) { // NOLINT(cppcoreguidelines-pro-type-vararg)
        fail("cannot keep a temporary file from the child");
    }
    return file;
}

// A null-terminated array of pointers into the strings it keeps, the shape
// that argv and envp take.
class CStringArray {
public:
    explicit CStringArray(std::vector<std::string> strings) : strings_(std::move(strings))
    {
        std::transform(strings_.begin(), strings_.end(), std::back_inserter(pointers_),
                       [](std::string& text) { return text.data(); });
        pointers_.push_back(nullptr);
    }

    [[nodiscard]] char* const* data() const { return pointers_.data(); }

private:
    std::vector<std::string> strings_;
    std::vector<char*> pointers_;
};

std::vector<std::string> environment_for(const ChildOptions& options)
{
    std::vector<std::string> inherited;
    // environ is a C array that ends with a null pointer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    for (char** entry = environ; options.inherit_environment && *entry != nullptr; ++entry) {
        inherited.emplace_back(*entry);
    }
    return merged_environment(std::move(inherited), options.environment);
}

// Owns one of posix_spawn's option objects, from its init to its destroy.
template <class Object, int (*init)(Object*), int (*destroy)(Object*)>
class SpawnObject {
public:
    SpawnObject() { check(init(&object_), "cannot prepare the start of a child"); }
    ~SpawnObject() { destroy(&object_); }
    SpawnObject(const SpawnObject&) = delete;
    SpawnObject& operator=(const SpawnObject&) = delete;

    Object* get() { return &object_; }

private:
    Object object_{};
};

using FileActions =
    SpawnObject<posix_spawn_file_actions_t, posix_spawn_file_actions_init, posix_spawn_file_actions_destroy>;
using SpawnAttributes = SpawnObject<posix_spawnattr_t, posix_spawnattr_init, posix_spawnattr_destroy>;

// The child's side of the silent input: a pipe whose writing end stays here,
// open and unused, until the child has ended, so that a read never ends.
class SilentPipe {
public:
    SilentPipe()
    {
        std::array<int, 2> ends{-1, -1};
        if (pipe2(ends.data(), O_CLOEXEC) != 0) {
            fail("cannot create a pipe");
        }
        writer_.reset(ends[1]);
        // Owned first, so that it is closed should the copy fail.
        reader_.reset(ends[0]);
        reader_.reset(above_standard_streams(ends[0]));
    }

    [[nodiscard]] int read_end() const { return reader_.get(); }
    // Once the child has its copy.
    void close_read_end() { reader_.reset(); }

private:
    Descriptor reader_{-1};
    Descriptor writer_{-1};
};

// A started child, the leader of a process group of its own. However
// run_child leaves, by a result or by an exception, the group is ended and
// the child reaped, as a Windows job ends its processes when it closes: the
// shell of a pause, or anything else that the child started and left
// running, goes with it. Until the child is reaped its process id, and so
// the group's, cannot be taken by another process.
class ChildGroup {
public:
    ChildGroup(pid_t pid, std::string program) : pid_(pid), program_(std::move(program)) {}
    ~ChildGroup()
    {
        if (!reaped_) {
            kill(-pid_, SIGKILL);
            int status = 0;
            while (waitpid(pid_, &status, 0) == -1 && errno == EINTR) {
            }
        }
    }
    ChildGroup(const ChildGroup&) = delete;
    ChildGroup& operator=(const ChildGroup&) = delete;

    // Whether the child ended before the deadline. It stays a zombie, not
    // yet reaped.
    [[nodiscard]] bool ends_by(std::chrono::steady_clock::time_point deadline) const
    {
        for (;;) {
            siginfo_t info{};
            if (waitid(P_PID, static_cast<id_t>(pid_), &info, WEXITED | WNOWAIT | WNOHANG) == -1) {
                if (errno == EINTR) {
                    continue;
                }
                const int error = errno;
                fail("cannot wait for " + program_, error);
            }
            if (info.si_pid == pid_) {
                return true;
            }
            if (std::chrono::steady_clock::now() >= deadline) {
                return false;
            }
            constexpr std::chrono::milliseconds poll_interval{5};
            std::this_thread::sleep_for(poll_interval);
        }
    }

    // Ends every process of the group; the child itself may have ended.
    void end() const
    {
        if (kill(-pid_, SIGKILL) != 0 && errno != ESRCH) {
            const int error = errno;
            fail("cannot end the processes of " + program_, error);
        }
    }

    // The child's wait status, once it has ended.
    int reap()
    {
        int status = 0;
        while (waitpid(pid_, &status, 0) == -1) {
            if (errno != EINTR) {
                const int error = errno;
                fail("cannot wait for " + program_ + " to end", error);
            }
        }
        reaped_ = true;
        return status;
    }

private:
    pid_t pid_;
    std::string program_;
    bool reaped_ = false;
};

} // namespace

ChildResult child_process_detail::run_within(const std::string& program, const ChildOptions& options,
                                             std::chrono::milliseconds limit)
{
    const TempFile out = make_temp_file();
    const TempFile err = make_temp_file();
    const TempFile input = make_temp_file();
    const Descriptor out_fd(above_standard_streams(fileno(out.get())));
    const Descriptor err_fd(above_standard_streams(fileno(err.get())));
    const Descriptor in_fd(above_standard_streams(fileno(input.get())));

    FileActions actions;
    std::optional<SilentPipe> silent;
    switch (options.input) {
    case Input::empty:
        check(posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0),
              "cannot give the child /dev/null as input");
        break;
    case Input::closed:
        check(posix_spawn_file_actions_addclose(actions.get(), STDIN_FILENO),
              "cannot close the child's input");
        break;
    case Input::text:
        write_all(input.get(), options.input_text);
        check(posix_spawn_file_actions_adddup2(actions.get(), in_fd.get(), STDIN_FILENO),
              "cannot give the child its input");
        break;
    case Input::silent:
        silent.emplace();
        check(posix_spawn_file_actions_adddup2(actions.get(), silent->read_end(), STDIN_FILENO),
              "cannot give the child a silent input");
        break;
    }
    check(posix_spawn_file_actions_adddup2(actions.get(), err_fd.get(), STDERR_FILENO),
          "cannot capture the child's standard error");
    switch (options.output) {
    case Output::captured:
        check(posix_spawn_file_actions_adddup2(actions.get(), out_fd.get(), STDOUT_FILENO),
              "cannot capture the child's output");
        break;
    case Output::failing:
        check(posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/full", O_WRONLY, 0),
              "cannot give the child /dev/full as output");
        break;
    case Output::closed:
        check(posix_spawn_file_actions_addclose(actions.get(), STDOUT_FILENO),
              "cannot close the child's output");
        break;
    }
    if (!options.directory.empty()) {
        check(posix_spawn_file_actions_addchdir_np(actions.get(), options.directory.c_str()),
              "cannot give the child its directory");
    }

    // In a process group of its own, so that the child is ended with
    // everything it started.
    SpawnAttributes attributes;
    check(posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP),
          "cannot give the child a process group");
    check(posix_spawnattr_setpgroup(attributes.get(), 0), "cannot give the child a process group");

    std::vector<std::string> args{program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    const CStringArray argv(std::move(args));
    const CStringArray env(environment_for(options));

    static_cast<void>(std::fflush(nullptr));
    pid_t pid = 0;
    const int error =
        posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), env.data());
    if (error != 0) {
        fail("cannot start " + program, error);
    }
    ChildGroup child(pid, program);
    if (silent) {
        silent->close_read_end();
    }

    const bool timed_out = !child.ends_by(std::chrono::steady_clock::now() + limit);
    child.end();
    const int status = child.reap();
    const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return {exit_code, read_all(out.get()), read_all(err.get()), timed_out};
}

bool child_process_detail::same_name(const std::string& name, const std::string& other)
{
    return name == other;
}

// The failing device is /dev/full.
int failed_write_error(Output output) { return output == Output::closed ? EBADF : ENOSPC; }
