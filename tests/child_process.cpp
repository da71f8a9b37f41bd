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

TempFile make_temp_file()
{
#ifdef _WIN32
    // Not tmpfile(): msvcrt draws its names from a sequence that starts alike
    // in every process, so two tests run at once can pick the same file.
    std::array<char, MAX_PATH + 1> directory{};
    std::array<char, MAX_PATH + 1> path{};
    HANDLE handle = INVALID_HANDLE_VALUE;
    if (GetTempPathA(static_cast<DWORD>(directory.size()), directory.data()) != 0 &&
        GetTempFileNameA(directory.data(), "m6", 0, path.data()) != 0) {
        handle = CreateFileA(path.data(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                             nullptr, TRUNCATE_EXISTING, FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE,
                             nullptr);
    }
    const int fd = handle != INVALID_HANDLE_VALUE
                       ? _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY)
                       : -1;
    TempFile file(fd != -1 ? _fdopen(fd, "w+b") : nullptr);
#else
    TempFile file(std::tmpfile());
#endif
    if (!file) {
        throw std::runtime_error("cannot create a temporary file");
    }
    return file;
}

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
    return text;
}

} // namespace

#ifdef _WIN32

#include <algorithm>
#include <cctype>
#include <cstring>
#include <map>

namespace {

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

std::string environment_block(const ChildOptions& options)
{
    std::map<std::string, std::string, NameLess> variables;
    char* const strings = GetEnvironmentStringsA();
    for (const char* entry = strings; *entry != '\0'; entry += std::strlen(entry) + 1) {
        const std::string text = entry;
        // Entries such as "=C:=C:\dir" keep their leading '='.
        const std::size_t equals = text.find('=', 1);
        if (equals != std::string::npos) {
            variables[text.substr(0, equals)] = text.substr(equals + 1);
        }
    }
    FreeEnvironmentStringsA(strings);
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
    return block + '\0';
}

HANDLE inheritable(std::FILE* file)
{
    const auto handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    return handle;
}

struct Handle {
    HANDLE value = nullptr;
    ~Handle()
    {
        if (value != nullptr && value != INVALID_HANDLE_VALUE) {
            CloseHandle(value);
        }
    }
};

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
        input.value = CreateFileA("NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
                                  OPEN_EXISTING, 0, nullptr);
        break;
    case Input::closed:
        break;
    case Input::text:
        write_all(input_text.get(), options.input_text);
        break;
    case Input::silent:
        if (CreatePipe(&input.value, &silent_writer.value, &inherit, 0) == 0) {
            throw std::runtime_error("cannot create a pipe");
        }
        SetHandleInformation(silent_writer.value, HANDLE_FLAG_INHERIT, 0);
        break;
    }
    // A pipe whose reading end is already closed: every write to it fails.
    Handle broken_pipe;
    if (options.output == Output::failing) {
        HANDLE read_end = nullptr;
        if (CreatePipe(&read_end, &broken_pipe.value, &inherit, 0) == 0) {
            throw std::runtime_error("cannot create a pipe");
        }
        CloseHandle(read_end);
    }

    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    switch (options.input) {
    case Input::empty:
    case Input::silent:
        startup.hStdInput = input.value;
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
        startup.hStdOutput = broken_pipe.value;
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

    // In a job of its own, so that a child that runs too long is ended with
    // everything it started, the command interpreter of a pause included.
    Handle job;
    job.value = CreateJobObjectA(nullptr, nullptr);
    PROCESS_INFORMATION process{};
    if (CreateProcessA(program.c_str(), &command_line[0], nullptr, nullptr, TRUE, CREATE_SUSPENDED,
                       &environment[0], nullptr, &startup, &process) == 0) {
        throw std::runtime_error("cannot start " + program);
    }
    const bool in_job = job.value != nullptr && AssignProcessToJobObject(job.value, process.hProcess) != 0;
    ResumeThread(process.hThread);
    CloseHandle(process.hThread);

    bool timed_out = false;
    if (WaitForSingleObject(process.hProcess, static_cast<DWORD>(options.timeout.count())) == WAIT_TIMEOUT) {
        timed_out = true;
        if (!in_job || TerminateJobObject(job.value, 1) == 0) {
            TerminateProcess(process.hProcess, 1);
        }
        WaitForSingleObject(process.hProcess, INFINITE);
    }
    DWORD status = 0;
    GetExitCodeProcess(process.hProcess, &status);
    CloseHandle(process.hProcess);

    return {static_cast<int>(status), read_all(out.get()), read_all(err.get()), timed_out};
}

