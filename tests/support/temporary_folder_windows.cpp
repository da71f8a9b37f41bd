// The temporary folder on Windows: TMP or TEMP, as GetTempPathW reads
// them; names as long as each other; a file opened for this process alone,
// which Windows closes as the process ends, however it ends.

#include "temporary_folder_windows.hpp"

#include "native_text_windows.hpp"
#include "temporary_folder_detail.hpp"

#include <cstdint>
#include <cstring>
#include <random>
#include <stdexcept>

const std::vector<std::string>& temporary_variables()
{
    static const std::vector<std::string> variables{"TMP", "TEMP"};
    return variables;
}

namespace {

const char* const run_stem = "main6-run-";

[[noreturn]] void fail(const std::string& what, DWORD code)
{
    throw std::runtime_error(what + ": " + describe_error(code));
}

// The temporary folder, ending in a backslash, however long it is.
std::wstring temporary_folder()
{
    std::wstring folder(MAX_PATH + 1, L'\0');
    for (;;) {
        const DWORD length = GetTempPathW(static_cast<DWORD>(folder.size()), folder.data());
        if (length == 0) {
            fail("cannot find the temporary folder", GetLastError());
        }
        if (length < folder.size()) {
            folder.resize(length);
            return folder;
        }
        folder.resize(length + 1);
    }
}

std::wstring with_separator(const std::string& folder)
{
    std::wstring wide = widen(folder);
    if (!wide.empty() && wide.back() != L'\\' && wide.back() != L'/') {
        wide += L'\\';
    }
    return wide;
}

// The stem and a count.
std::wstring unique_name(const std::string& stem, std::uint32_t count)
{
    return widen(stem + "-" + eight_hex_digits(count) + ".tmp");
}

} // namespace

std::string temporary_folder_path() { return narrow(temporary_folder()); }

// Names from a count that starts anywhere, so that two processes seldom
// try the same one; CreateDirectoryW never takes one that is there.
std::string temporary_folder_detail::make_run_folder(const std::string& temporary)
{
    const std::wstring folder = with_separator(temporary);
    for (std::uint32_t count = std::random_device()();; ++count) {
        const std::wstring path = folder + widen(run_stem + eight_hex_digits(count));
        if (CreateDirectoryW(path.c_str(), nullptr) != 0) {
            return narrow(path);
        }
        if (const DWORD code = GetLastError(); code != ERROR_ALREADY_EXISTS) {
            fail("cannot make a folder in the temporary folder " + temporary, code);
        }
    }
}

std::size_t temporary_folder_detail::run_folder_name_length()
{
    return std::strlen(run_stem) + eight_hex_digits(0).size();
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a path, then what the file holds
std::intptr_t temporary_folder_detail::lock_new(const std::string& path, const std::string& text)
{
    // Shared with no one, and inherited by no child; DELETE, so that
    // remove_locked() can remove it through this handle.
    HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_WRITE | DELETE, 0, nullptr, CREATE_NEW,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        fail("cannot make the file " + path, GetLastError());
    }
    // On a full drive it stays short, and then this run removes it alone.
    DWORD written = 0;
    static_cast<void>(WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr));
    // A handle goes on as an integer.
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    return reinterpret_cast<std::intptr_t>(file);
}

void temporary_folder_detail::unlock(std::intptr_t lock)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    CloseHandle(reinterpret_cast<HANDLE>(lock));
}

std::optional<std::pair<std::intptr_t, std::string>>
temporary_folder_detail::lock_existing(const std::string& path)
{
    // Where a process holds it, or has it removed, no other can open it.
    HANDLE file = CreateFileW(widen(path).c_str(), GENERIC_READ | DELETE, 0, nullptr, OPEN_EXISTING,
                              FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        return std::nullopt;
    }
    std::string text(longest_text, '\0');
    DWORD got = 0;
    if (ReadFile(file, text.data(), static_cast<DWORD>(text.size()), &got, nullptr) == 0) {
        CloseHandle(file);
        return std::nullopt;
    }
    text.resize(got);
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast)
    return std::pair{reinterpret_cast<std::intptr_t>(file), text};
}

// The file goes as its handle closes.
void temporary_folder_detail::remove_locked(const std::string& /*path*/, std::intptr_t lock)
{
    // NOLINTNEXTLINE(cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    auto* const file = reinterpret_cast<HANDLE>(lock);
    FILE_DISPOSITION_INFO disposition{TRUE};
    static_cast<void>(
        SetFileInformationByHandle(file, FileDispositionInfo, &disposition, sizeof disposition));
    unlock(lock);
}

namespace {

// CREATE_NEW never opens a file that is there already. Not
// GetTempFileNameW, which cuts the folder to MAX_PATH - 14 characters, and
// under Wine reports a file made that it could not make.
// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a folder, then a stem
std::pair<HANDLE, std::string> create_unique_file_in(const std::string& folder, const std::string& stem,
                                                     DWORD attributes)
{
    static std::uint32_t count = 0;
    const std::wstring within = with_separator(folder);
    for (;;) {
        const std::wstring path = within + unique_name(stem, ++count);
        HANDLE handle =
            CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                        nullptr, CREATE_NEW, attributes, nullptr);
        if (handle != INVALID_HANDLE_VALUE) {
            return {handle, narrow(path)};
        }
        if (const DWORD code = GetLastError(); code != ERROR_FILE_EXISTS) {
            fail("cannot make a file in the temporary folder " + folder, code);
        }
    }
}

} // namespace

std::pair<HANDLE, std::string> create_unique_file(const std::string& stem, DWORD attributes)
{
    return create_unique_file_in(this_run().path(), stem, attributes);
}

std::string temporary_folder_detail::make_unique_file_in(const std::string& folder, const std::string& stem)
{
    const auto [handle, path] = create_unique_file_in(folder, stem, FILE_ATTRIBUTE_NORMAL);
    CloseHandle(handle);
    return path;
}

std::size_t unique_name_length(const std::string& stem) { return unique_name(stem, 0).size(); }
