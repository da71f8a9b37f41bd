/*
 * Builds the paths of files beside the test program and lists the files that the suite needs
 * there. Names written with '/' get the system's separator before they are joined to the
 * directory.
 */
#include "suite_paths.hpp"

#include "suite_files.hpp"

#include <algorithm>

std::string join_path(const std::string& directory, const std::string& name)
{
    // An empty directory gives the bare name, not a path from the root.
    if (directory.empty() || directory.back() == path_separator) {
        return directory + name;
    }
    return directory + path_separator + name;
}

std::string native_name(const std::string& name)
{
    std::string native = name;
    std::replace(native.begin(), native.end(), '/', path_separator);
    return native;
}

std::string test_file(const std::string& name) { return join_path(test_directory(), native_name(name)); }

std::vector<std::string> suite_programs() { return suite_program_names(); }

std::vector<std::string> suite_files()
{
    const std::vector<std::string> programs = suite_programs();
    std::vector<std::string> files(programs.size());
    std::transform(programs.begin(), programs.end(), files.begin(), program_file_name);
    const std::vector<std::string> data = suite_data_files();
    files.insert(files.end(), data.begin(), data.end());
    return files;
}
