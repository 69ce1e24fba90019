#pragma once

#include "FractionalDelay.h"
#include "LinearRamp.h"
#include "StereoOscillator.h"

/** A stereo delay whose length follows a sine oscillator, swinging between 0 and depth
    samples: a vibrato. Only the delayed signal comes out. */
struct ModulatedDelay
{
    /** The fixed character of one modulated delay. */
    struct Shape
    {
        double maxDelayMs;    // the largest swing in ms
        double bufferSeconds; // the buffers hold this much
        double initialRateHz; // the oscillator's rate until a rate is set (0 stands still)
        double omega;         // the rate the depth is computed for, in radians per second
        double phaseDegrees;  // both channels' initial phase offset
    };

    double maxDelayMs = 0.0;
    LinearRamp depth;
    DelayBuffer<DoublePair> buffer; // both channels, left in lane 0
    int writeIndex = 0;
    StereoOscillator oscillator;
    double sampleRate = 44100.0;
    double depthFactor = 0.0;
    double omega = 0.0;

    /** The initial state for sampleRate (Hz): silent buffers, no swing, oscillator at phase 0.
        A delay that reads another delay's buffer (see EnsembleDsp) keeps none of its own. */
    void prepare (double newSampleRate, const Shape& shape, bool ownBuffer = true)
    {
        sampleRate = newSampleRate;
        maxDelayMs = shape.maxDelayMs;
        depth = LinearRamp::at (0.0, sampleRate);

        if (ownBuffer)
            buffer.allocate (shape.bufferSeconds, sampleRate);
        else
            buffer = {};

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
        buffer.clear();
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

    /** Processes 16 stereo frames in place. */
    inline void processBlock (DoublePair* frames) noexcept
    {
        const auto writes = BlockWrites<DoublePair>::at (buffer, writeIndex);
        double d[dsp::blockLength];
        depth.nextBlock (d);

        // Each pair of samples is planned, written and read as the oscillator makes it, so
        // that this work hides the oscillator's latency. The delays do not depend on the
        // signal, and each sample is written before it is read, as one at a time.
        PairTapRow taps;
        DoublePair delays[2];
        oscillator.forEachValue ([&] (int i, DoublePair modulation) {
            delays[i % 2] = delaysFor (d[i], modulation);

            if (i % 2 == 1)
            {
                taps.planTwo (buffer, writes, i - 1, delays);

                for (const auto k : { i - 1, i })
                {
                    writes.write (k, frames[k]);
                    frames[k] = taps.read (k);
                }
            }
        });

        writeIndex = writes.finish (buffer);
    }

    // Delays that share one input and one buffer length can share a buffer (see EnsembleDsp):
    // the writer stores and advances, and every delay (the writer too) reads from its buffer.

    /** Stores the input of the next sample, before the reads from this buffer. */
    inline void write (DoublePair input) noexcept { buffer.write (writeIndex, input); }

    /** Moves on to the next sample, after the reads from this buffer. */
    inline void advance() noexcept { writeIndex = buffer.next (writeIndex); }

    /** The next single sample, read from the writer's buffer. */
    inline DoublePair readSampleFrom (const ModulatedDelay& writer) noexcept
    {
        const auto d = depth.nextValue();
        const auto delays = delaysFor (d, oscillator.nextValue());
        const auto& b = writer.buffer;
        return readPairTaps (b, locateDelay (b, writer.writeIndex, delays[0]), locateDelay (b, writer.writeIndex, delays[1]));
    }

    /** Processes one stereo frame in place. */
    inline void processSample (DoublePair& frame) noexcept
    {
        const auto d = depth.nextValue();
        const auto delays = delaysFor (d, oscillator.nextValue());

        buffer.write (writeIndex, frame);
        frame = readPairTaps (buffer, locateDelay (buffer, writeIndex, delays[0]), locateDelay (buffer, writeIndex, delays[1]));
        writeIndex = buffer.next (writeIndex);
    }

    /** The delays in samples for a depth d (samples) and an oscillator value (-1 to 1); lane
        by lane on pairs and quads. */
    template <typename Lanes, typename Depth>
    static inline Lanes delaysFor (Depth d, Lanes modulation) noexcept
    {
        return d * (0.5 * modulation + 0.5);
    }

private:
    void updateDepth() noexcept
    {
        auto swingMs = 1000.0 * depthFactor / omega;

        if (! (swingMs < maxDelayMs))
            swingMs = maxDelayMs - 1.0;

        depth.setTarget (swingMs * 0.001 * sampleRate, dsp::moduleRampSeconds);
    }
};
