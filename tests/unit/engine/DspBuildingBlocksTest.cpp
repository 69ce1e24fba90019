#include "FractionalDelay.h"
#include "LinearRamp.h"
#include "RampedFilter.h"
#include "RandomWalk.h"
#include "StereoOscillator.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

TEST (LinearRamp, MovesLinearlyForTheGivenTimeAndThenHolds)
{
    auto ramp = LinearRamp::at (1.0, 44100.0);
    ramp.setTarget (0.0, 0.1);

    EXPECT_EQ (ramp.nextValue(), 1.0); // the old value comes first

    int samples = 1;
    while (ramp.isMoving() && samples < 10000)
    {
        const auto expected = 1.0 - samples / 4410.0;
        EXPECT_NEAR (ramp.nextValue(), expected, 1e-9);
        ++samples;
    }

    EXPECT_EQ (samples, 4410);
    EXPECT_EQ (ramp.nextValue(), 0.0);
    EXPECT_EQ (ramp.current, 0.0);
}

TEST (LinearRamp, BlockAndSampleFormsGiveTheSameValues)
{
    // Ramps that end inside a block, rise, fall, hold, or carry a NaN target.
    for (const auto target : { 0.3, -2.0, 1.0, std::numeric_limits<double>::quiet_NaN() })
    {
        auto block = LinearRamp::at (1.0, 1000.0);
        block.setTarget (target, 0.021);
        auto single = block;

        for (int b = 0; b < 4; ++b)
        {
            double values[dsp::blockLength];
            block.nextBlock (values);

            for (double value : values)
            {
                const auto expected = single.nextValue();
                EXPECT_TRUE (value == expected || (std::isnan (value) && std::isnan (expected))) << "target " << target;
            }
        }
    }
}

TEST (LinearRamp, ArrivesFromWhereverItIsWhenRetargeted)
{
    auto ramp = LinearRamp::at (0.0, 100.0);
    ramp.setTarget (1.0, 1.0);

    for (int i = 0; i < 50; ++i)
        ramp.nextValue();

    ramp.setTarget (0.0, 0.1); // from 0.5 to 0 in 10 samples
    EXPECT_NEAR (ramp.step, -0.05, 1e-12);

    for (int i = 0; i < 10; ++i)
        ramp.nextValue();

    EXPECT_EQ (ramp.current, 0.0);
}

namespace
{
// A delay buffer holding the given samples at indices 0 to length - 1.
DelayBuffer<double> bufferOf (const std::vector<double>& samples)
{
    DelayBuffer<double> buffer;
    buffer.allocate ((double) samples.size() - 1.0, 1.0);

    for (size_t i = 0; i < samples.size(); ++i)
        buffer.write ((int) i, samples[i]);

    return buffer;
}
} // namespace

TEST (ReadFractionalDelay, InterpolatesTowardsTheOlderSample)
{
    const auto buffer = bufferOf ({ 10.0, 20.0, 30.0, 40.0, 50.0 });
    ASSERT_EQ (buffer.length, 5);

    struct Case { int writeIndex; double delay; double expected; };
    for (const auto& c : { Case { 2, 0.0, 30.0 },    // the sample just written
                           Case { 2, 1.0, 20.0 },
                           Case { 2, 1.25, 17.5 },   // a quarter of the way to the one before
                           Case { 0, 0.5, 30.0 },    // wraps: between index 0 and index 4
                           Case { 1, 2.5, 45.0 } })
        EXPECT_DOUBLE_EQ (readFractionalDelay (buffer, c.writeIndex, c.delay), c.expected)
            << "write index " << c.writeIndex << ", delay " << c.delay;
}

TEST (ReadFractionalDelay, KeepsTheDelayInsideTheBuffer)
{
    const auto buffer = bufferOf ({ 1.0, 2.0, 3.0, 4.0 });
    const auto nan = std::numeric_limits<double>::quiet_NaN();
    const auto inf = std::numeric_limits<double>::infinity();

    struct Case { double delay; double expected; };
    for (const auto& c : { Case { -0.5, 3.0 }, Case { -1e12, 3.0 }, Case { nan, 3.0 }, Case { -inf, 3.0 },
                           Case { 3.0, 4.0 }, Case { 3.29, 4.0 }, Case { 1e12, 4.0 }, Case { inf, 4.0 } })
    {
        const auto tap = locateDelay (buffer, 2, c.delay);
        EXPECT_GE (tap.newer - 1, 0);
        EXPECT_LT (tap.newer, (int) buffer.storage.size());
        EXPECT_EQ (readFractionalDelay (buffer, 2, c.delay), c.expected) << "delay " << c.delay;
    }
}

