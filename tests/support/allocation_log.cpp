// Replaces the global allocation and deallocation functions of the test
// binary with ones that note each call, so that a test can tell which form
// took a block and which gave it back. They take the storage from malloc, so
// a sanitizer still watches every block for overruns, double frees and
// leaks; which form gave back which block is the log's own check.

#include "allocation_log.hpp"

#include <cstdlib>
#include <new>

namespace {

// The replaced functions have no other way to find the log that is running.
AllocationLog*& active_log()
{
    static AllocationLog* log = nullptr; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
    return log;
}

// The form whose next allocation must fail, if any.
struct Refusal {
    bool armed = false;
    Form form = Form::single;
};

Refusal& refusal()
{
    static Refusal pending; // NOLINT(cppcoreguidelines-avoid-non-const-global-variables)
    return pending;
}

bool refuse_now(Form form)
{
    if (!refusal().armed || refusal().form != form) {
        return false;
    }
    refusal().armed = false;
    return true;
}

void* allocate(Form form, std::size_t size)
{
    // As the library's own operator new does: where no storage comes, the
    // new handler, if one is set, is called until it finds some or ends the
    // program; without one, bad_alloc.
    for (;;) {
        // A replacement for operator new cannot take its storage from new.
        void* block = refuse_now(form)
                          ? nullptr
                          : std::malloc(size == 0 ? 1 : size); // NOLINT(cppcoreguidelines-no-malloc)
        if (block != nullptr) {
            if (active_log() != nullptr) {
                active_log()->record({AllocationEvent::Kind::allocate, form, block, size});
            }
            return block;
        }
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr) {
            throw std::bad_alloc();
        }
        handler();
    }
}

void deallocate(Form form, void* block, std::size_t size) noexcept
{
    if (block != nullptr && active_log() != nullptr) {
        active_log()->record({AllocationEvent::Kind::deallocate, form, block, size});
    }
    std::free(block); // NOLINT(cppcoreguidelines-no-malloc)
}

} // namespace

std::ostream& operator<<(std::ostream& stream, const AllocationEvent& event)
{
    return stream << (event.kind == AllocationEvent::Kind::allocate ? "allocate " : "deallocate ")
                  << (event.form == Form::single ? "single " : "array ") << event.block << " size "
                  << event.size;
}

AllocationLog::AllocationLog() { active_log() = this; }

AllocationLog::~AllocationLog() { detach(); }

void AllocationLog::detach() noexcept
{
    if (active_log() == this) {
        active_log() = nullptr;
    }
}

void AllocationLog::record(const AllocationEvent& event) noexcept
{
    if (count_ < capacity) {
        events_.at(count_) = event;
    }
    ++count_;
}

std::vector<AllocationEvent> AllocationLog::stop()
{
    // Detached first: building the result allocates too.
    detach();
    std::vector<AllocationEvent> result;
    for (std::size_t i = 0; i < count_; ++i) {
        // Calls past the log's capacity still show, as events nobody expects.
        result.push_back(i < capacity ? events_.at(i) : AllocationEvent{});
    }
    return result;
}

NextAllocationFails::NextAllocationFails(Form form) { refusal() = {true, form}; }

NextAllocationFails::~NextAllocationFails() { refusal() = {}; }

void* operator new(std::size_t size) { return allocate(Form::single, size); }
void* operator new[](std::size_t size) { return allocate(Form::array, size); }
void operator delete(void* block) noexcept { deallocate(Form::single, block, 0); }
void operator delete[](void* block) noexcept { deallocate(Form::array, block, 0); }
void operator delete(void* block, std::size_t size) noexcept { deallocate(Form::single, block, size); }
void operator delete[](void* block, std::size_t size) noexcept { deallocate(Form::array, block, size); }
