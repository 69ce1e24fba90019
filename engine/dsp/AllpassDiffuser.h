#pragma once

#include "FractionalDelay.h"
#include "LinearRamp.h"

#include <algorithm>
#include <vector>

/** A stereo allpass around a delay of ramped length: smears transients without colouring. */
struct AllpassDiffuser
{
    LinearRamp delay;
    double sampleRate = 44100.0;
    std::vector<double> bufferL, bufferR;
    int length = 1;
    int writeIndex = 0;
    LinearRamp gain;
    double stateL = 0.0;
    double stateR = 0.0;

    /** The initial state for sampleRate (Hz): a delay of delayMs within a buffer of
        maxSeconds, gain 0.5, silent. */
    void prepare (double newSampleRate, double delayMs, double maxSeconds)
    {
        sampleRate = newSampleRate;
        delay = LinearRamp::at (delayMs * 0.001 * sampleRate, sampleRate);
        bufferL = makeDelayBuffer (maxSeconds, sampleRate);
        bufferR = makeDelayBuffer (maxSeconds, sampleRate);
        length = (int) bufferL.size();
        writeIndex = 0;
        gain = LinearRamp::at (0.5, sampleRate);
        stateL = stateR = 0.0;
    }

    /** Silences the allpass and snaps its ramps. */
    void reset() noexcept
    {
        stateL = stateR = 0.0;
        delay.snap();
        gain.snap();
        std::fill (bufferL.begin(), bufferL.end(), 0.0);
        std::fill (bufferR.begin(), bufferR.end(), 0.0);
    }

    /** Ramps the delay to delayMs. */
    void setDelayMs (double delayMs) noexcept
    {
        delay.setTarget (delayMs * 0.001 * sampleRate, dsp::moduleRampSeconds);
    }

    /** Processes 16 samples of both channels in place. */
    inline void processBlock (double* left, double* right) noexcept
    {
        double g[dsp::blockLength], d[dsp::blockLength];
        gain.nextBlock (g);
        delay.nextBlock (d);

        for (int i = 0; i < dsp::blockLength; ++i)
            tick (left[i], right[i], g[i], d[i]);
    }

    /** Processes one sample of both channels in place. */
    inline void processSample (double& left, double& right) noexcept
    {
        const auto g = gain.nextValue();
        const auto d = delay.nextValue();
        tick (left, right, g, d);
    }

private:
    inline void tick (double& left, double& right, double g, double d) noexcept
    {
        const auto vL = left + g * stateL;
        const auto vR = right + g * stateR;
        left = stateL - g * vL;
        right = stateR - g * vR;

        bufferL[(size_t) writeIndex] = vL;
        bufferR[(size_t) writeIndex] = vR;
        stateL = readFractionalDelay (bufferL.data(), length, writeIndex, d);
        stateR = readFractionalDelay (bufferR.data(), length, writeIndex, d);
        writeIndex = nextWriteIndex (writeIndex, length);
    }
};
