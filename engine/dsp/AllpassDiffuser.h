#pragma once

#include "FractionalDelay.h"
#include "LinearRamp.h"

/** A stereo allpass around a delay of ramped length: smears transients without colouring. */
struct AllpassDiffuser
{
    LinearRamp delay;
    double sampleRate = 44100.0;
    DelayBuffer<DoublePair> buffer; // both channels, left in lane 0
    int writeIndex = 0;
    LinearRamp gain;
    DoublePair state {}; // the value read back from each channel's buffer for the next sample

    /** The initial state for sampleRate (Hz): a delay of delayMs within a buffer of
        maxSeconds, gain 0.5, silent. */
    void prepare (double newSampleRate, double delayMs, double maxSeconds)
    {
        sampleRate = newSampleRate;
        delay = LinearRamp::at (delayMs * 0.001 * sampleRate, sampleRate);
        buffer.allocate (maxSeconds, sampleRate);
        writeIndex = 0;
        gain = LinearRamp::at (0.5, sampleRate);
        state = DoublePair {};
    }

    /** Silences the allpass and snaps its ramps. */
    void reset() noexcept
    {
        state = DoublePair {};
        delay.snap();
        gain.snap();
        buffer.clear();
    }

    /** Ramps the delay to delayMs. */
    void setDelayMs (double delayMs) noexcept
    {
        delay.setTarget (delayMs * 0.001 * sampleRate, dsp::moduleRampSeconds);
    }

    /** The coefficients, writes and taps of a block, planned ahead. */
    struct BlockPlan
    {
        double gains[dsp::blockLength];
        BlockWrites<DoublePair> writes;
        TapRow<DoublePair> taps;
        DoublePair state; // the allpass's state during the block: a local can stay in a register
    };

    /** Plans the next 16 samples. */
    inline void plan (BlockPlan& block) noexcept
    {
        gain.nextBlock (block.gains);
        block.writes = BlockWrites<DoublePair>::at (buffer, writeIndex);
        block.taps.follow (buffer, block.writes, delay);
        block.state = state;
    }

    /** Filters sample i of a planned block. */
    inline DoublePair step (BlockPlan& block, int i, DoublePair input) noexcept
    {
        auto& s = block.state;
        const auto [v, y] = tick (s, input, block.gains[i]);
        block.writes.write (i, v);
        s = block.taps.read (i);
        return y;
    }

    /** Moves on past a planned block, after its 16 steps. */
    inline void finish (const BlockPlan& block) noexcept
    {
        writeIndex = block.writes.finish (buffer);
        state = block.state;
    }

    /** Processes 16 stereo frames in place. */
    inline void processBlock (DoublePair* frames) noexcept
    {
        BlockPlan block;
        plan (block);

        for (int i = 0; i < dsp::blockLength; ++i)
            frames[i] = step (block, i, frames[i]);

        finish (block);
    }

    /** Processes one stereo frame in place. */
    inline void processSample (DoublePair& frame) noexcept
    {
        const auto g = gain.nextValue();
        const auto d = delay.nextValue();
        const auto [v, y] = tick (state, frame, g);
        buffer.write (writeIndex, v);
        state = readTap (buffer, locateDelay (buffer, writeIndex, d));
        writeIndex = buffer.next (writeIndex);
        frame = y;
    }

private:
    struct Tick
    {
        DoublePair stored; // goes into the buffer
        DoublePair output;
    };

    // One allpass step with state s; the caller then stores, and reads the next state.
    static inline Tick tick (DoublePair s, DoublePair x, double g) noexcept
    {
        const auto v = x + g * s;
        return { v, s - g * v };
    }
};
