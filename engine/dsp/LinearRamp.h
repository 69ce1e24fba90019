#pragma once

#include "DspCommon.h"

#include <cmath>

/** A value that moves linearly towards a target by a fixed step per sample, then holds. */
struct LinearRamp
{
    double current = 0.0;
    double target = 0.0;
    double step = 0.0;
    double sampleRate = 44100.0;

    /** A ramp resting at value, for a module running at sampleRate (Hz). */
    static LinearRamp at (double value, double sampleRate) noexcept { return { value, value, 0.0, sampleRate }; }

    /** Starts moving from the present value to value, arriving after the given seconds. */
    void setTarget (double value, double seconds) noexcept
    {
        target = value;
        step = (value - current) / (seconds * sampleRate);
    }

    /** Jumps to the target and stops. */
    void snap() noexcept
    {
        current = target;
        step = 0.0;
    }

    /** Jumps to value and stops there. */
    void setImmediately (double value) noexcept
    {
        target = value;
        snap();
    }

    /** The value for this sample; advances by one sample. */
    inline double nextValue() noexcept
    {
        const auto value = current;

        if (! (current == target))
            advance();

        return value;
    }

    /** Writes the values of the next 16 samples to out and advances by 16 samples. */
    inline void nextBlock (double* out) noexcept
    {
        if (current == target)
        {
            for (int i = 0; i < dsp::blockLength; ++i)
                out[i] = current;

            return;
        }

        nextMovingBlock (out);
    }

    /** True while the ramp is still moving. */
    bool isMoving() const noexcept { return ! (current == target); }

private:
    // Out of line: a ramp rarely moves, and inlining this everywhere bloats the hot loops.
    __attribute__ ((noinline)) void nextMovingBlock (double* out) noexcept
    {
        for (int i = 0; i < dsp::blockLength; ++i)
        {
            out[i] = current;
            advance();
        }
    }

    // fmin and fmax also settle on the target when the step is NaN.
    inline void advance() noexcept
    {
        current = step > 0.0 ? std::fmin (current + step, target) : std::fmax (current + step, target);
    }
};
