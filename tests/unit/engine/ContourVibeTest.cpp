/*
 * Checks the contour shelving stage and the vibe modulated delay, mostly through a TestEngine
 * running one module, and partly through the ContourDsp and ModulatedDelay records directly. The
 * shelf tests measure steady-state gain as an RMS ratio over the second half of a sine, so the
 * filter's start-up is left out. The vibe tests feed a rising ramp so that each output sample
 * shows the delay read at that moment. They also read the engine's vibe record to check depth,
 * oscillator rate, buffer length and the reset done on bypass.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace testing_dsp;

namespace
{
// One parameterised shelf check: the two contour settings, the test frequency, and the gain in
// decibels expected there with its allowed error.
struct ShelfCase
{
    float low, high;
    double hz;
    double expectedDecibels, tolerance;
};

class ContourShelf : public testing::TestWithParam<ShelfCase>
{
};
} // namespace

TEST_P (ContourShelf, GainMatchesTheShelfSettings)
{
    const auto& c = GetParam();
    TestEngine engine;
    engine.isolate (DspEngine::contourId, { { ParameterIndex::contourLow, c.low }, { ParameterIndex::contourHigh, c.high } });

    const auto input = sine (c.hz, engine.rate, engine.samples (1.0), 0.25f, 0.25f);
    const auto output = engine.run (input);
    // Only the second half is measured, so the filter settling at the start does not count.
    const auto half = input.size() / 2;

    // Each output channel is measured against the left input channel.
    for (const auto* channel : { &output.left, &output.right })
        EXPECT_NEAR (decibels (rms (*channel, half, input.size()) / rms (input.left, half, input.size())), c.expectedDecibels, c.tolerance)
            << c.hz << " Hz";
}

// A full setting on one shelf boosts its own band by about 11.5 dB and leaves the far band near 0
// dB.
INSTANTIATE_TEST_SUITE_P (Shelves, ContourShelf,
                          testing::Values (ShelfCase { 1.0f, 0.0f, 50.0, 11.5, 0.3 },
                                           ShelfCase { 1.0f, 0.0f, 10000.0, 0.0, 0.2 },
                                           ShelfCase { 0.0f, 1.0f, 10000.0, 11.6, 0.3 },
                                           ShelfCase { 0.0f, 1.0f, 50.0, 0.0, 0.2 }));

TEST (Contour, EqualGainsOfOneGiveBackTheInput)
{
    TestEngine engine;
    // Both shelves at zero must make the stage unity, checked to 1e-6 across 100-sample blocks.
    engine.isolate (DspEngine::contourId, { { ParameterIndex::contourLow, 0.0f }, { ParameterIndex::contourHigh, 0.0f } });

    const auto input = noise (5000);
    const auto output = engine.run (input, 100);

    for (int i = 0; i < input.size(); ++i)
        ASSERT_NEAR (output.left[(size_t) i], input.left[(size_t) i], 1e-6);
}

TEST (Contour, CrossoverStaysAt700HzFrom22kHzAndStableBelow)
{
    // At every rate g * k must stay under 1. From 22.05 kHz up, g is exactly tan(pi * 700 / rate);
    // below that the crossover is pulled under 700 Hz.
    for (const double rate : { 8000.0, 11025.0, 16000.0, 22050.0, 44100.0, 48000.0, 96000.0, 384000.0 })
    {
        ContourDsp contour;
        contour.prepare (rate);
        EXPECT_LT (contour.g * contour.k, 1.0) << rate;

        if (rate >= 22050.0)
            EXPECT_EQ (contour.g, std::tan (700.0 * 3.14159265358979 / rate)) << rate;
        else
            EXPECT_LT (ContourDsp::crossoverHz (rate), 700.0) << rate;
    }
}

TEST (Contour, LowSampleRatesStayBoundedAtFullBoost)
{
    for (const double rate : { 8000.0, 11025.0 })
    {
        TestEngine engine (rate);
        engine.enableOnly (DspEngine::contourId);
        engine.set (ParameterIndex::contourLow, 1.0f);
        engine.set (ParameterIndex::contourHigh, 1.0f);
        // Ten seconds of noise at full boost on both shelves must peak under 10 at the rates where
        // the crossover is lowered.
        EXPECT_LT (peak (engine.run (noise (engine.samples (10.0)))), 10.0f) << rate;
    }
}

namespace
{
// Feeding a straight line x[n] = n through a delay gives y[n] = n - D[n] exactly, since the
// interpolation is linear: the delay in samples can be read off the output.
struct DelayTrace
{
    std::vector<double> left, right;
};

// Returns, per channel, the delay in samples seen at each sample from 4200 on.
DelayTrace traceVibeDelay (TestEngine& engine, int samples)
{
    Stereo line (samples);
    const auto start = 20000;

    for (int i = 0; i < samples; ++i)
        line.left[(size_t) i] = line.right[(size_t) i] = (float) (start + i);

    const auto output = engine.run (line, 64);
    DelayTrace trace;

    // Past the first buffer's worth, where the delay reads only what was written.
    for (int i = 4200; i < samples; ++i)
    {
        trace.left.push_back ((double) (start + i) - output.left[(size_t) i]);
        trace.right.push_back ((double) (start + i) - output.right[(size_t) i]);
    }

    return trace;
}
} // namespace

TEST (Vibe, DelaySwingsBetweenZeroAndTheDepthForTheRate)
{
    TestEngine engine;
    engine.isolate (DspEngine::vibeId, { { ParameterIndex::vibeDepth, 1.0f },    // 50 cents
                                         { ParameterIndex::vibeRate, 1.0f },     // 10 Hz
                                         { ParameterIndex::vibeSpread, 1.0f } });

    // 1000 * (2^(50/1200) - 1) / (10 * 2 pi) ms
    const auto depth = (std::pow (2.0, 50.0 / 1200.0) - 1.0) / (10.0 * 2.0 * M_PI) * 44100.0;
    // The smoothed depth already sits at its target before any audio is run.
    EXPECT_NEAR (engine->vibe->depth.current, depth, 1e-6);

    const auto trace = traceVibeDelay (engine, 30000);
    // The delay must reach both 0 and the full depth, each within 0.05 samples.
    const auto [minL, maxL] = std::minmax_element (trace.left.begin(), trace.left.end());
    EXPECT_NEAR (*minL, 0.0, 0.05);
    EXPECT_NEAR (*maxL, depth, 0.05);

    // Spread 1: the right channel runs half a cycle ahead.
    for (size_t i = 0; i < trace.left.size(); ++i)
        ASSERT_NEAR (trace.left[i] + trace.right[i], depth, 0.05);
}

TEST (Vibe, SlowestRateAndFullDepthFitTheBuffer)
{
    TestEngine engine;
    engine.set (ParameterIndex::vibeRate, 0.0f);
    engine.set (ParameterIndex::vibeDepth, 1.0f);

    const auto& vibe = *engine->vibe;
    // The slowest rate is 0.05 Hz, compared in angular form. The factor is the float 0.05 widened
    // to double.
    EXPECT_EQ (vibe.omega, 0.05000000074505806 * 6.28318530717958);
    EXPECT_DOUBLE_EQ (vibe.depth.target, 93.27191471934488 * 0.001 * 44100.0); // 4113.29 samples
    // The buffer holds the whole 4113-sample depth with two samples to spare.
    EXPECT_EQ (vibe.buffer.length, 4115);
}

TEST (Vibe, SwitchingOffRestartsTheOscillatorAndSilencesTheBuffers)
{
    TestEngine engine;
    engine.run (noise (5000));
    auto& vibe = *engine->vibe;
    // Running noise first moves the oscillator off its starting phase, so the reset below can be
    // seen.
    ASSERT_NE (vibe.oscillator.sine, 0.0);

    // A bypass value of 0 switches the vibe off, which must restart the oscillator at phase zero
    // and clear its state.
    engine.set (ParameterIndex::vibeBypass, 0.0f);
    EXPECT_FALSE (engine->vibeEnabled);
    EXPECT_EQ (vibe.oscillator.sine, 0.0);
    EXPECT_EQ (vibe.oscillator.cosine, 1.0);
    EXPECT_TRUE (isSilent (vibe.buffer));
    EXPECT_FALSE (vibe.depth.isMoving());
}

TEST (ModulatedDelay, SwingAtOrAboveTheMaximumIsOneMillisecondShorter)
{
    ModulatedDelay delay;
    delay.prepare (44100.0, DspEngine::vibeShape);
    delay.setDepthFactor (1.0); // 3183 ms at 0.05 Hz
    // The target is the maximum delay less 1 ms, in samples at 44.1 kHz.
    EXPECT_DOUBLE_EQ (delay.depth.target, (93.27191610920471 - 1.0) * 0.001 * 44100.0);
}