TEST (ReadFractionalDelay, EveryFormFollowsTheFormulaExactly)
{
    std::vector<double> samples (97);
    for (size_t i = 0; i < samples.size(); ++i)
        samples[i] = std::sin ((double) i * 0.37) * 3.1;

    auto buffer = bufferOf (samples);
    const int length = buffer.length;
    ASSERT_EQ (length, 97);

    DelayBuffer<DoublePair> stereo;
    stereo.allocate (96.0, 1.0);
    for (int i = 0; i < length; ++i)
        stereo.write (i, DoublePair { samples[(size_t) i], -samples[(size_t) i] });

    // Rows are planned for blocks that do not run past the end here; the blocks that do are
    // checked against the one-sample path below.
    for (int w = 0; w + dsp::blockLength <= length; w += 7)
    {
        double delays[dsp::blockLength];
        for (int i = 0; i < dsp::blockLength; ++i)
            delays[i] = 0.731 * ((w + 6 * i) % 131); // up to 95.03 of at most 96

        // A row planned at w reads sample i at write position w + i.
        const auto writes = BlockWrites<double>::at (buffer, w);
        TapRow<double> row;
        row.plan (buffer, writes, delays);

        DoublePair pairDelays[dsp::blockLength];
        for (int i = 0; i < dsp::blockLength; ++i)
            pairDelays[i] = DoublePair { delays[i], 0.0 };

        PairTapRow pairRow;
        pairRow.plan (stereo, BlockWrites<DoublePair>::at (stereo, w), pairDelays);

        // A held delay plans what 16 equal delays plan.
        TapRow<double> held, equal;
        held.hold (buffer, writes, delays[3]);
        const std::vector<double> sameDelays (dsp::blockLength, delays[3]);
        equal.plan (buffer, writes, sameDelays.data());

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            EXPECT_EQ (held.newer[i], equal.newer[i]);
            EXPECT_EQ (held.fraction[i], equal.fraction[i]);
        }

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            const auto at = (w + i) % length;
            const auto delay = delays[i];
            const auto whole = (int) delay;
            const auto f = delay - whole;
            const auto j = (at + length - whole) % length;
            const auto k = (length + j - 1) % length;
            const auto expected = samples[(size_t) j] + f * (samples[(size_t) k] - samples[(size_t) j]);

            EXPECT_EQ (readFractionalDelay (buffer, at, delay), expected);
            EXPECT_EQ (row.read (i), expected);

            const auto pair = readPairTaps (stereo, locateDelay (stereo, at, delay), locateDelay (stereo, at, 0.0));
            EXPECT_EQ (pair[0], expected);
            EXPECT_EQ (pair[1], -samples[(size_t) at]);
            EXPECT_EQ (pairRow.read (i)[0], pair[0]);
            EXPECT_EQ (pairRow.read (i)[1], pair[1]);
        }
    }
}

TEST (BlockWrites, BlocksReadWhatSingleSamplesRead)
{
    // Blocks that start anywhere in the buffer, in buffers shorter than a block too, with
    // delays in and out of range: each block's reads and the buffer it leaves behind match
    // the same samples written and read one at a time.
    std::srand (11);
    const auto random = [] (double low, double high) { return low + (high - low) * std::rand() / RAND_MAX; };

    for (const auto length : { 1, 5, 15, 16, 17, 40, 97 })
    {
        DelayBuffer<DoublePair> blocks, samples;
        blocks.allocate ((double) length - 1.0, 1.0);
        samples.allocate ((double) length - 1.0, 1.0);
        ASSERT_EQ (blocks.length, length);

        int blockIndex = 0, sampleIndex = 0;

        for (int block = 0; block < 3 * length + 5; ++block)
        {
            DoublePair frames[dsp::blockLength], delays[dsp::blockLength];
            for (int i = 0; i < dsp::blockLength; ++i)
            {
                frames[i] = DoublePair { random (-1.0, 1.0), random (-1.0, 1.0) };
                delays[i] = DoublePair { random (-1.0, length + 1.0), i == 5 ? std::nan ("") : random (0.0, length - 1.0) };
            }

            const auto writes = BlockWrites<DoublePair>::at (blocks, blockIndex);
            PairTapRow pairTaps;
            pairTaps.plan (blocks, writes, delays);
            TapRow<DoublePair> taps;
            double laneZero[dsp::blockLength];
            for (int i = 0; i < dsp::blockLength; ++i)
                laneZero[i] = delays[i][0];
            taps.plan (blocks, writes, laneZero);

            for (int i = 0; i < dsp::blockLength; ++i)
            {
                writes.write (i, frames[i]);
                samples.write (sampleIndex, frames[i]);

                const auto tap0 = locateDelay (samples, sampleIndex, delays[i][0]);
                const auto expected = readPairTaps (samples, tap0, locateDelay (samples, sampleIndex, delays[i][1]));
                const auto read = pairTaps.read (i);
                ASSERT_EQ (read[0], expected[0]) << "length " << length << ", block " << block << ", sample " << i;
                ASSERT_EQ (read[1], expected[1]) << "length " << length << ", block " << block << ", sample " << i;
                ASSERT_EQ (taps.read (i)[0], readTap (samples, tap0)[0]);

                sampleIndex = samples.next (sampleIndex);
            }

            blockIndex = writes.finish (blocks);
            ASSERT_EQ (blockIndex, sampleIndex);

            for (int k = 0; k < 2 * length; ++k)
                ASSERT_TRUE (blocks.storage[(size_t) k][0] == samples.storage[(size_t) k][0] && blocks.storage[(size_t) k][1] == samples.storage[(size_t) k][1])
                    << "length " << length << ", frame " << k;

            // A few single samples between blocks move the next block's start.
            for (int k = 0; k < block % 3; ++k)
            {
                const DoublePair frame { random (-1.0, 1.0), random (-1.0, 1.0) };
                blocks.write (blockIndex, frame);
                samples.write (sampleIndex, frame);
                blockIndex = blocks.next (blockIndex);
                sampleIndex = samples.next (sampleIndex);
            }
        }
    }
}

