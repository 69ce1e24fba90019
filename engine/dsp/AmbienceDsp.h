#pragma once

#include "AllpassDiffuser.h"
#include "FractionalDelay.h"
#include "LinearRamp.h"
#include "LinearSmoother.h"
#include "RampedFilter.h"
#include "RandomWalk.h"

#include <array>
#include <cstdint>

/** A reverberator added to the dry signal: four allpass diffusers per channel feed eight
    randomly modulated delay lines with damping, mixed back into each other. The even lines
    make the left reverb, the odd lines the right. */
struct AmbienceDsp
{
    static constexpr std::size_t numLines = 8;
    static constexpr std::size_t numDiffusers = 4;
    static constexpr std::size_t numLinePairs = numLines / 2;

    /** One value per line: pair p holds line 2p (a left line) in lane 0 and line 2p + 1 (a
        right line) in lane 1. */
    struct LineFrame
    {
        std::array<DoublePair, numLinePairs> pairs;
    };

    RandomWalks<numLines> walks;
    std::array<DelayBuffer<DoublePair>, numLinePairs> lines; // the lines in pairs, as LineFrame

    int writeIndex = 0;
    LinearSmoother feedbackGain;
    LinearRamp level;
    using Damping = RampedFilter<DoublePair, numLinePairs>;
    Damping damping; // one first-order low-pass per line
    std::array<AllpassDiffuser, numDiffusers> diffusers;
    LineFrame lineOutputs {};
    std::array<double, numLines> baseDelay {};
    std::array<double, numLines> modDepth {};
    double feedbackSum = 0.0;
    double wetScale = 1.414;
    double piOverSampleRate = 0.0;
    double sampleRate = 44100.0;

    /** The initial state for sampleRate (Hz): silent lines, new random walks drawn from random
        (which must outlive the record), no send level. */
    void prepare (double newSampleRate, RandomSource& random);

    /** Silences the network and restarts the random walks; keeps the size settings. */
    void reset();

    /** Sets the feedback gain (0.25 to 0.6, reached in 10 ms) and the diffusers' base delay
        in ms (they ramp to 2, 3, 7 and 11 times it). */
    void setSize (double feedback, double diffusionMs) noexcept;

    /** Ramps the damping low-pass to the coefficient t = tan(pi * f / sampleRate). */
    void setDamping (double t) noexcept;

    /** Processes 16 stereo frames in place. */
    inline void processBlock (DoublePair* frames) noexcept
    {
        AllpassDiffuser::BlockPlan diffuserPlans[numDiffusers];

        for (std::size_t d = 0; d < numDiffusers; ++d)
            diffusers[d].plan (diffuserPlans[d]);

        // The walks do not depend on the signal: finding every tap of the block first keeps
        // that work out of the network's sample-to-sample chain.
        BlockWrites<DoublePair> writes[numLinePairs]; // all lines share a length and a write index
        for (std::size_t p = 0; p < numLinePairs; ++p)
            writes[p] = BlockWrites<DoublePair>::at (lines[p], writeIndex);

        PairTapRow taps[numLinePairs];
        planLineTaps (writes, taps);

        // The block's feedback gains and damping coefficients, and the network's state in
        // locals while the block runs, where it can stay in registers.
        double feedback[dsp::blockLength];
        feedbackGain.forEachValue (dsp::blockLength, [&feedback] (int i, float value) { feedback[i] = (double) value; });
        Damping::FirstOrderRows coefficients;
        damping.nextFirstOrderRows (coefficients);
        auto memory = damping.z1;
        auto outputs = lineOutputs;
        auto sum = feedbackSum;

        DoublePair wet[dsp::blockLength];

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            auto diffused = frames[i];

            for (std::size_t d = 0; d < numDiffusers; ++d)
                diffused = diffusers[d].step (diffuserPlans[d], i, diffused);

            const auto passLine = [&writes, &taps, i] (std::size_t p, DoublePair input) {
                writes[p].write (i, input);
                return taps[p].read (i);
            };
            const auto damp = [&coefficients, &memory, i] (const LineFrame& reads, LineFrame& filtered) {
                for (std::size_t p = 0; p < numLinePairs; ++p)
                    filtered.pairs[p] = Damping::firstOrderStep (memory[p], reads.pairs[p], coefficients.c0[i], coefficients.c1[i], coefficients.d1[i]);
            };
            wet[i] = runNetwork (outputs, sum, diffused, feedback[i], passLine, damp);
        }

        damping.z1 = memory;
        lineOutputs = outputs;
        feedbackSum = sum;

