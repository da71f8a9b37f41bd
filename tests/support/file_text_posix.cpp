// Text as a program elsewhere writes it: as it is.

#include "file_text.hpp"

std::string as_console_text(const std::string& text) { return text; }
