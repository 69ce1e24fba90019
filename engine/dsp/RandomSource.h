#pragma once

#include <cstdlib>

/** Uniform values in [0, 1] from the C library's additive feedback generator (the one behind
    rand), on a state of its own: no process-wide lock, and no sequence shared with other
    instances or the host. A new source starts where an unseeded rand starts. */
class RandomSource
{
public:
    RandomSource() noexcept { seed (1); }

    RandomSource (const RandomSource&) = delete;
    RandomSource& operator= (const RandomSource&) = delete;

    /** Restarts the sequence as srand (value) restarts rand's. */
    void seed (unsigned value) noexcept
    {
        // initstate_r reads the old state pointer, so the record must start out empty.
        data = {};
        initstate_r (value, state, sizeof state, &data);
    }

    /** The next value: a draw divided by RAND_MAX. */
    double nextUnit() noexcept
    {
        int draw = 0;
        random_r (&data, &draw);
        return (double) draw * (1.0 / RAND_MAX);
    }

private:
    // 128 bytes select the same generator type as rand's default state.
    char state[128] {};
    random_data data {};
};
