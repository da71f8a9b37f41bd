// Preloaded into the program (LD_PRELOAD), it notes in the file that
// MAIN6_STDOUT_WATCH names when standard output is closed, and then every
// call of the C library that still uses it: a closed FILE is no longer a
// stream, and any use of it is undefined. Each call goes on to the C
// library all the same, so the program runs as it would without the watch.

#include <dlfcn.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <initializer_list>

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables,cppcoreguidelines-pro-type-vararg,cppcoreguidelines-pro-type-reinterpret-cast,readability-inconsistent-declaration-parameter-name,cert-dcl58-cpp,bugprone-easily-swappable-parameters):
// the C library's own names, and the next definition of each, found by name
namespace {

bool closed = false;

// One line, the call's name and what it did: the watch allocates nothing
// and uses no FILE of its own.
void note(const char* name, const char* what)
{
    const char* path = std::getenv("MAIN6_STDOUT_WATCH");
    if (path == nullptr) {
        return;
    }
    const int log = open(path, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    if (log == -1) {
        return;
    }
    for (const char* part : {name, "(stdout)", what, "\n"}) {
        static_cast<void>(write(log, part, std::strlen(part)));
    }
    close(log);
}

void used(const char* name, const FILE* stream)
{
    if (closed && stream == stdout) {
        note(name, " after its fclose");
    }
}

template <typename Function>
Function* next(const char* name)
{
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

} // namespace

extern "C" {

int fclose(FILE* stream)
{
    const bool output = stream == stdout;
    const int result = next<int(FILE*)>("fclose")(stream);
    if (output) {
        closed = true;
        note("fclose", "");
    }
    return result;
}

int fflush(FILE* stream)
{
    used("fflush", stream);
    return next<int(FILE*)>("fflush")(stream);
}

size_t fwrite(const void* data, size_t size, size_t count, FILE* stream)
{
    used("fwrite", stream);
    return next<size_t(const void*, size_t, size_t, FILE*)>("fwrite")(data, size, count, stream);
}

int fputs(const char* text, FILE* stream)
{
    used("fputs", stream);
    return next<int(const char*, FILE*)>("fputs")(text, stream);
}

int fputc(int character, FILE* stream)
{
    used("fputc", stream);
    return next<int(int, FILE*)>("fputc")(character, stream);
}

int putc(int character, FILE* stream)
{
    used("putc", stream);
    return next<int(int, FILE*)>("putc")(character, stream);
}

wint_t fputwc(wchar_t character, FILE* stream)
{
    used("fputwc", stream);
    return next<wint_t(wchar_t, FILE*)>("fputwc")(character, stream);
}

wint_t putwc(wchar_t character, FILE* stream)
{
    used("putwc", stream);
    return next<wint_t(wchar_t, FILE*)>("putwc")(character, stream);
}

int fwide(FILE* stream, int mode)
{
    used("fwide", stream);
    return next<int(FILE*, int)>("fwide")(stream, mode);
}

int fileno(FILE* stream)
{
    used("fileno", stream);
    return next<int(FILE*)>("fileno")(stream);
}

} // extern "C"
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables,cppcoreguidelines-pro-type-vararg,cppcoreguidelines-pro-type-reinterpret-cast,readability-inconsistent-declaration-parameter-name,cert-dcl58-cpp,bugprone-easily-swappable-parameters)
