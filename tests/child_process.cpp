#include "child_process.hpp"

#ifdef _WIN32
#include <windows.h>

#include <fcntl.h>
#include <io.h>
#endif

#include <algorithm>
#include <array>
#include <cstdio>
#include <iterator>
#include <memory>
#include <stdexcept>

namespace {

// The child writes into anonymous temporary files rather than pipes, so that
// it can never block on a full pipe while the parent waits for it to end.
struct FileCloser {
    void operator()(std::FILE* file) const { static_cast<void>(std::fclose(file)); }
};
using TempFile = std::unique_ptr<std::FILE, FileCloser>;

void write_all(std::FILE* file, const std::string& text)
{
    if (std::fwrite(text.data(), 1, text.size(), file) != text.size() || std::fflush(file) != 0) {
        throw std::runtime_error("cannot write a temporary file");
    }
    std::rewind(file);
}

std::string read_all(std::FILE* file)
{
    constexpr std::size_t chunk_size = 4096;
    std::array<char, chunk_size> chunk{};
    std::string text;
    std::rewind(file);
    std::size_t count = 0;
    while ((count = std::fread(chunk.data(), 1, chunk.size(), file)) > 0) {
        text.append(chunk.data(), count);
    }
    if (std::ferror(file) != 0) {
        throw std::runtime_error("cannot read back a temporary file");
    }
    return text;
}

} // namespace

#ifdef _WIN32

#include <cctype>
#include <cerrno>
#include <cstring>
#include <map>
#include <utility>

namespace {

// "error 2: The system cannot find the file specified."
std::string describe(DWORD code)
{
    std::array<char, 512> text{};
    DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code,
                                  0, text.data(), static_cast<DWORD>(text.size()), nullptr);
    while (length > 0 && std::isspace(static_cast<unsigned char>(text.at(length - 1))) != 0) {
        --length;
    }
    return "error " + std::to_string(code) + ": " +
           (length > 0 ? std::string(text.data(), length) : std::string("no description"));
}

[[noreturn]] void fail(const std::string& what, DWORD code)
{
    throw std::runtime_error(what + ": " + describe(code));
}

// Reads the error before anything else can change it.
[[noreturn]] void fail(const char* what)
{
    const DWORD code = GetLastError();
    fail(std::string(what), code);
}

// Owns a kernel handle; it closes once, so it can be moved but not copied.
class Handle {
public:
    Handle() = default;
    explicit Handle(HANDLE value) : value_(value) {}
    ~Handle() { reset(); }
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    Handle(Handle&& other) noexcept : value_(std::exchange(other.value_, nullptr)) {}
    Handle& operator=(Handle&& other) noexcept
    {
        reset();
        value_ = std::exchange(other.value_, nullptr);
        return *this;
    }

    [[nodiscard]] HANDLE get() const { return value_; }
    HANDLE* out()
    {
        reset();
        return &value_;
    }
    void reset()
    {
        if (value_ != nullptr && value_ != INVALID_HANDLE_VALUE) {
            CloseHandle(value_);
        }
        value_ = nullptr;
    }

private:
    HANDLE value_ = nullptr;
};

} // namespace

std::string make_unique_file(const std::string& stem)
{
    std::array<char, MAX_PATH + 1> directory{};
    std::array<char, MAX_PATH + 1> path{};
    if (GetTempPathA(static_cast<DWORD>(directory.size()), directory.data()) == 0) {
        fail("cannot find the temporary directory");
    }
    // Takes up to three characters of the stem.
    if (GetTempFileNameA(directory.data(), stem.c_str(), 0, path.data()) == 0) {
        const DWORD code = GetLastError();
        fail(std::string("cannot make a file in ") + directory.data(), code);
    }
    return path.data();
}

namespace {

TempFile make_temp_file()
{
    // Not tmpfile(): msvcrt draws its names from a sequence that starts alike
    // in every process, so two tests run at once can pick the same file.
    const std::string path = make_unique_file("m6");
    HANDLE handle =
        CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                    TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        DeleteFileA(path.c_str());
        fail("cannot open the temporary file " + path, code);
    }
    // From here on, closing the handle removes the file.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (fd == -1) {
        CloseHandle(handle);
        throw std::runtime_error("cannot take the temporary file " + path +
                                 " as a descriptor: " + std::strerror(errno));
    }
    TempFile file(_fdopen(fd, "w+b"));
    if (!file) {
        const int error = errno;
        _close(fd);
        throw std::runtime_error("cannot open a stream on the temporary file " + path + ": " +
                                 std::strerror(error));
    }
    return file;
}

