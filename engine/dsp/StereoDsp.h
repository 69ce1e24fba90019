#pragma once

#include "LinearRamp.h"
#include "RampedFilter.h"

/** Mid/side width with a mono-bass high-pass on the side signal. Its step also mutes any
    value beyond +-200 that leaves it, the chain's guard against a blow-up. */
struct StereoDsp
{
    LinearRamp sideGain;
    RampedFilter<double, 1> sideFilter;
    double piOverSampleRate = 0.0;
    double sampleRate = 44100.0;

    /** The largest magnitude that leaves the Stereo step unmuted. */
    static constexpr double guardLimit = 200.0;

    /** The initial state for sampleRate (Hz): side gain 1, side filter passing everything. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        sideGain = LinearRamp::at (1.0, sampleRate);
        sideFilter.prepare (sampleRate);
        piOverSampleRate = dsp::pi / sampleRate;
    }

    /** Snaps the side gain; the side filter keeps its coefficients and memory. */
    void reset() noexcept { sideGain.snap(); }

    /** Ramps the side filter to a second-order Butterworth high-pass with t = tan(pi * f / sampleRate). */
    void setMonoBass (double t) noexcept
    {
        const auto k = 1.0 / (1.0 + 1.4142135623731 * t + t * t);
        const auto b0 = k;
        const auto b1 = -2.0 * k;
        const auto a1 = (t * t - 1.0) * 2.0 * k;
        const auto b2 = k;
        const auto a2 = (1.0 - 1.4142135623731 * t + t * t) * k;

        const auto isFirstOrder = b2 == 0.0 && a2 == 0.0;
        sideFilter.firstOrder = isFirstOrder;
        sideFilter.b0.setTarget (b0, dsp::moduleRampSeconds);
        sideFilter.b1.setTarget (b1, dsp::moduleRampSeconds);
        sideFilter.a1.setTarget (a1, dsp::moduleRampSeconds);

        if (! isFirstOrder)
        {
            sideFilter.b2.setTarget (b2, dsp::moduleRampSeconds);
            sideFilter.a2.setTarget (a2, dsp::moduleRampSeconds);
        }
    }

    /** Processes 16 stereo frames in place. */
    inline void processBlock (DoublePair* frames) noexcept
    {
        double a[dsp::blockLength], mid[dsp::blockLength], side[dsp::blockLength];
        sideGain.nextBlock (a);

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            mid[i] = (frames[i][0] + frames[i][1]) * 0.5;
            side[i] = (frames[i][0] - frames[i][1]) * a[i];
        }

        sideFilter.processBlock (side);

        for (int i = 0; i < dsp::blockLength; ++i)
            frames[i] = recombine (mid[i], side[i]);
    }

    /** Processes one stereo frame in place. */
    inline void processSample (DoublePair& frame) noexcept
    {
        const auto a = sideGain.nextValue();
        const auto mid = (frame[0] + frame[1]) * 0.5;
        auto side = (frame[0] - frame[1]) * a;
        sideFilter.processFrame (&side, &side);
        frame = recombine (mid, side);
    }

private:
    static inline DoublePair recombine (double mid, double side) noexcept
    {
        const DoublePair out { mid + side, mid - side };
        const auto outside = out > guardLimit || out < -guardLimit;
        return outside ? DoublePair {} : out;
    }
};
