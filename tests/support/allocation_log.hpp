#pragma once

#include <array>
#include <cstddef>
#include <ostream>
#include <vector>

// Which form of the global allocation functions took or gave back a block.
enum class Form { single, array };

struct AllocationEvent {
    enum class Kind { allocate, deallocate };

    Kind kind;
    Form form;
    const void* block;
    std::size_t size; // 0 for a deallocation that was not told the size
};

std::ostream& operator<<(std::ostream& stream, const AllocationEvent& event);

// Holds every call of the global operator new and operator delete, single
// and array forms, which this test binary replaces, from its construction to
// stop(). Nothing else in the test may allocate in between.
class AllocationLog {
public:
    AllocationLog();
    ~AllocationLog();
    AllocationLog(const AllocationLog&) = delete;
    AllocationLog& operator=(const AllocationLog&) = delete;

    std::vector<AllocationEvent> stop();

    // Called by the replaced allocation functions. Fixed storage: the log
    // must not allocate while it records allocations.
    void record(const AllocationEvent& event) noexcept;

private:
    void detach() noexcept;

    static constexpr std::size_t capacity = 64;
    std::array<AllocationEvent, capacity> events_{};
    std::size_t count_ = 0;
};

// While it lives, the next allocation of the given form finds no storage,
// as it would where the free store has nothing left: the new handler is
// called, or without one bad_alloc thrown. Later ones succeed again, so
// that what runs after the failure (a message written, a test's own
// bookkeeping) still can allocate.
class NextAllocationFails {
public:
    explicit NextAllocationFails(Form form);
    ~NextAllocationFails();
    NextAllocationFails(const NextAllocationFails&) = delete;
    NextAllocationFails& operator=(const NextAllocationFails&) = delete;
};
