#pragma once

#include "LinearRamp.h"

#include <array>
#include <cstddef>

/** A first- or second-order filter (transposed direct form II) over N parallel channels,
    whose five coefficients move by linear ramps. A new filter passes its input unchanged. */
template <std::size_t N>
struct RampedFilter
{
    LinearRamp b0, b1, b2, a1, a2;
    std::array<double, N> z1 {};
    std::array<double, N> z2 {};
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
        z1.fill (0.0);
        z2.fill (0.0);
    }

    /** Jumps every coefficient to its target. */
    void snapCoefficients() noexcept
    {
        for (auto* ramp : { &b0, &b1, &b2, &a1, &a2 })
            ramp->snap();
    }

    /** The coefficients of one sample; b2 and a2 only move in second order. */
    struct Coefficients
    {
        double b0, b1, b2, a1, a2;
    };

    /** Takes the next value of each coefficient ramp. */
    inline Coefficients nextCoefficients (bool isFirstOrder) noexcept
    {
        Coefficients c {};
        c.b0 = b0.nextValue();
        c.b1 = b1.nextValue();
        c.a1 = a1.nextValue();

        if (! isFirstOrder)
        {
            c.b2 = b2.nextValue();
            c.a2 = a2.nextValue();
        }

        return c;
    }

    /** Filters one value of channel with the given coefficients. */
    inline double processValue (std::size_t channel, double x, const Coefficients& c, bool isFirstOrder) noexcept
    {
        const auto y = c.b0 * x + z1[channel];

        if (isFirstOrder)
        {
            z1[channel] = c.b1 * x - c.a1 * y;
        }
        else
        {
            z1[channel] = c.b1 * x - c.a1 * y + z2[channel];
            z2[channel] = c.b2 * x - c.a2 * y;
        }

        return y;
    }

    /** Advances the coefficients by one sample and filters one frame of N channels; in and
        out may be the same array. */
    inline void processFrame (const double* in, double* out) noexcept
    {
        const auto isFirstOrder = firstOrder;
        const auto c = nextCoefficients (isFirstOrder);

        for (std::size_t channel = 0; channel < N; ++channel)
            out[channel] = processValue (channel, in[channel], c, isFirstOrder);
    }

    /** Filters 16 samples of a one-channel filter in place, the coefficients advancing per sample. */
    inline void processBlock (double* samples) noexcept
    {
        static_assert (N == 1, "the coefficients advance once per frame of all channels");

        const auto isFirstOrder = firstOrder;
        double rows[5][dsp::blockLength];
        b0.nextBlock (rows[0]);
        b1.nextBlock (rows[1]);
        a1.nextBlock (rows[3]);

        if (! isFirstOrder)
        {
            b2.nextBlock (rows[2]);
            a2.nextBlock (rows[4]);
        }

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            const Coefficients c { rows[0][i], rows[1][i], isFirstOrder ? 0.0 : rows[2][i], rows[3][i], isFirstOrder ? 0.0 : rows[4][i] };
            samples[i] = processValue (0, samples[i], c, isFirstOrder);
        }
    }
};
