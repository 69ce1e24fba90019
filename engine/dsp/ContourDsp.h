#pragma once

#include "LinearRamp.h"

#include <algorithm>
#include <cmath>

/** Two-band tone control: a fixed 700 Hz crossover splits each channel into low, band and
    high parts; the low and high parts get their own gains and the parts are summed again. */
struct ContourDsp
{
    LinearRamp lowGain;
    LinearRamp highGain;

    /** The crossover memory of both channels, left in lane 0. */
    struct Crossover
    {
        DoublePair low {}, band {}, high {};
    };

    Crossover crossover;
    double g = 0.0;
    double k = 5.0;
    double sampleRate = 44100.0;

    /** The initial state for sampleRate (Hz): both gains 1, silent crossover. */
    void prepare (double newSampleRate) noexcept
    {
        sampleRate = newSampleRate;
        lowGain = LinearRamp::at (1.0, sampleRate);
        highGain = LinearRamp::at (1.0, sampleRate);
        crossover = {};
        g = std::tan (crossoverHz (sampleRate) * dsp::pi / sampleRate);
        k = 5.0;
    }

    /** Snaps the gains and clears the crossover. */
    void reset() noexcept
    {
        lowGain.snap();
        highGain.snap();
        crossover = {};
    }

    /** The crossover frequency in Hz at sampleRate (Hz). */
    static double crossoverHz (double sampleRate) noexcept
    {
        // The recurrence turns unstable once g reaches 1 / k (below about 11.1 kHz), and rings
        // badly near it; below 22.05 kHz the crossover keeps the shape it has at 22.05 kHz.
        return std::min ({ 0.499 * sampleRate, 700.0, sampleRate * 700.0 / 22050.0 });
    }

    /** Processes 16 stereo frames in place. */
    inline void processBlock (DoublePair* frames) noexcept
    {
        double gainsLow[dsp::blockLength], gainsHigh[dsp::blockLength];
        lowGain.nextBlock (gainsLow);
        highGain.nextBlock (gainsHigh);

        auto state = crossover;

        for (int i = 0; i < dsp::blockLength; ++i)
            frames[i] = tick (state, frames[i], gainsLow[i], gainsHigh[i]);

        crossover = state;
    }

    /** Processes one stereo frame in place. */
    inline void processSample (DoublePair& frame) noexcept
    {
        const auto gainLow = lowGain.nextValue();
        const auto gainHigh = highGain.nextValue();
        frame = tick (crossover, frame, gainLow, gainHigh);
    }

private:
    inline DoublePair tick (Crossover& s, DoublePair x, double gainLow, double gainHigh) const noexcept
    {
        const auto band = s.band + 2.0 * g * s.high;
        const auto low = s.low + g * (s.band + band);
        const auto high = x - k * band - low;
        s = { low, band, high };
        return low * gainLow + k * band + high * gainHigh;
    }
};
