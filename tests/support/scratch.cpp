/*
 * Makes and removes scratch files and folders in the temporary folder. A scratch folder rests on a
 * scratch file: the unique file comes first, and its path plus a suffix names the folder. The free
 * functions throw on failure, while the destructors turn a failed removal into a test failure.
 */
#include "scratch.hpp"

#include "suite_paths.hpp"
#include "temporary_folder.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <iterator>
#include <stdexcept>
#include <system_error>

ScratchFile::ScratchFile(const std::string& stem) : path_(make_unique_file(stem)) {}

ScratchFile::~ScratchFile()
{
    std::error_code error;
    // A file already gone makes remove return false with error clear, which is no failure.
    if (!std::filesystem::remove(native_path(path_), error) && error) {
        ADD_FAILURE() << "cannot remove the scratch file " << path_ << ": " << error.message();
    }
}

void make_new_folder(const std::string& path)
{
    std::error_code error;
    // A directory that exists already also gives false with error clear, hence the second wording.
    if (!std::filesystem::create_directory(native_path(path), error)) {
        throw std::runtime_error("cannot make the scratch folder " + path + ": " +
                                 (error ? error.message() : "it is there already"));
    }
}

std::vector<std::string> names_in(const std::string& folder)
{
    const std::filesystem::directory_iterator entries(native_path(folder));
    std::vector<std::string> names;
    std::transform(
        std::filesystem::begin(entries), std::filesystem::end(entries), std::back_inserter(names),
        [](const std::filesystem::directory_entry& entry) { return utf8_path(entry.path().filename()); });
    std::sort(names.begin(), names.end());
    return names;
}

void remove_folder(const std::string& path)
{
    // A copy keeps a read-only attribute of its file, as some unpackers
    // leave them, and Windows removes no read-only file.
    const std::filesystem::path folder = native_path(path);
    std::error_code error;
    // A missing folder sets error here, so the removal is skipped and the function throws.
    for (auto entry = std::filesystem::recursive_directory_iterator(folder, error);
         !error && entry != std::filesystem::recursive_directory_iterator(); entry.increment(error)) {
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

namespace {

const char* const folder_stem = "main6-folder";
const char* const folder_suffix = ".d";

} // namespace

// marker_ is declared before path_, which reads it: it is built first and removed last, after the
// folder.
ScratchFolder::ScratchFolder() : marker_(folder_stem), path_(marker_.path() + folder_suffix)
{
    make_new_folder(path_);
}

// Must match how the constructor builds the name: the stem's unique name, then two characters for
// the suffix.
std::size_t ScratchFolder::name_length()
{
    return unique_name_length(folder_stem) + std::strlen(folder_suffix);
}

ScratchFolder::~ScratchFolder()
{
    // An exception that left the destructor would end the whole test program.
    try {
        remove_folder(path_);
    } catch (const std::runtime_error& error) {
        ADD_FAILURE() << error.what();
    }
}
