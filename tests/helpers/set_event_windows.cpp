// "main6_set_event HANDLE": sets the event that the parent's HANDLE names,
// if this process inherited it, so that a test can see which handles a
// child of the runner gets.

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <iostream>

int main(int argc, char* argv[])
{
    if (argc != 2) {
        std::cerr << "usage: main6_set_event HANDLE\n";
        return 2;
    }
    // A handle is passed as its number; another object of that number, if
    // any, is no event of the parent's, which is all that counts.
    constexpr int decimal = 10;
    // NOLINTNEXTLINE(cppcoreguidelines-pro-bounds-pointer-arithmetic,cppcoreguidelines-pro-type-reinterpret-cast,performance-no-int-to-ptr)
    SetEvent(reinterpret_cast<HANDLE>(std::strtoull(argv[1], nullptr, decimal)));
    return 0;
}
