// Text as a Windows program writes it to a console or a file in text mode.

#include "file_text.hpp"

std::string as_console_text(const std::string& text)
{
    std::string crlf;
    for (const char character : text) {
        if (character == '\n') {
            crlf += '\r';
        }
        crlf += character;
    }
    return crlf;
}
