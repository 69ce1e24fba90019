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

    /** The gains of the next sample, left in lane 0. */
    inline DoublePair nextGains() noexcept
    {
        const auto modulation = oscillator.nextValue();
        const auto s = scale.nextValue();
        const auto o = offset.nextValue();
        return gainFor (modulation, s, o);
    }

    /** The gain for an oscillator value (-1 to 1) with scale s and offset o; lane by lane
        on pairs and quads. */
    template <typename Lanes, typename Factor>
    static inline Lanes gainFor (Lanes modulation, Factor s, Factor o) noexcept
    {
        return (0.5 * modulation + 0.5) * s + o;
    }
};
