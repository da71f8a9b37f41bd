// Replaces the global allocation and deallocation functions of the test
// binary with ones that note each call, so that a test can tell which form
// took a block and which gave it back.

#include "allocation_log.hpp"

#include <cstdlib>
#include <new>

namespace {

// Fixed storage: the log must not allocate while it records allocations.
constexpr std::size_t capacity = 64;
AllocationEvent events[capacity];
std::size_t count = 0;
bool recording = false;

void note(AllocationEvent::Kind kind, Form form, void* block, std::size_t size)
{
    if (recording && count < capacity) {
        events[count] = AllocationEvent{kind, form, block, size};
    }
    if (recording) {
        ++count;
    }
}

void* allocate(Form form, std::size_t size)
{
    void* block = std::malloc(size == 0 ? 1 : size);
    if (block == nullptr) {
        throw std::bad_alloc();
    }
    note(AllocationEvent::Kind::allocate, form, block, size);
    return block;
}

void deallocate(Form form, void* block, std::size_t size) noexcept
{
    if (block != nullptr) {
        note(AllocationEvent::Kind::deallocate, form, block, size);
    }
    std::free(block);
}

} // namespace

std::ostream& operator<<(std::ostream& os, const AllocationEvent& event)
{
    return os << (event.kind == AllocationEvent::Kind::allocate ? "allocate " : "deallocate ")
              << (event.form == Form::single ? "single " : "array ") << event.block << " size "
              << event.size;
}

AllocationLog::AllocationLog()
{
    count = 0;
    recording = true;
}

AllocationLog::~AllocationLog() { recording = false; }

std::vector<AllocationEvent> AllocationLog::stop()
{
    recording = false;
    // More calls than the log holds still show, as events nobody expects.
    std::vector<AllocationEvent> result(events, events + (count < capacity ? count : capacity));
    result.resize(count, AllocationEvent{AllocationEvent::Kind::allocate, Form::single, nullptr, 0});
    return result;
}

void* operator new(std::size_t size) { return allocate(Form::single, size); }
void* operator new[](std::size_t size) { return allocate(Form::array, size); }
void operator delete(void* block) noexcept { deallocate(Form::single, block, 0); }
void operator delete[](void* block) noexcept { deallocate(Form::array, block, 0); }
void operator delete(void* block, std::size_t size) noexcept { deallocate(Form::single, block, size); }
void operator delete[](void* block, std::size_t size) noexcept { deallocate(Form::array, block, size); }
