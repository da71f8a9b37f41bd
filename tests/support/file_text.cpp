#include "file_text.hpp"

#include "suite_paths.hpp"

#include <fstream>
#include <iterator>
#include <stdexcept>

std::string read_file(const std::string& path)
{
    std::ifstream file(native_path(path), std::ios::binary);
    if (!file) {
        throw std::runtime_error("cannot read " + path);
    }
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

std::string as_console_text(const std::string& text)
{
#ifdef _WIN32
    std::string crlf;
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
