// The C library's fclose, past the failing one (failing_close.cpp): the
// linker gives it the name __real_fclose.

#include <cstdio>

// NOLINTBEGIN(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp): the linker's name
extern "C" int __real_fclose(std::FILE* stream);
// NOLINTEND(bugprone-reserved-identifier,cert-dcl37-c,cert-dcl51-cpp)

int real_fclose(std::FILE* stream) { return __real_fclose(stream); }