TEST (DelayBuffer, HoldsTheLongestDelayAndOneSampleMore)
{
    EXPECT_EQ (delayBufferLength (0.3, 44100.0), 13231);
    EXPECT_EQ (delayBufferLength (0.1, 44100.0), 4411);
    EXPECT_EQ (delayBufferLength (0.02, 44100.0), 883);
    EXPECT_EQ (delayBufferLength (0.008, 44100.0), 354);
    EXPECT_EQ (delayBufferLength (0.09327191610920471, 44100.0), 4115);
    EXPECT_EQ (delayBufferLength (0.046635958054602356, 44100.0), 2058);
}

TEST (RampedFilter, NewFilterPassesItsInputUnchanged)
{
    RampedFilter<double, 8> filter;
    filter.prepare (44100.0);
    double frame[8] = { 1.0, -2.0, 0.5, 1e-3, 7.0, -7.0, 0.0, 3.25 };
    double out[8];

    for (int n = 0; n < 3; ++n)
    {
        filter.processFrame (frame, out);

        for (int c = 0; c < 8; ++c)
            EXPECT_EQ (out[c], frame[c]);
    }
}

TEST (RampedFilter, SecondOrderFollowsTransposedDirectFormTwo)
{
    RampedFilter<double, 1> filter;
    filter.prepare (10.0);
    filter.firstOrder = false;
    filter.b0.setImmediately (0.5);
    filter.b1.setImmediately (0.25);
    filter.b2.setImmediately (0.125);
    filter.a1.setImmediately (-0.5);
    filter.a2.setImmediately (0.25);

    // y[n] = 0.5 x[n] + 0.25 x[n-1] + 0.125 x[n-2] + 0.5 y[n-1] - 0.25 y[n-2], impulse in
    const double expected[] = { 0.5, 0.5, 0.25, 0.0, -0.0625 };
    double block[16] = { 1.0 };
    filter.processBlock (block);

    for (int n = 0; n < 5; ++n)
        EXPECT_DOUBLE_EQ (block[n], expected[n]) << "sample " << n;
}

TEST (RandomSource, DrawsWhatTheCLibrarysRandDrawsFromTheSameSeed)
{
    // A new source is an unseeded rand, which starts as if seeded with 1.
    RandomSource fresh, seeded;
    seeded.seed (7);

    for (const auto& [source, seed] : { std::pair { &fresh, 1u }, std::pair { &seeded, 7u } })
    {
        std::srand (seed);

        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (source->nextUnit(), (double) std::rand() * (1.0 / RAND_MAX)) << "seed " << seed << ", draw " << i;
    }
}

TEST (RandomSource, InstancesDrawIndependently)
{
    RandomSource first, second;
    std::srand (1);
    std::rand(); // neither the process-wide generator ...
    first.nextUnit(); // ... nor another source moves this one on

    RandomSource reference;
    reference.nextUnit();
    EXPECT_EQ (second.nextUnit(), RandomSource().nextUnit());
    EXPECT_EQ (first.nextUnit(), reference.nextUnit());
}

