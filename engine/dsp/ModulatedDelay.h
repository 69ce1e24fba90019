#pragma once

#include "FractionalDelay.h"
#include "LinearRamp.h"
#include "StereoOscillator.h"

#include <algorithm>
#include <vector>

/** A stereo delay whose length follows a sine oscillator, swinging between 0 and depth
    samples: a vibrato. Only the delayed signal comes out. */
struct ModulatedDelay
{
    /** The fixed character of one modulated delay. */
    struct Shape
    {
        double maxDelayMs;      // the largest swing in ms
        double bufferSeconds;   // the buffers hold this much
        double initialRateHz;   // the oscillator's rate until a rate is set (0 stands still)
        double omega;           // the rate the depth is computed for, in radians per second
        double phaseDegrees;    // both channels' initial phase offset
    };

    double maxDelayMs = 0.0;
    LinearRamp depth;
    std::vector<double> bufferL, bufferR;
    int length = 1;
    int writeIndex = 0;
    StereoOscillator oscillator;
    double sampleRate = 44100.0;
    double depthFactor = 0.0;
    double omega = 0.0;

    /** The initial state for sampleRate (Hz): silent buffers, no swing, oscillator at phase 0. */
    void prepare (double newSampleRate, const Shape& shape)
    {
        sampleRate = newSampleRate;
        maxDelayMs = shape.maxDelayMs;
        depth = LinearRamp::at (0.0, sampleRate);
        bufferL = makeDelayBuffer (shape.bufferSeconds, sampleRate);
        bufferR = makeDelayBuffer (shape.bufferSeconds, sampleRate);
        length = (int) bufferL.size();
        writeIndex = 0;
        oscillator.prepare (sampleRate, shape.initialRateHz, shape.phaseDegrees);
        depthFactor = 0.0;
        omega = shape.omega;
    }

    /** Snaps every ramp, silences the buffers and restarts the oscillator at phase 0. */
    void reset() noexcept
    {
        depth.snap();
        oscillator.reset();
        std::fill (bufferL.begin(), bufferL.end(), 0.0);
        std::fill (bufferR.begin(), bufferR.end(), 0.0);
    }

    /** Sets the relative pitch swing (2^(cents / 1200) - 1) and ramps the depth to it. */
    void setDepthFactor (double newDepthFactor) noexcept
    {
        depthFactor = newDepthFactor;
        updateDepth();
    }

    /** Ramps the oscillator to rateHz, and the depth so that the pitch swing stays. */
    void setRate (double rateHz) noexcept
    {
        oscillator.setRate (rateHz);
        omega = rateHz * dsp::twoPi;
        updateDepth();
    }

    /** Processes 16 samples of both channels in place. */
    inline void processBlock (double* left, double* right) noexcept
    {
        double modulationL[dsp::blockLength], modulationR[dsp::blockLength];
        oscillator.nextBlock (modulationL, modulationR);
        processBlock (left, right, modulationL, modulationR);
    }

    /** Processes 16 samples of both channels in place, with the oscillator's next 16 values
        already taken (see StereoOscillator::nextBlocks). */
    inline void processBlock (double* left, double* right, const double* modulationL, const double* modulationR) noexcept
    {
        double d[dsp::blockLength], delayL[dsp::blockLength], delayR[dsp::blockLength];
        depth.nextBlock (d);

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            delayL[i] = delayFor (d[i], modulationL[i]);
            delayR[i] = delayFor (d[i], modulationR[i]);
        }

        for (int i = 0; i < dsp::blockLength; ++i)
            processDelays (left[i], right[i], delayL[i], delayR[i]);
    }

    /** Processes one sample of both channels in place. */
    inline void processSample (double& left, double& right) noexcept
    {
        const auto d = depth.nextValue();
        double modulationL, modulationR;
        oscillator.nextValue (modulationL, modulationR);
        processDelays (left, right, delayFor (d, modulationL), delayFor (d, modulationR));
    }

private:
    void updateDepth() noexcept
    {
        auto swingMs = 1000.0 * depthFactor / omega;

        if (! (swingMs < maxDelayMs))
            swingMs = maxDelayMs - 1.0;

        depth.setTarget (swingMs * 0.001 * sampleRate, dsp::moduleRampSeconds);
    }

    static inline double delayFor (double d, double modulation) noexcept
    {
        return d * (0.5 * modulation + 0.5);
    }

    inline void processDelays (double& left, double& right, double delayL, double delayR) noexcept
    {
        bufferL[(size_t) writeIndex] = left;
        bufferR[(size_t) writeIndex] = right;
        left = readFractionalDelay (bufferL.data(), length, writeIndex, delayL);
        right = readFractionalDelay (bufferR.data(), length, writeIndex, delayR);
        writeIndex = nextWriteIndex (writeIndex, length);
    }
};
