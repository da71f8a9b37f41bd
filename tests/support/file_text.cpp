/*
 * Copies a file's bytes into one string; an empty file gives an empty string.
 */
#include "file_text.hpp"

#include "suite_paths.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

std::string read_file(const std::string& path)
{
    // Without binary mode, Windows would turn each CRLF into '\n'.
    std::ifstream file(native_path(path), std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}
