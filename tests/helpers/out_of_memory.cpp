// Runs the program's main, or main1, in a process whose free store has
// nothing to give the first time the scenario asks: the replaced allocation
// functions refuse the first call after start, as they would where memory
// has run out, so that a test sees how the whole process then ends.

#include "scenarios.hpp"

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <new>

namespace {

// Set once main has started: what the runtime allocates before it is not
// the scenario's.
bool refuse_next = false; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)

void* allocate(std::size_t size)
{
    if (refuse_next) {
        refuse_next = false;
        throw std::bad_alloc();
    }
    // A replacement for operator new cannot take its storage from new.
    void* block = std::malloc(size == 0 ? 1 : size); // NOLINT(cppcoreguidelines-no-malloc)
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    return block;
}

void deallocate(void* block) noexcept
{
    std::free(block); // NOLINT(cppcoreguidelines-no-malloc)
}

} // namespace

void* operator new(std::size_t size) { return allocate(size); }
void* operator new[](std::size_t size) { return allocate(size); }
void operator delete(void* block) noexcept { deallocate(block); }
void operator delete[](void* block) noexcept { deallocate(block); }
void operator delete(void* block, std::size_t /*size*/) noexcept { deallocate(block); }
void operator delete[](void* block, std::size_t /*size*/) noexcept { deallocate(block); }

int main(int argc, char* argv[])
{
    // NOLINTBEGIN(cppcoreguidelines-pro-bounds-pointer-arithmetic): main's argv is a C array
    const bool program = argc == 2 && std::strcmp(argv[1], "main6") == 0;
    const bool alternative = argc == 2 && std::strcmp(argv[1], "main1") == 0;
    // NOLINTEND(cppcoreguidelines-pro-bounds-pointer-arithmetic)
    if (!program && !alternative) {
        std::cerr << "usage: main6_out_of_memory main6|main1\n";
        return 2;
    }
    refuse_next = true;
    return program ? main6_main() : main1();
}
