/*
 * Tests of the engine's ambience reverb, run with only that module on. They cover when an impulse
 * first reaches each channel, the bounds and decay of the largest room, and that the tail survives
 * a zero level or a bypass. They also check that reset clears the network and its walks, that the
 * longest reads fit their buffers, and that feedback swells on a fresh record.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_dsp;

namespace
{
// Returns the index of the first non-zero sample at or after from, or -1 if all are zero, which
// then fails every lower-bound check below.
int firstNonZero (const std::vector<float>& x, int from = 0)
{
    for (int i = from; i < (int) x.size(); ++i)
        if (x[(size_t) i] != 0.0f)
            return i;

    return -1;
}

class AmbienceRate : public testing::TestWithParam<double>
{
};
} // namespace

// Left input reaches the left reverb first through line 6 (48.6 ms plus up to 1.7 ms of
// modulation); the right reverb only through the feedback and an odd line (43.8 ms more).
TEST_P (AmbienceRate, FirstArrivalsComeThroughTheShortestLines)
{
    // At 48 kHz the left window is 2332..2420 samples and the right window is 4435..4557, from the
    // bounds below.
    const auto rate = GetParam();
    TestEngine engine (rate);
    engine.isolate (DspEngine::ambienceId, { { ParameterIndex::ambienceLevel, 1.0f } });

    Stereo impulse (engine.samples (0.2));
    impulse.left[0] = 1.0f;
    const auto output = engine.run (impulse, 128);

    // The search for the left channel starts at sample 1, so sample 0 is not counted.
    const auto firstLeft = firstNonZero (output.left, 1);
    EXPECT_GE (firstLeft, (int) (0.0486 * rate));
    EXPECT_LE (firstLeft, (int) (0.0504 * rate) + 1);

    const auto firstRight = firstNonZero (output.right);
    EXPECT_GE (firstRight, (int) ((0.0486 + 0.0438) * rate));
    EXPECT_LE (firstRight, (int) ((0.0504 + 0.0445) * rate) + 2);
}

INSTANTIATE_TEST_SUITE_P (Rates, AmbienceRate, testing::Values (44100.0, 48000.0, 96000.0));

TEST (Ambience, LargestRoomDecaysAndStaysBounded)
{
    TestEngine engine;
    engine.enableOnly (DspEngine::ambienceId);
    engine.set (ParameterIndex::ambienceSize, 1.0f);
    engine.set (ParameterIndex::ambienceDamping, 1.0f);
    engine.set (ParameterIndex::ambienceLevel, 1.0f);

    auto signal = noise (engine.samples (0.5), 0.5f);
    // Resizing pads the 0.5 s of noise with zeros up to 6 s, so the tail rings out in silence.
    signal.left.resize ((size_t) engine.samples (6.0));
    signal.right.resize (signal.left.size());
    const auto output = engine.run (signal);

    EXPECT_LT (peak (output), 4.0f);

    const auto tailStart = engine.samples (0.5);
    const auto early = rms (output.left, tailStart, tailStart + engine.samples (0.2));
    const auto late = rms (output.left, engine.samples (5.0), engine.samples (6.0));
    EXPECT_GT (early, 0.01);
    // By 5 to 6 s the tail must be more than 60 dB below its level just after the noise stops.
    EXPECT_LT (late, early * 1e-3);
}

TEST (Ambience, ZeroLevelKeepsTheNetworkRunning)
{
    TestEngine engine;
    engine.isolate (DspEngine::ambienceId, { { ParameterIndex::ambienceLevel, 0.0f } });
    engine.run (noise (engine.samples (0.3)));

    // The tail built meanwhile comes in as soon as the level rises.
    engine.set (ParameterIndex::ambienceLevel, 1.0f);
    Stereo silence (engine.samples (0.05));
    EXPECT_GT (peak (engine.run (silence)), 1e-3f);
}

TEST (Ambience, SwitchingOffAndOnResumesTheTail)
{
    TestEngine engine;
    engine.enableOnly (DspEngine::ambienceId);
    engine.run (noise (engine.samples (0.3)));

    engine.set (ParameterIndex::ambienceBypass, 0.0f);
    Stereo silence (1000);
    // With the module switched off, the output is exact silence.
    EXPECT_EQ (peak (engine.run (silence)), 0.0f);

    engine.set (ParameterIndex::ambienceBypass, 1.0f);
    // Switching back on brings back the tail that was held while off.
    EXPECT_GT (peak (engine.run (silence)), 1e-3f);
}

TEST (Ambience, ResetSilencesTheNetworkAndRestartsTheWalks)
{
    TestEngine engine;
    engine.enableOnly (DspEngine::ambienceId);
    engine.run (noise (engine.samples (0.3)));
    auto& ambience = *engine->ambience;
    const auto from = ambience.walks.from[0];

    engine->reset();
    EXPECT_EQ (ambience.feedbackSum, 0.0);
    EXPECT_EQ (ambience.walks.position[0], 0);
    // Reset draws a new starting point for the walk, so it differs from the one before.
    EXPECT_NE (ambience.walks.from[0], from);

    Stereo silence (engine.samples (0.2));
    EXPECT_EQ (peak (engine.run (silence)), 0.0f);
}

TEST (Ambience, LongestReadsStayInsideTheirBuffers)
{
    TestEngine engine;
    engine.set (ParameterIndex::ambienceSize, 1.0f);
    const auto& ambience = *engine->ambience;

    EXPECT_EQ (ambience.lines[0].length, 4411);
    EXPECT_LT (ambience.baseDelay[5] + ambience.modDepth[5], ambience.lines[0].longest); // 94.7 ms
    // 0.0165 s at 44.1 kHz is 727.65 samples, which must stay below the buffer's longest read.
    EXPECT_NEAR (ambience.diffusers[3].delay.target, 0.0165 * 44100.0, 1e-9);
    EXPECT_LT (ambience.diffusers[3].delay.target, ambience.diffusers[3].buffer.longest);
    EXPECT_EQ (ambience.diffusers[3].buffer.length, 883);
}

TEST (Ambience, FreshRecordSwellsItsFeedbackFromOnePercent)
{
    TestEngine engine (44100.0, false);
    auto& feedback = engine->ambience->feedbackGain;
    // The first step is 0.01 + 0.24 / 441, about 0.010544; after 441 steps, 10 ms at this rate,
    // the gain reaches exactly 0.25.
    EXPECT_EQ (feedback.nextValue(), 0.01f + (0.25f - 0.01f) / 441.0f);

    for (int i = 1; i < 441; ++i)
        feedback.nextValue();

    EXPECT_EQ (feedback.nextValue(), 0.25f);
}
