// The C library's allocation functions, replaced for the whole process by
// ones that give nothing from the moment the program's own code could run:
// every constructor, the C++ runtime's reserve for exceptions among them,
// and main. On Linux nothing asks for memory before that, so they refuse
// from the first call. On Windows the C runtime's start-up, and the thread
// library under the streams' own set-up, stop on a null block at once:
// there, until main, they serve small blocks from one of their own, never
// given back, and refuse the reserve, which is far larger.
// No header here, so that nothing declares these functions otherwise.

using Size = decltype(sizeof 0);

// NOLINTBEGIN(cppcoreguidelines-avoid-non-const-global-variables,cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays,cppcoreguidelines-pro-bounds-pointer-arithmetic,cppcoreguidelines-pro-bounds-array-to-pointer-decay,readability-named-parameter,readability-inconsistent-declaration-parameter-name):
// an allocator's own storage, under the C library's names
namespace {

#ifdef _WIN32
constexpr Size start_up_block = 1024;
Size largest_served = start_up_block;
#else
Size largest_served = 0;
#endif

// Each block follows its size, in a slot aligned for any type.
constexpr Size slot = 16;
constexpr Size room = Size{1} << 16U;
alignas(slot) unsigned char storage[room];
Size used = 0;

Size size_of(const void* block)
{
    Size size = 0;
    __builtin_memcpy(&size, static_cast<const unsigned char*>(block) - slot, sizeof size);
    return size;
}

void* take(Size size)
{
    if (size == 0 || size > largest_served) {
        return nullptr;
    }
    const Size taken = slot + (size + slot - 1) / slot * slot;
    if (taken > room - used) {
        return nullptr;
    }
    unsigned char* block = storage + used + slot;
    __builtin_memcpy(block - slot, &size, sizeof size);
    used += taken;
    return block;
}

} // namespace

void refuse_from_now_on() { largest_served = 0; }

// The storage is zero from the start and never used twice.
extern "C" void* malloc(Size size) { return take(size); }
extern "C" void* calloc(Size count, Size size)
{
    if (count != 0 && size > room / count) {
        return nullptr;
    }
    return take(count * size);
}
extern "C" void* realloc(void* block, Size size)
{
    void* moved = take(size);
    if (moved != nullptr && block != nullptr) {
        __builtin_memcpy(moved, block, size_of(block) < size ? size_of(block) : size);
    }
    return moved;
}
extern "C" void free(void*) {}
// NOLINTEND(cppcoreguidelines-avoid-non-const-global-variables,cppcoreguidelines-avoid-c-arrays,modernize-avoid-c-arrays,cppcoreguidelines-pro-bounds-pointer-arithmetic,cppcoreguidelines-pro-bounds-array-to-pointer-decay,readability-named-parameter,readability-inconsistent-declaration-parameter-name)
