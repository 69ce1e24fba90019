#pragma once

#include "LinearRamp.h"
#include "StereoOscillator.h"

/** A slow sine that moves a stereo gain between offset and offset + scale. */
struct GainModulator
{
    StereoOscillator oscillator;
    LinearRamp scale;
    LinearRamp offset;

    /** The initial state for sampleRate (Hz): 3 Hz between 0.9 and 1.0, both channels at
        phaseDegrees. */
    void prepare (double sampleRate, double phaseDegrees) noexcept
    {
        oscillator.prepare (sampleRate, 3.0, phaseDegrees);
        scale = LinearRamp::at (0.1, sampleRate);
        offset = LinearRamp::at (0.9, sampleRate);
    }

    /** Snaps every ramp and restarts the sine at phase 0. */
    void reset() noexcept
    {
        oscillator.reset();
        scale.snap();
        offset.snap();
    }

    /** Turns the oscillator's next 16 values, already taken (see StereoOscillator::nextBlocks),
        into the gains, in place. */
    inline void gainsFromModulation (DoublePair* gains) noexcept
    {
        // Scale and offset never move in the Ensemble; resting, they stay in registers.
        if (! (scale.isMoving() || offset.isMoving()))
        {
            for (int i = 0; i < dsp::blockLength; ++i)
                gains[i] = gainFor (gains[i], scale.current, offset.current);

            return;
        }

        double s[dsp::blockLength], o[dsp::blockLength];
        scale.nextBlock (s);
        offset.nextBlock (o);

        for (int i = 0; i < dsp::blockLength; ++i)
            gains[i] = gainFor (gains[i], s[i], o[i]);
    }

    /** The gains of the next sample, left in lane 0. */
    inline DoublePair nextGains() noexcept
    {
        const auto modulation = oscillator.nextValue();
        const auto s = scale.nextValue();
        const auto o = offset.nextValue();
        return gainFor (modulation, s, o);
    }

private:
    static inline DoublePair gainFor (DoublePair modulation, double s, double o) noexcept
    {
        return (0.5 * modulation + 0.5) * s + o;
    }
};
