#pragma once

#include <cstddef>

namespace clap_test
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

    /** False in sanitizer builds: the sanitizer provides malloc itself, so nothing is counted. */
    static bool isAvailable() noexcept;
};
} // namespace clap_test