// Quotes one argument so that the child's runtime splits it back out of the
// command line unchanged.
std::string quote_argument(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        return arg;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char c : arg) {
        if (c == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += c;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

struct NameLess {
    bool operator()(const std::string& a, const std::string& b) const
    {
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
            return std::toupper(static_cast<unsigned char>(x)) < std::toupper(static_cast<unsigned char>(y));
        });
    }
};

// The block that CreateProcess takes: "NAME=value\0" for each variable, in
// the order of their names, then one more '\0'. An empty block is "\0\0".
std::string environment_block(const ChildOptions& options)
{
    std::map<std::string, std::string, NameLess> variables;
    if (options.inherit_environment) {
        char* const strings = GetEnvironmentStringsA();
        if (strings == nullptr) {
            fail("cannot read the environment");
        }
        for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
            const std::string text = entry;
            // Entries such as "=C:=C:\dir" keep their leading '='.
            const std::size_t equals = text.find('=', 1);
            if (equals != std::string::npos) {
                variables[text.substr(0, equals)] = text.substr(equals + 1);
            }
        }
        FreeEnvironmentStringsA(strings);
    }
    for (const auto& variable : options.environment) {
        if (variable.second) {
            variables[variable.first] = *variable.second;
        } else {
            variables.erase(variable.first);
        }
    }
    std::string block;
    for (const auto& variable : variables) {
        block += variable.first + "=" + variable.second + '\0';
    }
    if (block.empty()) {
        block += '\0';
    }
    return block + '\0';
}

HANDLE inheritable(std::FILE* file)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("a temporary file has no handle");
    }
    if (SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) == 0) {
        fail("cannot let the child inherit a temporary file");
    }
    return handle;
}

// A job that ends everything in it when its last handle closes: a child that
// runs too long, or whose test fails on the way, is ended with everything it
// started, the command interpreter of a pause included.
Handle make_job()
{
    Handle job(CreateJobObjectA(nullptr, nullptr));
    if (job.get() == nullptr) {
        fail("cannot create a job object");
    }
    JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
    limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
    if (SetInformationJobObject(job.get(), JobObjectExtendedLimitInformation, &limits, sizeof limits) == 0) {
        fail("cannot make the job end its processes when it closes");
    }
    return job;
}

} // namespace

ChildResult run_child(const std::string& program, const ChildOptions& options)
{
    const TempFile out = make_temp_file();
    const TempFile err = make_temp_file();
    const TempFile input_text = make_temp_file();

    SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
    Handle input;
    // The writing end of a silent input stays here, open and unused, until
    // the child has ended.
    Handle silent_writer;
    switch (options.input) {
    case Input::empty:
        input = Handle(CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                   OPEN_EXISTING, 0, nullptr));
        if (input.get() == INVALID_HANDLE_VALUE) {
            fail("cannot open NUL");
        }
        break;
    case Input::closed:
        break;
    case Input::text:
        write_all(input_text.get(), options.input_text);
        break;
    case Input::silent:
        if (CreatePipe(input.out(), silent_writer.out(), &inherit, 0) == 0) {
            fail("cannot create a pipe");
        }
        if (SetHandleInformation(silent_writer.get(), HANDLE_FLAG_INHERIT, 0) == 0) {
            fail("cannot keep a pipe's writing end from the child");
        }
        break;
    }
    // A pipe whose reading end is already closed: every write to it fails.
    Handle broken_pipe;
    if (options.output == Output::failing) {
        Handle read_end;
        if (CreatePipe(read_end.out(), broken_pipe.out(), &inherit, 0) == 0) {
            fail("cannot create a pipe");
        }
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    switch (options.input) {
    case Input::empty:
    case Input::silent:
        startup.hStdInput = input.get();
        break;
    case Input::closed:
        startup.hStdInput = INVALID_HANDLE_VALUE;
        break;
    case Input::text:
        startup.hStdInput = inheritable(input_text.get());
        break;
    }
    switch (options.output) {
    case Output::captured:
        startup.hStdOutput = inheritable(out.get());
        break;
    case Output::failing:
        startup.hStdOutput = broken_pipe.get();
        break;
    case Output::closed:
        startup.hStdOutput = INVALID_HANDLE_VALUE;
        break;
    }
    startup.hStdError = inheritable(err.get());

    std::string command_line = quote_argument(program);
    for (const std::string& arg : options.args) {
        command_line += " " + quote_argument(arg);
    }
    std::string environment = environment_block(options);

    const Handle job = make_job();
    PROCESS_INFORMATION started{};
    if (CreateProcessA(program.c_str(), &command_line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                       &environment[0], nullptr, &startup, &started) == 0) {
        const DWORD code = GetLastError();
        // Whatever the system wrote on the child's standard error on the way,
        // such as the emulator's own loader, says more than the code alone.
        const std::string said = read_all(err.get());
        fail("cannot start " + program + (said.empty() ? "" : " (its standard error: " + said + ")"), code);
    }
    const Handle process(started.hProcess);
    const Handle thread(started.hThread);
    // Into the job before it runs a single instruction, so that nothing it
    // starts can escape the job.
    if (AssignProcessToJobObject(job.get(), process.get()) == 0) {
        const DWORD code = GetLastError();
        TerminateProcess(process.get(), 1);
        fail("cannot put " + program + " into a job", code);
    }
    if (ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
        fail("cannot let the child run");
    }

    bool timed_out = false;
    switch (WaitForSingleObject(process.get(), static_cast<DWORD>(options.timeout.count()))) {
    case WAIT_OBJECT_0:
        break;
    case WAIT_TIMEOUT:
        timed_out = true;
        if (TerminateJobObject(job.get(), 1) == 0) {
            fail("cannot end the child after its timeout");
        }
        if (WaitForSingleObject(process.get(), INFINITE) != WAIT_OBJECT_0) {
            fail("cannot wait for the child to end after its timeout");
        }
        break;
    default:
        fail("cannot wait for the child");
    }
    DWORD status = 0;
    if (GetExitCodeProcess(process.get(), &status) == 0) {
        fail("cannot read the child's exit status");
    }
    return {static_cast<int>(status), read_all(out.get()), read_all(err.get()), timed_out};
}

