#pragma once

#include "FractionalDelay.h"
#include "LinearRamp.h"

#include <algorithm>
#include <vector>

/** A single short echo per channel, added to the dry signal, in one of three spread modes. */
struct SlapbackDsp
{
    /** How the two echoes are placed. */
    enum Mode : int
    {
        mono = 0,   // both channels get the mean of the two echoes
        stereo = 1, // each channel its own echo at the same delay
        wide = 2    // the right echo 5 ms earlier than the left
    };

    LinearRamp level;
    LinearRamp delayL;
    std::vector<double> bufferL;
    int lengthL = 1;
    int writeIndexL = 0;
    LinearRamp delayR;
    std::vector<double> bufferR;
    int lengthR = 1;
    int writeIndexR = 0;
    int mode = stereo;
    double delayMs = 30.0;
    double rampTimeMs = 100.0;
    double sampleRate = 44100.0;

    /** The initial state for sampleRate (Hz): silent buffers, no delay, no echo. */
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        level = delayL = delayR = LinearRamp::at (0.0, sampleRate);
        bufferL = makeDelayBuffer (maxSeconds, sampleRate);
        bufferR = makeDelayBuffer (maxSeconds, sampleRate);
        lengthL = lengthR = (int) bufferL.size();
        writeIndexL = writeIndexR = 0;
        mode = stereo;
        delayMs = 30.0;
        rampTimeMs = 100.0;
    }

    /** Snaps the ramps and silences the buffers. */
    void reset() noexcept
    {
        level.snap();
        delayL.snap();
        delayR.snap();
        std::fill (bufferL.begin(), bufferL.end(), 0.0);
        std::fill (bufferR.begin(), bufferR.end(), 0.0);
    }

    /** Sets the echo delay in ms (30 to 300) and ramps both taps to it over 100 ms. */
    void setDelay (double newDelayMs) noexcept
    {
        delayMs = newDelayMs;
        rampTimeMs = 100.0;
        moveTaps();
    }

    /** Sets the spread mode and moves both taps to suit it. */
    void setMode (int newMode) noexcept
    {
        mode = newMode;
        moveTaps();
    }

    /** Processes 16 samples of both channels in place. */
    inline void processBlock (double* left, double* right) noexcept
    {
        double a[dsp::blockLength], dL[dsp::blockLength], dR[dsp::blockLength];
        level.nextBlock (a);
        delayL.nextBlock (dL);
        delayR.nextBlock (dR);

        double echoL[dsp::blockLength], echoR[dsp::blockLength];

        for (int i = 0; i < dsp::blockLength; ++i)
            echoL[i] = tap (bufferL, lengthL, writeIndexL, left[i], dL[i]);

        for (int i = 0; i < dsp::blockLength; ++i)
            echoR[i] = tap (bufferR, lengthR, writeIndexR, right[i], dR[i]);

        if (mode == Mode::mono)
        {
            for (int i = 0; i < dsp::blockLength; ++i)
                echoL[i] = echoR[i] = 0.5 * echoL[i] + 0.5 * echoR[i];
        }

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            left[i] = left[i] + a[i] * echoL[i];
            right[i] = right[i] + a[i] * echoR[i];
        }
    }

    /** Processes one sample of both channels in place. */
    inline void processSample (double& left, double& right) noexcept
    {
        const auto a = level.nextValue();
        const auto dL = delayL.nextValue();
        const auto dR = delayR.nextValue();

        auto echoL = tap (bufferL, lengthL, writeIndexL, left, dL);
        auto echoR = tap (bufferR, lengthR, writeIndexR, right, dR);

        if (mode == Mode::mono)
            echoL = echoR = 0.5 * echoL + 0.5 * echoR;

        left = left + a * echoL;
        right = right + a * echoR;
    }

    /** The longest echo in seconds. */
    static constexpr double maxSeconds = 0.3;

private:
    void moveTaps() noexcept
    {
        const auto seconds = rampTimeMs * 0.001;
        moveTap (delayL, delayMs * 0.001 * sampleRate, seconds);
        moveTap (delayR, (mode == Mode::wide ? delayMs - 5.0 : delayMs) * 0.001 * sampleRate, seconds);
    }

    void moveTap (LinearRamp& tapDelay, double samples, double seconds) const noexcept
    {
        if (rampTimeMs > 0.0)
            tapDelay.setTarget (samples, seconds);
        else
            tapDelay.setImmediately (samples);
    }

    static inline double tap (std::vector<double>& buffer, int length, int& writeIndex, double input, double delay) noexcept
    {
        buffer[(size_t) writeIndex] = input;
        const auto echo = readFractionalDelay (buffer.data(), length, writeIndex, delay);
        writeIndex = nextWriteIndex (writeIndex, length);
        return echo;
    }
};
