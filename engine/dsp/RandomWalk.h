#pragma once

#include "RandomSource.h"

/** Values in [0, 1] that move linearly from one random point to the next, one segment of
    segmentLength samples each. */
struct RandomWalk
{
    double sampleRate = 44100.0;
    double from = 0.0;
    double to = 0.0;
    double invSegmentLength = 1.0;
    int segmentLength = 1;
    int position = 0;

    /** Sets the segment length to periodSeconds at sampleRate (Hz) and starts afresh. */
    void prepare (double newSampleRate, double periodSeconds)
    {
        sampleRate = newSampleRate;
        segmentLength = (int) (periodSeconds * sampleRate);
        invSegmentLength = 1.0 / (double) segmentLength;
        restart();
    }

    /** Starts a new segment between two new random values. */
    void restart() noexcept
    {
        position = 0;
        from = nextRandomUnit();
        to = nextRandomUnit();
    }

    /** The value for this sample; advances by one sample. */
    inline double nextValue() noexcept
    {
        double value;

        if (position < segmentLength)
        {
            value = from + (to - from) * ((double) position * invSegmentLength);
        }
        else
        {
            position = 0;
            from = to;
            to = nextRandomUnit();
            value = from;
        }

        ++position;
        return value;
    }
};
