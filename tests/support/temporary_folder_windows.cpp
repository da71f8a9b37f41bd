// The temporary folder on Windows: TMP or TEMP, as GetTempPathW reads
// them, and files of names as long as each other.

#include "temporary_folder_windows.hpp"

#include "native_text_windows.hpp"

#include <cstdint>
#include <stdexcept>

const std::vector<std::string>& temporary_variables()
{
    static const std::vector<std::string> variables{"TMP", "TEMP"};
    return variables;
}

namespace {

// The temporary folder, ending in a backslash, however long it is.
std::wstring temporary_folder()
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0) {
            throw std::runtime_error("cannot find the temporary folder: " + describe_error(GetLastError()));
        }
        if (length < folder.size()) {
            folder.resize(length);
            return folder;
        }
        folder.resize(length + 1);
    }
}

// The stem, a process's id and a count.
std::wstring unique_name(const std::string& stem, std::uint32_t process, std::uint32_t count)
{
    return widen(stem + "-" + eight_hex_digits(process) + "-" + eight_hex_digits(count) + ".tmp");
}

} // namespace

// This process's id and a count. CREATE_NEW never opens a file
// that is there already, left by an earlier process of the same id. Not
// GetTempFileNameW, which cuts the folder to MAX_PATH - 14 characters, and
// under Wine reports a file made that it could not make.
std::pair<HANDLE, std::string> create_unique_file(const std::string& stem, DWORD attributes)
{
    static std::uint32_t count = 0;
    const std::wstring folder = temporary_folder();
    for (;;) {
        const std::wstring path = folder + unique_name(stem, GetCurrentProcessId(), ++count);
        HANDLE handle =
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, CREATE_NEW, attributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            return {handle, narrow(path)};
        }
        const DWORD code = GetLastError();
        if (code != ERROR_FILE_EXISTS) {
            throw std::runtime_error("cannot make a file in the temporary folder " + narrow(folder) + ": " +
                                     describe_error(code));
        }
    }
}

std::string make_unique_file(const std::string& stem)
{
    const auto [handle, path] = create_unique_file(stem, FILE_ATTRIBUTE_NORMAL);
    CloseHandle(handle);
    return path;
}

std::size_t unique_name_length(const std::string& stem) { return unique_name(stem, 0, 0).size(); }

std::string temporary_folder_path() { return narrow(temporary_folder()); }

bool process_runs(std::uint32_t process)
{
    HANDLE handle = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, process);
    if (handle == nullptr) {
        // One that it may not look at runs all the same.
        return GetLastError() != ERROR_INVALID_PARAMETER;
    }
    DWORD code = 0;
    const bool running = GetExitCodeProcess(handle, &code) != 0 && code == STILL_ACTIVE;
    CloseHandle(handle);
    return running;
}
