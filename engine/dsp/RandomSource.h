#pragma once

#include <cstdlib>

/** A uniform value in [0, 1] from the C library's process-wide generator, which the
    chain never seeds. */
inline double nextRandomUnit() noexcept
{
    return (double) std::rand() * (1.0 / RAND_MAX);
}
