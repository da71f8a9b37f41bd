/*
 * Finds files beside the running test program, converts paths between UTF-8 strings and the file
 * system's own form, and makes scratch files and folders that last as long as their objects.
 * Lookups start from the executable's own location, so the working directory does not matter.
 * Plain helpers throw when they fail, while the scratch destructors record a test failure instead,
 * since an exception leaving a destructor would end the whole run.
 */
#include "test_support.hpp"

#include "child_process.hpp"
#include "native_text.hpp"
#include "suite_files.hpp"
#include "unique_file.hpp"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

std::string test_directory()
{
#ifdef _WIN32
    return utf8_path(std::filesystem::path(module_path()).parent_path());
#else
    std::error_code error;
    const std::filesystem::path program = std::filesystem::read_symlink("/proc/self/exe", error);
    if (error) {
        throw std::runtime_error("cannot find the test program: " + error.message());
    }
    return program.parent_path().string();
#endif
}

std::string join_path(const std::string& directory, const std::string& name)
{
#ifdef _WIN32
    const char separator = '\\';
#else
    const char separator = '/';
#endif
    // An empty directory gives the bare name, since a separator put before it would turn "a" into
    // "/a", a path from the root.
    if (directory.empty() || directory.back() == separator) {
        return directory + name;
    }
    return directory + separator + name;
}

std::string native_name(const std::string& name)
{
#ifdef _WIN32
    std::string windows_name = name;
    std::replace(windows_name.begin(), windows_name.end(), '/', '\\');
    return windows_name;
#else
    return name;
#endif
}

std::string test_file(const std::string& name) { return join_path(test_directory(), native_name(name)); }

std::string program_file(const std::string& name)
{
#ifdef _WIN32
    return name + ".exe";
#else
    return name;
#endif
}

std::vector<std::string> suite_programs() { return suite_program_names(); }

std::vector<std::string> suite_files()
{
    const std::vector<std::string> programs = suite_programs();
    // Sized beforehand because transform writes over existing elements. Only programs pass through
    // program_file; data files are appended under the names they have.
    std::vector<std::string> files(programs.size());
    std::transform(programs.begin(), programs.end(), files.begin(), program_file);
    const std::vector<std::string> data = suite_data_files();
    files.insert(files.end(), data.begin(), data.end());
    return files;
}

std::filesystem::path native_path(const std::string& path)
{
#ifdef _WIN32
    return {widen(path)};
#else
    return {path};
#endif
}

std::string utf8_path(const std::filesystem::path& path)
{
#ifdef _WIN32
    return narrow(path.wstring());
#else
    return path.string();
#endif
}

std::string as_console_text(const std::string& text)
{
#ifdef _WIN32
    std::string crlf;
    // "a\nb" becomes "a\r\nb". A '\r' already in the text is kept, so "\r\n" becomes "\r\r\n".
    for (const char character : text) {
        if (character == '\n') {
            crlf += '\r';
        }
        crlf += character;
    }
    return crlf;
#else
    return text;
#endif
}

std::string read_file(const std::string& path)
{
    std::ifstream file(native_path(path), std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

ScratchFile::ScratchFile(const std::string& stem) : path_(make_unique_file(stem)) {}

ScratchFile::~ScratchFile()
{
    std::error_code error;
    // remove returns false without an error when the file is already gone, so a case may delete
    // its scratch file itself.
    if (!std::filesystem::remove(native_path(path_), error) && error) {
        ADD_FAILURE() << "cannot remove the scratch file " << path_ << ": " << error.message();
    }
}

void make_new_folder(const std::string& path)
{
    std::error_code error;
    // For a folder that exists, create_directory returns false and leaves the error clear, hence
    // the second message.
    if (!std::filesystem::create_directory(native_path(path), error)) {
        throw std::runtime_error("cannot make the scratch folder " + path + ": " +
                                 (error ? error.message() : "it is there already"));
    }
}

void remove_folder(const std::string& path)
{
    // A copy keeps a read-only attribute of its file, as some unpackers
    // leave them, and Windows removes no read-only file.
    const std::filesystem::path folder = native_path(path);
    std::error_code error;
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
        // A failed change is passed over here: if it matters, remove_all fails on that entry and
        // reports it.
        std::error_code ignored;
        std::filesystem::permissions(entry->path(), std::filesystem::perms::owner_write,
                                     std::filesystem::perm_options::add, ignored);
    }
    if (!error) {
        std::filesystem::remove_all(folder, error);
    }
    if (error) {
        throw std::runtime_error("cannot remove the scratch folder " + path + ": " + error.message());
    }
}

// The marker is declared before the path, so it exists when its name is read. If making the folder
// throws, the marker's destructor still removes its file.
ScratchFolder::ScratchFolder() : marker_("main6-folder"), path_(marker_.path() + ".d")
{
    make_new_folder(path_);
}

ScratchFolder::~ScratchFolder()
{
    // The marker goes only after this body, so its file holds the name until the folder has been
    // dealt with.
    try {
        remove_folder(path_);
    } catch (const std::runtime_error& error) {
        ADD_FAILURE() << error.what();
    }
}
