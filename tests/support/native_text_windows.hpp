#pragma once

// Windows speaks UTF-16 in its wide-character calls, and the ANSI calls lose
// every letter outside the code page ("Zo? Omega"): the tests keep UTF-8 and
// convert at each call.

#include <windows.h>

#include <cwctype>
#include <stdexcept>
#include <string>
#include <system_error>

inline std::wstring widen(const std::string& text)
{
    if (text.empty()) {
        return {};
    }
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (length == 0) {
        throw std::runtime_error("not UTF-8: " + text);
    }
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

inline std::string narrow(const std::wstring& wide)
{
    if (wide.empty()) {
        return {};
    }
    const int size = static_cast<int>(wide.size());
    const int length = WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, text.data(), length, nullptr, nullptr);
    return text;
}

// The system's text for an error code, as in "error 2: The system cannot
// find the file specified.", in the system's language.
inline std::string describe_error(DWORD code)
{
    wchar_t* text = nullptr;
    // The call's own way to hand back the buffer that it allocates.
    auto* const buffer =
        reinterpret_cast<wchar_t*>(&text); // NOLINT(cppcoreguidelines-pro-type-reinterpret-cast)
    const DWORD length = FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS |
                                            FORMAT_MESSAGE_ALLOCATE_BUFFER,
                                        nullptr, code, 0, buffer, 0, nullptr);
    std::wstring message = length > 0 ? std::wstring(text, length) : std::wstring(L"no description");
    LocalFree(text);
    while (!message.empty() && std::iswspace(message.back()) != 0) {
        message.pop_back();
    }
    return "error " + std::to_string(code) + ": " + narrow(message);
}

// The running program's own path, however long; throws when Windows cannot
// tell it.
inline std::wstring module_path()
{
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) {
            throw std::system_error(static_cast<int>(GetLastError()), std::system_category(),
                                    "cannot find the running program");
        }
        if (length < path.size()) {
            path.resize(length);
            return path;
        }
        path.resize(2 * path.size());
    }
}