TEST (RandomWalk, DrawsANewTargetAtTheEndOfEachSegment)
{
    RandomSource random;
    RandomWalks<1> walk;
    walk.prepare (44100.0, { 0.25 }, random); // 4 Hz
    ASSERT_EQ (walk.segmentLength[0], 11025);

    const auto first = walk.from[0], second = walk.to[0];
    double value;
    walk.nextValues (&value);
    EXPECT_EQ (value, first);

    for (int n = 1; n < 11025; ++n)
    {
        walk.nextValues (&value);
        EXPECT_GE (value, 0.0);
        EXPECT_LE (value, 1.0);
    }

    EXPECT_NE (value, second); // a segment never reaches its own end value
    walk.nextValues (&value);
    EXPECT_EQ (value, second);
    EXPECT_EQ (walk.from[0], second);
    EXPECT_NE (walk.to[0], second);
}

TEST (RandomWalk, RowsOfABlockEqualTheValuesSampleBySample)
{
    // Segments of 31 to 200 samples at 1 kHz: some blocks see no segment end, some see one in
    // a single walk or several, some end on a block's last sample.
    const std::array<double, 4> periods { 0.031, 0.047, 0.2, 0.113 };
    // Each draws from its own source, seeded alike: the two stay in step only while they draw
    // the same numbers in the same order.
    RandomSource blockRandom, sampleRandom;
    blockRandom.seed (5);
    sampleRandom.seed (5);
    RandomWalks<4> byBlock, bySample;
    byBlock.prepare (1000.0, periods, blockRandom);
    bySample.prepare (1000.0, periods, sampleRandom);

    for (int block = 0; block < 300; ++block)
    {
        DoublePair rows[2][dsp::blockLength];
        byBlock.nextBlock (rows);

        for (int i = 0; i < dsp::blockLength; ++i)
        {
            double values[4];
            bySample.nextValues (values);

            for (size_t k = 0; k < 4; ++k)
                ASSERT_EQ (rows[k / 2][i][k % 2], values[k]) << "block " << block << ", sample " << i << ", walk " << k;
        }
    }
}

TEST (StereoOscillator, BlocksGiveWhatSingleSamplesGiveWhileRatesAndOffsetsMove)
{
    // Four oscillators through blocks (one at a time and four side by side) and their twins
    // sample by sample. Rate and offset changes land between blocks, one of them to the target
    // a ramp already has, and single samples between blocks let ramps arrive outside a block.
    constexpr double rate = 1000.0; // a ramp takes 100 samples
    constexpr int numOscillators = 4;
    StereoOscillator alone[numOscillators], sideBySide[numOscillators], bySample[numOscillators];

    for (int k = 0; k < numOscillators; ++k)
        for (auto* o : { &alone[k], &sideBySide[k], &bySample[k] })
            o->prepare (rate, 1.0 + k, 30.0 * k);

    const auto change = [&] (int block) {
        for (int k = 0; k < numOscillators; ++k)
        {
            for (auto* o : { &alone[k], &sideBySide[k], &bySample[k] })
            {
                if (block == 2)
                    o->setRate (7.0 + k);
                else if (block == 9 && k % 2 == 0)
                    o->setRightPhase (90.0 + 10.0 * k);
                else if (block == 20)
                    o->setRate (7.0 + k); // the target it has
                else if (block == 23 && k == 3)
                    o->setRightPhase (-45.0);
            }
        }
    };

    for (int block = 0; block < 40; ++block)
    {
        change (block);

        DoublePair expected[numOscillators][dsp::blockLength];
        for (int k = 0; k < numOscillators; ++k)
            for (int i = 0; i < dsp::blockLength; ++i)
                expected[k][i] = bySample[k].nextValue();

        for (int k = 0; k < numOscillators; ++k)
            alone[k].forEachValue ([&] (int i, DoublePair value) {
                ASSERT_TRUE (value[0] == expected[k][i][0] && value[1] == expected[k][i][1]) << "block " << block << ", oscillator " << k << ", sample " << i;
            });

        StereoOscillator* group[] = { &sideBySide[0], &sideBySide[1], &sideBySide[2], &sideBySide[3] };
        StereoOscillator::forEachQuadSample<1> (group, [&] (int i, const DoubleQuad* left, const DoubleQuad* right) {
            for (int k = 0; k < numOscillators; ++k)
                ASSERT_TRUE (left[0][k] == expected[k][i][0] && right[0][k] == expected[k][i][1]) << "block " << block << ", lane " << k << ", sample " << i;
        });

        for (int n = 0; n < block % 3; ++n)
        {
            for (int k = 0; k < numOscillators; ++k)
            {
                const auto value = bySample[k].nextValue();

                for (auto* o : { &alone[k], &sideBySide[k] })
                {
                    const auto single = o->nextValue();
                    ASSERT_TRUE (single[0] == value[0] && single[1] == value[1]) << "block " << block << ", oscillator " << k;
                }
            }
        }
    }
}
