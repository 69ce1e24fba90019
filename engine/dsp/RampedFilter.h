#pragma once

#include "LinearRamp.h"

#include <array>
#include <cstddef>

/** A first- or second-order filter (transposed direct form II) over `Count` parallel values
    (doubles, or pairs of doubles), whose five coefficients move by linear ramps. A new filter
    passes its input unchanged. */
template <typename Value, std::size_t Count>
struct RampedFilter
{
    LinearRamp b0, b1, b2, a1, a2;
    std::array<Value, Count> z1 {};
    std::array<Value, Count> z2 {};
    bool firstOrder = true;

    /** A pass-through filter whose coefficients ramp at sampleRate (Hz). */
    void prepare (double sampleRate) noexcept
    {
        b0 = LinearRamp::at (1.0, sampleRate);
        b1 = b2 = a1 = a2 = LinearRamp::at (0.0, sampleRate);
        clearState();
        firstOrder = true;
    }

    /** Clears the filter's memory. */
    void clearState() noexcept
    {
        z1.fill (Value {});
        z2.fill (Value {});
    }

    /** Jumps every coefficient to its target. */
    void snapCoefficients() noexcept
    {
        for (auto* ramp : { &b0, &b1, &b2, &a1, &a2 })
            ramp->snap();
    }

    /** Advances the coefficients by one sample (b2 and a2 only in second order) and filters
        one frame of Count values; in and out may be the same array. */
    inline void processFrame (const Value* in, Value* out) noexcept
    {
        const auto c0 = b0.nextValue();
        const auto c1 = b1.nextValue();
        const auto d1 = a1.nextValue();

        if (firstOrder)
        {
            for (std::size_t i = 0; i < Count; ++i)
                out[i] = firstOrderStep (z1[i], in[i], c0, c1, d1);
        }
        else
        {
            const auto c2 = b2.nextValue();
            const auto d2 = a2.nextValue();

            for (std::size_t i = 0; i < Count; ++i)
                out[i] = secondOrderStep (i, in[i], c0, c1, c2, d1, d2);
        }
    }

    /** The coefficients b0, b1 and a1 of the next 16 samples. */
    struct FirstOrderRows
    {
        double c0[dsp::blockLength], c1[dsp::blockLength], d1[dsp::blockLength];
    };

    /** Advances b0, b1 and a1 by 16 samples (all a first-order filter uses). */
    inline void nextFirstOrderRows (FirstOrderRows& rows) noexcept
    {
        b0.nextBlock (rows.c0);
        b1.nextBlock (rows.c1);
        a1.nextBlock (rows.d1);
    }

    /** One first-order step on memory z (z1[i] here, or a local copy of it while a block
        runs). */
    static inline Value firstOrderStep (Value& z, Value x, double c0, double c1, double d1) noexcept
    {
        const Value y = c0 * x + z;
        z = c1 * x - d1 * y;
        return y;
    }

    /** Filters 16 samples of a one-value filter in place, the coefficients advancing per sample. */
    inline void processBlock (Value* samples) noexcept
    {
        static_assert (Count == 1, "the coefficients advance once per frame of all values");

        FirstOrderRows rows;
        nextFirstOrderRows (rows);

        if (firstOrder)
        {
            for (int n = 0; n < dsp::blockLength; ++n)
                samples[n] = firstOrderStep (z1[0], samples[n], rows.c0[n], rows.c1[n], rows.d1[n]);
        }
        else
        {
            double c2[dsp::blockLength], d2[dsp::blockLength];
            b2.nextBlock (c2);
            a2.nextBlock (d2);

            for (int n = 0; n < dsp::blockLength; ++n)
                samples[n] = secondOrderStep (0, samples[n], rows.c0[n], rows.c1[n], c2[n], rows.d1[n], d2[n]);
        }
    }

private:
    inline Value secondOrderStep (std::size_t i, Value x, double c0, double c1, double c2, double d1, double d2) noexcept
    {
        const Value y = c0 * x + z1[i];
        z1[i] = c1 * x - d1 * y + z2[i];
        z2[i] = c2 * x - d2 * y;
        return y;
    }
};