#else

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <thread>

namespace {

[[noreturn]] void fail(const std::string& what, int error = errno)
{
    throw std::runtime_error(what + ": " + std::strerror(error));
}

// For the calls that return an error number rather than set errno.
void check(int error, const char* what)
{
    if (error != 0) {
        fail(what, error);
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

// A copy of a descriptor above 0, 1 and 2, closed on exec. The test process may itself
// have started with any of those closed, and then a new file or pipe takes
// its number: handed to the child as such, it would be overwritten by the
// very redirections that set up the child's standard streams.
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

} // namespace

std::string make_unique_file(const std::string& stem)
{
    const char* const directory = std::getenv("TMPDIR");
    std::string path =
        std::string(directory != nullptr && *directory != '\0' ? directory : "/tmp") + "/" + stem + "-XXXXXX";
    const int descriptor = mkstemp(path.data());
    if (descriptor == -1) {
        fail("cannot make a file " + path);
    }
    close(descriptor);
    return path;
}

namespace {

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
    std::vector<std::string> env;
    // environ is a C array that ends with a null pointer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    for (char** entry = environ; options.inherit_environment && *entry != nullptr; ++entry) {
        const std::string text = *entry;
        const bool replaced = std::any_of(
            options.environment.begin(), options.environment.end(), [&text](const auto& variable) {
                return text.compare(0, variable.first.size() + 1, variable.first + "=") == 0;
            });
        if (!replaced) {
            env.push_back(text);
        }
    }
    for (const auto& variable : options.environment) {
        if (variable.second) {
            env.push_back(variable.first + "=" + *variable.second);
        }
    }
    return env;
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

} // namespace

ChildResult run_child(const std::string& program, const ChildOptions& options)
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

    // In a process group of its own, so that a child that runs too long is
    // ended with everything it started, the shell of a pause included.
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
    check(posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), env.data()),
          ("cannot start " + program).c_str());
    if (silent) {
        silent->close_read_end();
    }

    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    bool timed_out = false;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            break;
        }
        if (ended == -1 && errno != EINTR) {
            fail("cannot wait for " + program);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            timed_out = true;
            // The group is gone already only if the child has just ended.
            if (kill(-pid, SIGKILL) != 0 && errno != ESRCH) {
                fail("cannot end " + program + " after its timeout");
            }
            while (waitpid(pid, &status, 0) == -1) {
                if (errno != EINTR) {
                    fail("cannot wait for " + program + " to end after its timeout");
                }
            }
            break;
        }
        constexpr std::chrono::milliseconds poll_interval{5};
        std::this_thread::sleep_for(poll_interval);
    }
    const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return {exit_code, read_all(out.get()), read_all(err.get()), timed_out};
}

#endif
