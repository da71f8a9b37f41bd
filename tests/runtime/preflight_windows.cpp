// The check before the cases, where Windows differs: its limit on a
// path's length, and the slips in naming its temporary folder.

#include "preflight_windows.hpp"

#include "native_text_windows.hpp"
#include "preflight.hpp"
#include "preflight_detail.hpp"
#include "scratch.hpp"
#include "suite_paths.hpp"
#include "temporary_folder.hpp"

#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

const char* const null_device = "NUL";

namespace {

// The temporary folder as the first of the variables that Windows reads
// for it names it, or nothing where none is set.
std::wstring temporary_folder_as_set()
{
    std::vector<std::string> variables = temporary_variables();
    variables.emplace_back("USERPROFILE");
    for (const std::string& variable : variables) {
        const std::wstring name = widen(variable);
        std::wstring value(GetEnvironmentVariableW(name.c_str(), nullptr, 0), L'\0');
        const DWORD length =
            GetEnvironmentVariableW(name.c_str(), value.data(), static_cast<DWORD>(value.size()));
        if (length > 0 && length < value.size()) {
            value.resize(length);
            return value;
        }
    }
    return {};
}

} // namespace

// Slips in naming the temporary folder, said as they are, where Windows
// would tell only that the name is invalid or the path not found, or the
// cases would fail one by one: quotes, as people type them after set in a
// command prompt, which keeps them as part of the name; a relative path;
// and a file where the folder should be. Then a folder of MAX_PATH
// characters or more, which Windows does not even tell.
std::string temporary_folder_misnamed()
{
    const std::wstring folder = temporary_folder_as_set();
    if (folder.find(L'"') != std::wstring::npos) {
        return "the temporary folder " + narrow(folder) +
               " is named in quotes, which Windows takes as part of its name: remove the quotes from " +
               temporary_variables_in_words() + R"(, as in set TEMP=C:\Users\me\Temp.)";
    }
    // One named from the root of the current drive is the same for each:
    // they all run on that drive.
    if (!folder.empty() && !std::filesystem::path(folder).has_root_directory()) {
        return "the temporary folder " + narrow(folder) +
               " is named by a relative path, which each program of the cases would take from a folder "
               "of its own. " +
               set_temporary_folder_to(R"(a full path, as in C:\Users\me\Temp)");
    }
    std::error_code error;
    if (std::filesystem::is_regular_file(std::filesystem::path(folder), error)) {
        return "the temporary folder " + narrow(folder) + " is a file, not a folder. " +
               set_temporary_folder_to("a folder where files can be made");
    }
    return folder.size() >= MAX_PATH ? temporary_folder_too_long() : std::string();
}

std::string temporary_folder_too_long()
{
    std::wstring folder = temporary_folder_as_set();
    if (!folder.empty() && (folder.back() == L'\\' || folder.back() == L'/')) {
        folder.pop_back();
    }
    if (folder.size() <= longest_temporary_folder()) {
        return {};
    }
    return "the temporary folder " + narrow(folder) + " is " + std::to_string(folder.size()) +
           " characters long, and the cases need one of at most " +
           std::to_string(longest_temporary_folder()) + ", since Windows starts no program by a path of " +
           std::to_string(MAX_PATH) + " characters or more. " + set_temporary_folder_to("a shorter folder");
}

std::size_t longest_temporary_folder()
{
    const std::size_t deepest = 1 + RunFolder::name_length() + 1 + ScratchFolder::name_length() + 1 +
                                native_path(longest_package_name()).native().size();
    return MAX_PATH - 1 - deepest;
}

// NOLINTNEXTLINE(bugprone-easily-swappable-parameters): a program, then why it did not start
std::string too_deep_to_start(const std::string& program, const std::string& reason)
{
    // However the start failed, at this length the folder is why: Windows
    // starts no program by a path of MAX_PATH characters or more unless it
    // has been told to allow long paths. The path is said once: the
    // runner's reason names it too.
    if (const std::size_t length = widen(program).size(); length >= MAX_PATH) {
        const std::string named = "cannot start " + program;
        std::string why = reason.compare(0, named.size(), named) == 0 ? reason.substr(named.size()) : reason;
        why.erase(0, why.find_first_not_of(": "));
        return "this folder is too deep for Windows: it cannot start " + program + ", a path of " +
               std::to_string(length) + " characters, where Windows starts a program by a path of at most " +
               std::to_string(MAX_PATH - 1) + " (MAX_PATH) (" + why +
               "). Unpack the test package nearer the root of the drive, as in C:\\main6-tests, and run "
               "main6_tests.exe there.";
    }
    return {};
}
