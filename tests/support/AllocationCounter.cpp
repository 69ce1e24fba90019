/*
 * Outside sanitizer builds, this file replaces malloc, calloc and realloc so that each call adds
 * one to the calling thread's tally while that thread's flag is raised, then passes on to glibc;
 * free only passes on. An AllocationCounter zeroes the tally and raises the flag, its destructor
 * lowers the flag, and count reads the tally in between.
 */
#include "AllocationCounter.h"

namespace
{
// Both are per thread, so allocations made by other threads never reach this tally.
thread_local bool counting = false;
thread_local std::size_t allocations = 0;
} // namespace

#if ! defined(__SANITIZE_ADDRESS__) && ! defined(__SANITIZE_THREAD__)

// glibc's own allocator; the functions below only count and pass on.
extern "C" void* __libc_malloc (std::size_t);
extern "C" void* __libc_calloc (std::size_t, std::size_t);
extern "C" void* __libc_realloc (void*, std::size_t);
extern "C" void __libc_free (void*);

namespace
{
void noteAllocation() noexcept
{
    if (counting)
        ++allocations;
}
} // namespace

extern "C" void* malloc (std::size_t size) noexcept
{
    noteAllocation();
    return __libc_malloc (size);
}

extern "C" void* calloc (std::size_t count, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_calloc (count, size);
}

extern "C" void* realloc (void* pointer, std::size_t size) noexcept
{
    noteAllocation();
    return __libc_realloc (pointer, size);
}

extern "C" void free (void* pointer) noexcept
{
    __libc_free (pointer);
}

#endif

namespace testing_memory
{
AllocationCounter::AllocationCounter() noexcept
{
    allocations = 0;
    counting = true;
}

AllocationCounter::~AllocationCounter()
{
    counting = false;
}

std::size_t AllocationCounter::count() const noexcept
{
    return allocations;
}
} // namespace testing_memory
