// The C runtime's fclose, past the failing one (failing_close.cpp), taken
// from the runtime's DLL itself: LLD wraps the import's pointer along with
// the name, so that __real_fclose would lead back to __wrap_fclose.

#include <windows.h>

#include <cstdio>
#include <stdexcept>

int real_fclose(std::FILE* stream)
{
    using Close = int(__cdecl*)(std::FILE*);
    // What GetProcAddress gives is a function of no particular type; the
    // detour through void (*)() says so to the compiler.
    // NOLINTBEGIN(cppcoreguidelines-pro-type-reinterpret-cast)
    static const auto close = reinterpret_cast<Close>(
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"msvcrt.dll"), "fclose")));
    // NOLINTEND(cppcoreguidelines-pro-type-reinterpret-cast)
    if (close == nullptr) {
        throw std::runtime_error("msvcrt.dll has no fclose");
    }
    return close(stream);
}
