#pragma once

#include "FractionalDelay.h"
#include "LinearRamp.h"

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
    DelayBuffer<double> bufferL;
    int writeIndexL = 0;
    LinearRamp delayR;
    DelayBuffer<double> bufferR;
    int writeIndexR = 0;
    int mode = stereo;
    double delayMs = 30.0;
    double rampTimeMs = 100.0;
    double sampleRate = 44100.0;

    /** The longest echo in seconds. */
    static constexpr double maxSeconds = 0.3;

    /** The initial state for sampleRate (Hz): silent buffers, no delay, no echo. */
    void prepare (double newSampleRate)
    {
        sampleRate = newSampleRate;
        level = delayL = delayR = LinearRamp::at (0.0, sampleRate);
        bufferL.allocate (maxSeconds, sampleRate);
        bufferR.allocate (maxSeconds, sampleRate);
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
        bufferL.clear();
        bufferR.clear();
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

    /** Processes 16 stereo frames in place. */
    inline void processBlock (DoublePair* frames) noexcept
    {
        double a[dsp::blockLength];
        level.nextBlock (a);

        const auto writesL = BlockWrites<double>::at (bufferL, writeIndexL);
        const auto writesR = BlockWrites<double>::at (bufferR, writeIndexR);
        TapRow<double> tapsL, tapsR;
        tapsL.follow (bufferL, writesL, delayL);
        tapsR.follow (bufferR, writesR, delayR);
        const auto isMono = mode == Mode::mono;

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            writesL.write (i, frames[i][0]);
            writesR.write (i, frames[i][1]);
            const auto echoL = tapsL.read (i);
            const auto echoR = tapsR.read (i);
            frames[i] = addEcho (frames[i], a[i], echoL, echoR, isMono);
        }

        writeIndexL = writesL.finish (bufferL);
        writeIndexR = writesR.finish (bufferR);
    }

    /** Processes one stereo frame in place. */
    inline void processSample (DoublePair& frame) noexcept
    {
        const auto a = level.nextValue();
        const auto dL = delayL.nextValue();
        const auto dR = delayR.nextValue();

        bufferL.write (writeIndexL, frame[0]);
        bufferR.write (writeIndexR, frame[1]);
        const auto echoL = readFractionalDelay (bufferL, writeIndexL, dL);
        const auto echoR = readFractionalDelay (bufferR, writeIndexR, dR);
        writeIndexL = bufferL.next (writeIndexL);
        writeIndexR = bufferR.next (writeIndexR);
        frame = addEcho (frame, a, echoL, echoR, mode == Mode::mono);
    }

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

    static inline DoublePair addEcho (DoublePair input, double a, double echoL, double echoR, bool isMono) noexcept
    {
        if (isMono)
            echoL = echoR = 0.5 * echoL + 0.5 * echoR;

        return input + a * DoublePair { echoL, echoR };
    }
};