#else

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <thread>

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
    for (char** entry = environ; *entry != nullptr; ++entry) {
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
    SpawnObject() { init(&object_); }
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

// Both ends close on exec: the child gets the reading end as a copy.
class Pipe {
public:
    Pipe()
    {
        if (pipe2(ends_.data(), O_CLOEXEC) != 0) {
            throw std::runtime_error("cannot create a pipe");
        }
    }
    ~Pipe()
    {
        close_read_end();
        close(ends_[1]);
    }
    Pipe(const Pipe&) = delete;
    Pipe& operator=(const Pipe&) = delete;

    [[nodiscard]] int read_end() const { return ends_[0]; }
    void close_read_end()
    {
        if (ends_[0] != -1) {
            close(ends_[0]);
            ends_[0] = -1;
        }
    }

private:
    std::array<int, 2> ends_{-1, -1};
};

} // namespace

ChildResult run_child(const std::string& program, const ChildOptions& options)
{
    const TempFile out = make_temp_file();
    const TempFile err = make_temp_file();
    const TempFile input = make_temp_file();
    const int out_fd = fileno(out.get());
    const int err_fd = fileno(err.get());
    const int in_fd = fileno(input.get());

    FileActions actions;
    // The writing end of a silent input stays here, open and unused, until
    // the child has ended.
    Pipe silent;
    switch (options.input) {
    case Input::empty:
        posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0);
        break;
    case Input::closed:
        posix_spawn_file_actions_addclose(actions.get(), STDIN_FILENO);
        break;
    case Input::text:
        write_all(input.get(), options.input_text);
        posix_spawn_file_actions_adddup2(actions.get(), in_fd, STDIN_FILENO);
        break;
    case Input::silent:
        posix_spawn_file_actions_adddup2(actions.get(), silent.read_end(), STDIN_FILENO);
        break;
    }
    posix_spawn_file_actions_adddup2(actions.get(), err_fd, STDERR_FILENO);
    switch (options.output) {
    case Output::captured:
        posix_spawn_file_actions_adddup2(actions.get(), out_fd, STDOUT_FILENO);
        break;
    case Output::failing:
        posix_spawn_file_actions_addopen(actions.get(), STDOUT_FILENO, "/dev/full", O_WRONLY, 0);
        break;
    case Output::closed:
        posix_spawn_file_actions_addclose(actions.get(), STDOUT_FILENO);
        break;
    }
    for (const int descriptor : {out_fd, err_fd, in_fd}) {
        posix_spawn_file_actions_addclose(actions.get(), descriptor);
    }

    // In a process group of its own, so that a child that runs too long is
    // ended with everything it started, the shell of a pause included.
    SpawnAttributes attributes;
    posix_spawnattr_setflags(attributes.get(), POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(attributes.get(), 0);

    std::vector<std::string> args{program};
    args.insert(args.end(), options.args.begin(), options.args.end());
    const CStringArray argv(std::move(args));
    const CStringArray env(environment_for(options));

    static_cast<void>(std::fflush(nullptr));
    pid_t pid = 0;
    const int spawn_error =
        posix_spawn(&pid, program.c_str(), actions.get(), attributes.get(), argv.data(), env.data());
    if (spawn_error != 0) {
        throw std::runtime_error("cannot start " + program + ": " + std::strerror(spawn_error));
    }
    silent.close_read_end();

    const auto deadline = std::chrono::steady_clock::now() + options.timeout;
    bool timed_out = false;
    int status = 0;
    for (;;) {
        const pid_t ended = waitpid(pid, &status, WNOHANG);
        if (ended == pid) {
            break;
        }
        if (ended == -1 && errno != EINTR) {
            throw std::runtime_error("cannot wait for " + program);
        }
        if (std::chrono::steady_clock::now() >= deadline) {
            timed_out = true;
            kill(-pid, SIGKILL);
            waitpid(pid, &status, 0);
            break;
        }
        constexpr std::chrono::milliseconds poll_interval{5};
        std::this_thread::sleep_for(poll_interval);
    }
    const int exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
    return {exit_code, read_all(out.get()), read_all(err.get()), timed_out};
}

#endif
