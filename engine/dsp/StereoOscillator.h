#pragma once

#include "LinearRamp.h"

#include <cmath>
#include <cstddef>

/** A sine oscillator read at two phase offsets, one per channel. Each offset p is the
    coefficient pair (cos p, sin p): sine * cos p + cosine * sin p is the sine at phase + p. */
struct StereoOscillator
{
    LinearRamp phaseIncrement;
    LinearRamp sinCoefL, sinCoefR, cosCoefL, cosCoefR;
    double sine = 0.0;
    double cosine = 1.0;
    double radiansPerSamplePerHz = 0.0;

    /** Runs at rateHz with both channels at phaseDegrees, for sampleRate (Hz). */
    void prepare (double sampleRate, double rateHz, double phaseDegrees) noexcept
    {
        radiansPerSamplePerHz = dsp::twoPi / sampleRate;
        phaseIncrement = LinearRamp::at (rateHz * radiansPerSamplePerHz, sampleRate);

        const auto phase = dsp::degreesToRadians (phaseDegrees);
        sinCoefL = sinCoefR = LinearRamp::at (std::cos (phase), sampleRate);
        cosCoefL = cosCoefR = LinearRamp::at (std::sin (phase), sampleRate);
        sine = 0.0;
        cosine = 1.0;
    }

    /** Snaps every ramp and restarts at phase 0. */
    void reset() noexcept
    {
        for (auto* ramp : { &phaseIncrement, &sinCoefL, &sinCoefR, &cosCoefL, &cosCoefR })
            ramp->snap();

        sine = 0.0;
        cosine = 1.0;
    }

    /** Ramps the rate to rateHz. */
    void setRate (double rateHz) noexcept
    {
        phaseIncrement.setTarget (radiansPerSamplePerHz * rateHz, dsp::moduleRampSeconds);
    }

    /** Ramps the right channel to run the given degrees ahead of phase 0. */
    void setRightPhase (double degrees) noexcept
    {
        const auto phase = dsp::degreesToRadians (degrees);
        sinCoefR.setTarget (std::cos (phase), dsp::moduleRampSeconds);
        cosCoefR.setTarget (std::sin (phase), dsp::moduleRampSeconds);
    }

    /** Writes the next 16 values of both channels' sines (-1 to 1). */
    inline void nextBlock (double* left, double* right) noexcept
    {
        StereoOscillator* self[] = { this };
        double* lefts[] = { left };
        double* rights[] = { right };
        nextBlocks<1> (self, lefts, rights);
    }

    /** Writes the next 16 values of N oscillators at once. Their recurrences are independent,
        so running them side by side hides each one's latency behind the others. */
    template <std::size_t N>
    static inline void nextBlocks (StereoOscillator* const* oscillators, double* const* lefts, double* const* rights) noexcept
    {
        double w[N][dsp::blockLength];
        double sines[N][dsp::blockLength], cosines[N][dsp::blockLength];
        double s[N], c[N];

        for (std::size_t o = 0; o < N; ++o)
        {
            oscillators[o]->phaseIncrement.nextBlock (w[o]);
            s[o] = oscillators[o]->sine;
            c[o] = oscillators[o]->cosine;
        }

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            for (std::size_t o = 0; o < N; ++o)
            {
                advance (s[o], c[o], w[o][i]);
                sines[o][i] = s[o];
                cosines[o][i] = c[o];
            }
        }

        for (std::size_t o = 0; o < N; ++o)
        {
            auto& osc = *oscillators[o];
            osc.sine = s[o];
            osc.cosine = c[o];
            osc.mixBlock (osc.sinCoefL, osc.cosCoefL, sines[o], cosines[o], lefts[o]);
            osc.mixBlock (osc.sinCoefR, osc.cosCoefR, sines[o], cosines[o], rights[o]);
        }
    }

    /** The next value of both channels' sines. */
    inline void nextValue (double& left, double& right) noexcept
    {
        const auto w = phaseIncrement.nextValue();
        const auto aL = sinCoefL.nextValue();
        const auto aR = sinCoefR.nextValue();
        const auto bL = cosCoefL.nextValue();
        const auto bR = cosCoefR.nextValue();

        advance (sine, cosine, w);
        left = sine * aL + cosine * bL;
        right = sine * aR + cosine * bR;
    }

private:
    // A rotation that uses the new sine at once, which keeps the amplitude from drifting.
    static inline void advance (double& s, double& c, double w) noexcept
    {
        s = s + w * c;
        c = c - w * s;
    }

    static inline void mixBlock (LinearRamp& sinCoef, LinearRamp& cosCoef, const double* sines, const double* cosines, double* out) noexcept
    {
        double a[dsp::blockLength], b[dsp::blockLength];
        sinCoef.nextBlock (a);
        cosCoef.nextBlock (b);

        for (int i = 0; i < dsp::blockLength; ++i)
            out[i] = sines[i] * a[i] + cosines[i] * b[i];
    }
};
