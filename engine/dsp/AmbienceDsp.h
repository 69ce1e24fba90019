#pragma once

#include "AllpassDiffuser.h"
#include "FractionalDelay.h"
#include "LinearRamp.h"
#include "LinearSmoother.h"
#include "RampedFilter.h"
#include "RandomWalk.h"

#include <array>
#include <vector>

/** A reverberator added to the dry signal: four allpass diffusers per channel feed eight
    randomly modulated delay lines with damping, mixed back into each other. The even lines
    make the left reverb, the odd lines the right. */
struct AmbienceDsp
{
    static constexpr int numLines = 8;
    static constexpr int numDiffusers = 4;

    std::array<RandomWalk, numLines> walks;
    std::array<std::vector<double>, numLines> lines;
    int lineLength = 1;
    int writeIndex = 0;
    LinearSmoother feedbackGain;
    LinearRamp level;
    RampedFilter<numLines> damping;
    std::array<AllpassDiffuser, numDiffusers> diffusers;
    std::array<double, numLines> lineOutputs {};
    std::array<double, numLines> baseDelay {};
    std::array<double, numLines> modDepth {};
    double feedbackSum = 0.0;
    double wetScale = 1.414;
    double piOverSampleRate = 0.0;
    double sampleRate = 44100.0;

    /** The initial state for sampleRate (Hz): silent lines, new random walks, no send level. */
    void prepare (double newSampleRate);

    /** Silences the network and restarts the random walks; keeps the size settings. */
    void reset();

    /** Sets the feedback gain (0.25 to 0.6, reached in 10 ms) and the diffusers' base delay
        in ms (they ramp to 2, 3, 7 and 11 times it). */
    void setSize (double feedback, double diffusionMs) noexcept;

    /** Ramps the damping low-pass to the coefficient t = tan(pi * f / sampleRate). */
    void setDamping (double t) noexcept;

    /** Processes 16 samples of both channels in place. */
    inline void processBlock (double* left, double* right) noexcept
    {
        double diffusedL[dsp::blockLength], diffusedR[dsp::blockLength];
        std::copy (left, left + dsp::blockLength, diffusedL);
        std::copy (right, right + dsp::blockLength, diffusedR);

        for (auto& diffuser : diffusers)
            diffuser.processBlock (diffusedL, diffusedR);

        double wetL[dsp::blockLength], wetR[dsp::blockLength];

        for (int i = 0; i < dsp::blockLength; ++i)
            runNetwork (diffusedL[i], diffusedR[i], wetL[i], wetR[i]);

        double a[dsp::blockLength];
        level.nextBlock (a);
        const auto scale = wetScale;

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            left[i] = left[i] + a[i] * (wetL[i] * scale);
            right[i] = right[i] + a[i] * (wetR[i] * scale);
        }
    }

    /** Processes one sample of both channels in place. */
    inline void processSample (double& left, double& right) noexcept
    {
        auto diffusedL = left, diffusedR = right;

        for (auto& diffuser : diffusers)
            diffuser.processSample (diffusedL, diffusedR);

        double wetL, wetR;
        runNetwork (diffusedL, diffusedR, wetL, wetR);

        const auto scale = wetScale;
        const auto a = level.nextValue();
        left = left + a * (wetL * scale);
        right = right + a * (wetR * scale);
    }

private:
    // One sample of the line network, from the diffused input to the unscaled wet sums.
    inline void runNetwork (double diffusedL, double diffusedR, double& wetL, double& wetR) noexcept
    {
        const auto inputL = diffusedL + feedbackSum;
        const auto inputR = diffusedR + feedbackSum;

        std::array<double, numLines> delays;

        for (int k = 0; k < numLines; ++k)
            delays[(size_t) k] = walks[(size_t) k].nextValue() * modDepth[(size_t) k] + baseDelay[(size_t) k];

        std::array<double, numLines> reads;

        for (int k = 0; k < numLines; ++k)
        {
            auto& line = lines[(size_t) k];
            line[(size_t) writeIndex] = ((k & 1) == 0 ? inputL : inputR) - lineOutputs[(size_t) k];
            reads[(size_t) k] = readFractionalDelay (line.data(), lineLength, writeIndex, delays[(size_t) k]);
        }

        writeIndex = nextWriteIndex (writeIndex, lineLength);

        const auto feedback = (double) feedbackGain.nextValue();

        for (auto& r : reads)
            r = feedback * r;

        damping.processFrame (reads.data(), lineOutputs.data());

        const auto& out = lineOutputs;
        wetL = out[0] + out[2] + out[4] + out[6];
        wetR = out[1] + out[3] + out[5] + out[7];
        feedbackSum = 0.25 * (out[0] + out[1] + out[2] + out[3] + out[4] + out[5] + out[6] + out[7]);
    }
};
