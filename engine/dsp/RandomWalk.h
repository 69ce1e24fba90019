#pragma once

#include "DspCommon.h"
#include "RandomSource.h"

#include <algorithm>
#include <array>
#include <cstddef>

/** N random walks: each gives values in [0, 1] that move linearly from one random point to the
    next, one segment of segmentLength samples each, and never reach a segment's end value.
    Stored field by field so that the N values of a sample are computed side by side. */
template <std::size_t N>
struct RandomWalks
{
    double sampleRate = 44100.0;
    std::array<double, N> from {};
    std::array<double, N> to {};
    std::array<double, N> invSegmentLength {};
    std::array<int, N> segmentLength {};
    std::array<int, N> position {};
    RandomSource* random = nullptr;

    /** Sets each walk's segment to its period in seconds at sampleRate (Hz) and starts afresh,
        drawing from source from now on. */
    void prepare (double newSampleRate, const std::array<double, N>& periodSeconds, RandomSource& source)
    {
        sampleRate = newSampleRate;
        random = &source;

        for (std::size_t k = 0; k < N; ++k)
        {
            // A rate below 4 Hz would give empty segments; one sample is the shortest.
            segmentLength[k] = std::max (1, (int) (periodSeconds[k] * sampleRate));
            invSegmentLength[k] = 1.0 / (double) segmentLength[k];
        }

        restart();
    }

    /** Starts every walk on a new segment between two new random values, walk by walk. */
    void restart() noexcept
    {
        for (std::size_t k = 0; k < N; ++k)
        {
            position[k] = 0;
            from[k] = random->nextUnit();
            to[k] = random->nextUnit();
        }
    }

    /** Writes the N values for this sample and advances by one sample. */
    inline void nextValues (double* __restrict out) noexcept
    {
        bool anySegmentEnds = false;

        for (std::size_t k = 0; k < N; ++k)
            anySegmentEnds |= position[k] >= segmentLength[k];

        // The walks that end draw their new targets in walk order. At position 0 the value
        // below is from + (to - from) * 0, which is exactly from.
        if (anySegmentEnds)
            for (std::size_t k = 0; k < N; ++k)
                if (position[k] >= segmentLength[k])
                    startNextSegment (k);

        for (std::size_t k = 0; k < N; ++k)
            out[k] = from[k] + (to[k] - from[k]) * ((double) position[k] * invSegmentLength[k]);

        for (std::size_t k = 0; k < N; ++k)
            ++position[k];
    }

    /** Writes the next 16 values of the walks in groups of two or four (Lanes: DoublePair or
        DoubleQuad), walk width * g + j in lane j of rows[g][i], and advances by 16 samples. */
    template <typename Lanes>
    inline void nextBlock (Lanes (*rows)[dsp::blockLength]) noexcept
    {
        constexpr std::size_t width = sizeof (Lanes) / sizeof (double);
        static_assert (N % width == 0, "the walks fill whole groups");
        bool anySegmentEnds = false;

        for (std::size_t k = 0; k < N; ++k)
            anySegmentEnds |= position[k] + dsp::blockLength > segmentLength[k];

        // Rarely a segment ends within the block: then sample by sample, so that the new
        // targets are drawn in the same order.
        if (anySegmentEnds)
        {
            for (int i = 0; i < dsp::blockLength; ++i)
            {
                double values[N];
                nextValues (values);

                for (std::size_t k = 0; k < N; ++k)
                    rows[k / width][i][k % width] = values[k];
            }

            return;
        }

        for (std::size_t g = 0; g < N / width; ++g)
        {
            Lanes start {}, span {}, step {}, first {};

            for (std::size_t j = 0; j < width; ++j)
            {
                const auto k = width * g + j;
                start[j] = from[k];
                span[j] = to[k] - from[k];
                step[j] = invSegmentLength[k];
                // Sample i is at position + i, a whole number, so adding in double is exact.
                first[j] = (double) position[k];
                position[k] += dsp::blockLength;
            }

            for (int i = 0; i < dsp::blockLength; ++i)
                rows[g][i] = start + span * ((first + (double) i) * step);
        }
    }

private:
    void startNextSegment (std::size_t k) noexcept
    {
        position[k] = 0;
        from[k] = to[k];
        to[k] = random->nextUnit();
    }
};
