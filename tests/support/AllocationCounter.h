#pragma once

#include <cstddef>

namespace testing_memory
{
/** Counts the heap allocations the calling thread makes while the object lives, including
    those made inside a loaded plug-in module (the test executable provides malloc). */
class AllocationCounter
{
public:
    AllocationCounter() noexcept;
    ~AllocationCounter();

    AllocationCounter (const AllocationCounter&) = delete;
    AllocationCounter& operator= (const AllocationCounter&) = delete;

    std::size_t count() const noexcept;

    /** False in a sanitizer build: the sanitizer owns malloc there, so nothing is counted. */
    static constexpr bool isAvailable() noexcept
    {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
        return false;
#else
        return true;
#endif
    }
};
} // namespace testing_memory