        for (std::size_t p = 0; p < numLinePairs; ++p)
            writeIndex = writes[p].finish (lines[p]);

        for (std::size_t d = 0; d < numDiffusers; ++d)
            diffusers[d].finish (diffuserPlans[d]);

        double a[dsp::blockLength];
        level.nextBlock (a);
        const auto scale = wetScale;

        for (int i = 0; i < dsp::blockLength; ++i)
            frames[i] = frames[i] + a[i] * (wet[i] * scale);
    }

    /** Processes one stereo frame in place. */
    inline void processSample (DoublePair& frame) noexcept
    {
        auto wet = frame;

        for (auto& diffuser : diffusers)
            diffuser.processSample (wet);

        double walkValues[numLines];
        walks.nextValues (walkValues);

        double delays[numLines];
        for (std::size_t k = 0; k < numLines; ++k)
            delays[k] = walkValues[k] * modDepth[k] + baseDelay[k];

        const auto at = writeIndex;
        const auto passLine = [this, &delays, at] (std::size_t p, DoublePair input) {
            auto& line = lines[p];
            line.write (at, input);
            return readPairTaps (line, locateDelay (line, at, delays[2 * p]), locateDelay (line, at, delays[2 * p + 1]));
        };
        const auto damp = [this] (const LineFrame& reads, LineFrame& filtered) {
            damping.processFrame (reads.pairs.data(), filtered.pairs.data());
        };
        wet = runNetwork (lineOutputs, feedbackSum, wet, (double) feedbackGain.nextValue(), passLine, damp);
        writeIndex = lines[0].next (writeIndex);

        const auto scale = wetScale;
        const auto a = level.nextValue();
        frame = frame + a * (wet * scale);
    }

private:
    // Where the lines read in the next 16 samples, as the random walks move them; two line
    // pairs at a time (lanes 0 and 1 pair p, lanes 2 and 3 pair p + 1), in a buffer length they
    // all share.
    inline void planLineTaps (const BlockWrites<DoublePair>* writes, PairTapRow* taps) noexcept
    {
        DoubleQuad walkRows[numLines / 4][dsp::blockLength];
        walks.nextBlock (walkRows);

        constexpr auto frameBytes = sizeof (DoublePair);
        const auto longest = lines[0].longest;

        for (std::size_t p = 0; p < numLinePairs; p += 2)
        {
            const DoubleQuad depth { modDepth[2 * p], modDepth[2 * p + 1], modDepth[2 * p + 2], modDepth[2 * p + 3] };
            const DoubleQuad base { baseDelay[2 * p], baseDelay[2 * p + 1], baseDelay[2 * p + 2], baseDelay[2 * p + 3] };
            const auto lower = reinterpret_cast<std::uintptr_t> (writes[p].upper);
            const auto upper = reinterpret_cast<std::uintptr_t> (writes[p + 1].upper);
            const AddressQuad starts { lower, lower + sizeof (double), upper, upper + sizeof (double) };

            for (int i = 0; i < dsp::blockLength; ++i)
            {
                const auto delays = walkRows[p / 2][i] * depth + base;
                const auto planned = planQuadTaps<frameBytes> (delays, longest, starts + (std::uintptr_t) i * frameBytes);
                PairTapRow::store (planned, taps[p], i, taps[p + 1], i);
            }
        }
    }

    // One sample of the line network, from the diffused input to the unscaled wet sums, moving
    // the lines' outputs and their feedback sum on by a sample. passLine (p, input) stores the
    // input of line pair p and reads its delayed output; damp (reads, outputs) filters the
    // reads scaled by the feedback gain.
    template <typename PassLine, typename Damp>
    static inline DoublePair runNetwork (LineFrame& outputs, double& feedbackSum, DoublePair diffused, double feedback,
                                         PassLine&& passLine, Damp&& damp) noexcept
    {
        const auto input = diffused + feedbackSum;

        // Each line gets the input of its side less its own last output: with the feedback
        // sum that is the matrix 0.25 everywhere, -0.75 on the diagonal.
        LineFrame reads;

        for (std::size_t p = 0; p < numLinePairs; ++p)
            reads.pairs[p] = passLine (p, input - outputs.pairs[p]);

        for (auto& pair : reads.pairs)
            pair = feedback * pair;

        damp (reads, outputs);

        const auto& out = outputs.pairs;
        feedbackSum = 0.25 * (out[0][0] + out[0][1] + out[1][0] + out[1][1] + out[2][0] + out[2][1] + out[3][0] + out[3][1]);
        return out[0] + out[1] + out[2] + out[3];
    }
};
