// The child runner on Windows: the wide-character Win32 calls throughout, so
// that a path or a variable in any letters arrives as it is; a job that ends
// everything the child started; temporary files for its output.

#include "child_process_windows.hpp"
#include "child_process_detail.hpp"
#include "native_text_windows.hpp"
#include "temporary_folder_windows.hpp"

#include <windows.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <cwchar>
#include <initializer_list>
#include <stdexcept>
#include <utility>
#include <vector>

using child_process_detail::TempFile;

namespace {

[[noreturn]] void fail(const std::string& what, DWORD code)
{
    throw std::runtime_error(what + ": " + describe_error(code));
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
    HANDLE release() { return std::exchange(value_, nullptr); }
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

TempFile make_temp_file()
{
    // Not tmpfile(): msvcrt draws its names from a sequence that starts alike
    // in every process, so two tests run at once can pick the same file.
    // From here on, closing the handle removes the file.
    const auto [handle, path] =
        create_unique_file("main6-child", FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE);
    // A handle goes to the C runtime as an integer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_RDWR | _O_BINARY);
    if (descriptor == -1) {
        const int error = errno;
        CloseHandle(handle);
        throw std::runtime_error("cannot take the temporary file " + path +
                                 " as a descriptor: " + std::strerror(error));
    }
    TempFile file(_fdopen(descriptor, "w+b"));
    if (!file) {
        const int error = errno;
        _close(descriptor);
        throw std::runtime_error("cannot open a stream on the temporary file " + path + ": " +
                                 std::strerror(error));
    }
    return file;
}

// Quotes one argument by the rules that CommandLineToArgvW reads: inside
// quotes, backslashes are literal unless a quote follows them; then each of
// them is doubled and the quote escaped with one more.
std::string quote_argument(const std::string& arg)
{
    if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
        return arg;
    }
    std::string quoted = "\"";
    std::size_t backslashes = 0;
    for (const char character : arg) {
        if (character == '\\') {
            ++backslashes;
            continue;
        }
        quoted.append(character == '"' ? 2 * backslashes + 1 : backslashes, '\\');
        backslashes = 0;
        quoted += character;
    }
    quoted.append(2 * backslashes, '\\');
    return quoted + "\"";
}

// The block that CreateProcessW takes with CREATE_UNICODE_ENVIRONMENT:
// "NAME=value\0" for each variable, in the order of their names regardless
// of case, then one more '\0'. An empty block is "\0\0".
std::wstring environment_block(const ChildOptions& options)
{
    std::vector<std::string> inherited;
    if (options.inherit_environment) {
        wchar_t* const strings = GetEnvironmentStringsW();
        if (strings == nullptr) {
            fail("cannot read the environment");
        }
        // The block is one C array of strings, one after the other.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic)
        for (const wchar_t* entry = strings; *entry != L'\0'; entry += std::wcslen(entry) + 1) {
            inherited.push_back(narrow(entry));
        }
        FreeEnvironmentStringsW(strings);
    }
    const std::vector<std::string> merged = merged_environment(inherited, options.environment);
    std::vector<std::wstring> variables(merged.size());
    std::transform(merged.begin(), merged.end(), variables.begin(), widen);
    std::sort(variables.begin(), variables.end(), [](const std::wstring& left, const std::wstring& right) {
        const std::wstring name_a = left.substr(0, left.find(L'=', 1));
        const std::wstring name_b = right.substr(0, right.find(L'=', 1));
        return CompareStringOrdinal(name_a.c_str(), static_cast<int>(name_a.size()), name_b.c_str(),
                                    static_cast<int>(name_b.size()), TRUE) == CSTR_LESS_THAN;
    });
    std::wstring block;
    for (const std::wstring& variable : variables) {
        block += variable + L'\0';
    }
    if (block.empty()) {
        block += L'\0';
    }
    return block + L'\0';
}

HANDLE inheritable(std::FILE* file)
{
    // The C runtime hands a handle back as an integer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    auto* const handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(file)));
    if (handle == INVALID_HANDLE_VALUE) {
        const int error = errno;
        throw std::runtime_error(std::string("a temporary file has no handle: ") + std::strerror(error));
    }
    if (SetHandleInformation(handle, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT) == 0) {
        fail("cannot let the child inherit a temporary file");
    }
    return handle;
}

// A job that ends everything in it when its last handle closes: a child that
// runs too long, or whose test fails on the way, or that leaves something
// running, is ended with everything it started, the command interpreter of a
// pause included.
Handle make_job()
{
    Handle job(CreateJobObjectW(nullptr, nullptr));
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

// The attributes of a process to start that name the handles it inherits:
// its standard handles and nothing else, not whatever else this process
// has made inheritable, on this thread or another.
class AttributeList {
public:
    explicit AttributeList(std::vector<HANDLE> handles) : handles_(std::move(handles))
    {
        SIZE_T size = 0;
        InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        storage_.resize(size);
        if (InitializeProcThreadAttributeList(get(), 1, 0, &size) == 0) {
            fail("cannot make a list of process attributes");
        }
        if (UpdateProcThreadAttribute(get(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                      handles_.size() * sizeof(HANDLE), nullptr, nullptr) == 0) {
            const DWORD code = GetLastError();
            DeleteProcThreadAttributeList(get());
            fail("cannot name the handles that the child inherits", code);
        }
    }
    ~AttributeList() { DeleteProcThreadAttributeList(get()); }
    AttributeList(const AttributeList&) = delete;
    AttributeList& operator=(const AttributeList&) = delete;
    AttributeList(AttributeList&&) = delete;
    AttributeList& operator=(AttributeList&&) = delete;

    [[nodiscard]] LPPROC_THREAD_ATTRIBUTE_LIST get()
    {
        // The list is an opaque block of the size that Windows asked for.
        // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
        return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(storage_.data());
    }

private:
    std::vector<HANDLE> handles_; // the list points into this: it must stay
    std::vector<char> storage_;
};

// The list may name each handle once, and only real ones.
AttributeList inherit_only(std::initializer_list<HANDLE> standard)
{
    std::vector<HANDLE> handles;
    for (HANDLE handle : standard) {
        if (handle != nullptr && handle != INVALID_HANDLE_VALUE &&
            std::find(handles.begin(), handles.end(), handle) == handles.end()) {
            handles.push_back(handle);
        }
    }
    return AttributeList(std::move(handles));
}

} // namespace

std::wstring command_line(const std::string& program, const std::vector<std::string>& args)
{
    // The program's name is read up to the next quote, backslashes and all;
    // a Windows path holds no quote.
    std::string line = "\"" + program + "\"";
    for (const std::string& arg : args) {
        line += " " + quote_argument(arg);
    }
    return widen(line);
}

ChildResult child_process_detail::run_within(const std::string& program, const ChildOptions& options,
                                             std::chrono::milliseconds limit)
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
        input = Handle(CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit,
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

    STARTUPINFOEXW extended{};
    STARTUPINFOW& startup = extended.StartupInfo;
    startup.cb = sizeof extended;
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

    const std::wstring application = widen(program);
    std::wstring line = command_line(program, options.args);
    std::wstring environment = environment_block(options);
    const std::wstring directory = widen(options.directory);

    AttributeList inherited = inherit_only({startup.hStdInput, startup.hStdOutput, startup.hStdError});
    extended.lpAttributeList = inherited.get();

    const Handle job = make_job();
    PROCESS_INFORMATION started{};
    if (CreateProcessW(application.c_str(), line.data(), nullptr, nullptr, TRUE,
                       CREATE_SUSPENDED | CREATE_UNICODE_ENVIRONMENT | EXTENDED_STARTUPINFO_PRESENT,
                       environment.data(), directory.empty() ? nullptr : directory.c_str(), &startup,
                       &started) == 0) {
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
    switch (WaitForSingleObject(process.get(), static_cast<DWORD>(limit.count()))) {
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
    // The job's handle closes as this returns, and with it ends whatever the
    // child left running.
    return {static_cast<int>(status), read_all(out.get()), read_all(err.get()), timed_out};
}

// Windows' variable names do not tell case apart.
bool child_process_detail::same_name(const std::string& name, const std::string& other)
{
    return name.size() == other.size() &&
           std::equal(name.begin(), name.end(), other.begin(), [](char left, char right) {
               return std::toupper(static_cast<unsigned char>(left)) ==
                      std::toupper(static_cast<unsigned char>(right));
           });
}

// Windows has no device that is always full: the failing device is a pipe
// whose reader has gone, which fails every write, as a full disk does. The
// C runtimes differ in the errno that they make of Windows' error, so ask
// this one.
int failed_write_error(Output output)
{
    if (output == Output::closed) {
        return EBADF;
    }
    HANDLE read_end = nullptr;
    HANDLE write_end = nullptr;
    if (CreatePipe(&read_end, &write_end, nullptr, 0) == 0) {
        throw std::runtime_error("cannot create a pipe: error " + std::to_string(GetLastError()));
    }
    CloseHandle(read_end);
    // A handle goes to the C runtime as an integer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    const int descriptor = _open_osfhandle(reinterpret_cast<intptr_t>(write_end), 0);
    if (descriptor == -1) {
        CloseHandle(write_end);
        throw std::runtime_error("cannot take a pipe as a descriptor");
    }
    errno = 0;
    const int written = _write(descriptor, "x", 1);
    const int error = errno;
    _close(descriptor);
    if (written != -1 || error == 0) {
        throw std::runtime_error("a write to a pipe without a reader did not fail");
    }
    return error;
}
