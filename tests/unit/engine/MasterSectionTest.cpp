/*
 * Tests the master section of OstravelProcessor with every module off, feeding constant or
 * seeded-noise buffers and checking exact samples. It covers the 441-sample bypass cross-fade in
 * both directions and when interrupted mid-fade. It also covers the 10 ms gain ramp, mix at zero,
 * the soft clipper curve and the stereo correlation meter. The last tests check that output does
 * not depend on how the host slices blocks, and that empty blocks change nothing. MasterChain
 * bundles preparation, whole-buffer processing and the bypass switch. The fixture inherits it so
 * tests call these directly, while a test that needs several rates builds its own chains.
 */
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

using namespace testing_audio;

namespace
{
/** A processor whose modules are off, so the chain passes the signal and only the master
    section acts; the gain is set to 2 so that processed and dry signals differ. */
struct MasterChain
{
    OstravelProcessor processor;

    // Parameters are set before prepareToPlay. The first test's 64-sample run already reaches dry
    // × 2 at its last sample, which shows the gain starts at its value rather than ramping to it.
    void prepare (double rate, float gainValue = 1.0f, int block = 512)
    {
        setAllModulesOn (processor, false);
        setParameter (processor, ParameterIndex::masterGain, gainValue);
        processor.prepareToPlay (rate, block);
    }

    // Takes the buffer by value and returns the processed copy, so an input the caller keeps stays
    // unprocessed for comparison.
    juce::AudioBuffer<float> run (juce::AudioBuffer<float> buffer)
    {
        processWhole (processor, buffer);
        return buffer;
    }

    // 1 engages the bypass; 0 runs the processed signal.
    void setBypass (bool on) { setParameter (processor, ParameterIndex::masterBypass, on ? 1.0f : 0.0f); }
};

struct MasterSection : testing::Test, MasterChain
{
};

constexpr float dryLevel = 0.25f;
constexpr float processedLevel = 0.5f; // dry × the gain of 2
} // namespace

TEST_F (MasterSection, BypassCrossFadeLasts441SamplesAtEveryRate)
{
    // The fade length is a sample count, not a time: it is 441 samples at both 44100 and 96000 Hz.
    for (auto rate : { 44100.0, 96000.0 })
    {
        MasterChain section;
        section.prepare (rate);
        EXPECT_FLOAT_EQ (section.run (constant ({ dryLevel, dryLevel }, 64)).getSample (0, 63), processedLevel);

        section.setBypass (true);
        const auto fade = section.run (constant ({ dryLevel, dryLevel }, 500));

        for (int s = 0; s < 500; ++s)
        {
            // The wet weight falls linearly to 0 at sample 441. At s = 220 it is 1 - 220/441 ≈
            // 0.501, giving about 0.5·0.501 + 0.25·0.499 ≈ 0.375.
            const auto wet = juce::jmax (0.0f, 1.0f - (float) s / 441.0f);
            const auto expected = processedLevel * wet + dryLevel * (1.0f - wet);
            ASSERT_NEAR (fade.getSample (0, s), expected, 2e-5f) << "sample " << s << " at " << rate;
            ASSERT_EQ (fade.getSample (0, s), fade.getSample (1, s));
        }

        EXPECT_EQ (fade.getSample (0, 0), processedLevel) << "the fade starts from the processed signal";
        EXPECT_EQ (fade.getSample (0, 441), dryLevel) << "and ends on the dry signal alone";

        // Fully bypassed: the host's input passes untouched, whatever it is.
        const auto input = noise (2, 300, 0.8f, 7);
        EXPECT_TRUE (identical (section.run (input), input));
    }
}

TEST_F (MasterSection, SwitchingOffFadesTheProcessedSignalBackIn)
{
    prepare (44100.0);
    setBypass (true);
    run (constant ({ dryLevel, dryLevel }, 1000));

    setBypass (false);
    const auto fade = run (constant ({ dryLevel, dryLevel }, 500));

    EXPECT_EQ (fade.getSample (0, 0), dryLevel);
    // Halfway through the fade back in, the output is near the mean of the processed and dry
    // levels, 0.375.
    EXPECT_NEAR (fade.getSample (0, 220), 0.5f * (processedLevel + dryLevel), 1e-3f);
    EXPECT_EQ (fade.getSample (1, 499), processedLevel);
}

TEST_F (MasterSection, ASwitchWithinAFadeRestartsFromTheStartValues)
{
    prepare (44100.0);
    setBypass (true);
    run (constant ({ dryLevel, dryLevel }, 200));

    setBypass (false);
    // After 200 samples of fading out, the mix was near 0.387. Switching back starts a new fade
    // from the start values instead of from that point.
    const auto restarted = run (constant ({ dryLevel, dryLevel }, 10));
    EXPECT_EQ (restarted.getSample (0, 0), dryLevel) << "processed gain restarts at 0, dry at 1";
}

TEST_F (MasterSection, RepeatingTheBypassStateChangesNothing)
{
    prepare (44100.0);
    setBypass (true);
    const auto first = run (constant ({ dryLevel, dryLevel }, 200));

    setBypass (true);
    const auto second = run (constant ({ dryLevel, dryLevel }, 300));

    // The second block continues at sample 200 of the same fade: wet is 1 - 200/441 ≈ 0.546, so
    // the output is about 0.387. By the block's sample 299 (499 overall) the fade has ended.
    const auto wetAt200 = 1.0f - 200.0f / 441.0f;
    EXPECT_NEAR (second.getSample (0, 0), processedLevel * wetAt200 + dryLevel * (1.0f - wetAt200), 2e-5f)
        << "the fade continues";
    EXPECT_EQ (second.getSample (0, 299), dryLevel);
    EXPECT_LT (first.getSample (0, 199), processedLevel);
}

TEST_F (MasterSection, MixAtZeroReturnsTheInputExactlyWhateverTheGainAndModules)
{
    // Modules are on and the gain is at its top value, yet at mix 0 neither may leave any trace;
    // the comparison is bit for bit.
    setAllModulesOn (processor, true);
    setParameter (processor, ParameterIndex::masterMix, 0.0f);
    setParameter (processor, ParameterIndex::masterGain, 1.0f);
    processor.prepareToPlay (48000.0, 512);

    const auto input = noise (2, 4096, 0.5f, 3);
    auto output = input;
    processInSlices (processor, output, { 512 });

    EXPECT_TRUE (identical (output, input));
}

TEST_F (MasterSection, GainAndMixRampOver10Milliseconds)
{
    // Starts at gain 0.71, whose text reads 0.0dB, and then moves to 1.0, which doubles the level.
    // At 48000 Hz, 10 ms is 480 samples, so the ramp reaches its target at sample 479 and not
    // before.
    prepare (48000.0, 0.71f);

    setParameter (processor, ParameterIndex::masterGain, 1.0f);
    const auto out = run (constant ({ dryLevel, dryLevel }, 600));

    EXPECT_GT (out.getSample (0, 0), dryLevel);
    EXPECT_LT (out.getSample (0, 240), 0.4f);
    EXPECT_LT (out.getSample (0, 478), processedLevel) << "480 steps: the last but one still rises";
    EXPECT_EQ (out.getSample (0, 479), processedLevel);
    EXPECT_EQ (out.getSample (0, 599), processedLevel);
}

TEST_F (MasterSection, SoftClipperCurve)
{
    processor.setSoftClipEnabled (true);
    prepare (44100.0, 0.71f);

    // Gain 0.71 leaves levels unchanged, so each input reaches the clipper as given. The curve is
    // odd, maps 0 to exactly 0 and saturates near 1. At tiny inputs it scales by
    // 1/1.02718982441289.
    const struct { float in, out, tolerance; } cases[] = {
        { 0.5f, 0.463f, 5e-4f },
        { 1.0f, 0.761f, 5e-4f },
        { 10.0f, 0.999995f, 1e-6f },
        { -1.0f, -0.761f, 5e-4f },
        { 1.0e-5f, (float) (1.0e-5 / 1.02718982441289), 1e-9f },
        { 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
        EXPECT_NEAR (run (constant ({ c.in, c.in }, 8)).getSample (1, 7), c.out, c.tolerance) << c.in;
}

TEST_F (MasterSection, CorrelationMeter)
{
    processor.setStereoCorrelationEnabled (true);
    prepare (44100.0, 0.71f);

    const struct { float left, right, expected; } cases[] = {
        { 0.3f, 0.3f, 1.0f },
        { 0.3f, -0.3f, -1.0f },
        { 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // Each row is measured after a fresh prepareToPlay, over 4096 samples of one fixed
        // left/right pair.
        processor.prepareToPlay (44100.0, 512);
        run (constant ({ c.left, c.right }, 4096));
        EXPECT_NEAR (processor.getCorrelation(), c.expected, 1e-6f) << c.left << " / " << c.right;
    }

    // Off: the meter keeps its last value.
    processor.setStereoCorrelationEnabled (false);
    run (constant ({ 0.3f, 0.3f }, 512));
    // The last reading taken while enabled came from the silent row, so 0 remains even though
    // identical channels would read 1.
    EXPECT_EQ (processor.getCorrelation(), 0.0f);
}

TEST_F (MasterSection, ResultsDoNotDependOnHowTheHostSlicesBlocks)
{
    const auto input = noise (2, 6000, 0.9f, 11);
    juce::AudioBuffer<float> reference;

    // The slice lists include zero-length slices, single samples and a 441-sample slice. Meanwhile
    // the gain, mix and bypass are all still changing.
    for (const auto& slices : std::vector<std::vector<int>> { { 6000 }, { 1 }, { 0, 15, 16, 0, 17, 33 }, { 441, 7, 100 } })
    {
        OstravelProcessor fresh;
        setAllModulesOn (fresh, false);
        fresh.setSoftClipEnabled (true);
        fresh.setStereoCorrelationEnabled (true);
        fresh.prepareToPlay (44100.0, 512);
        setParameter (fresh, ParameterIndex::masterGain, 1.0f); // a gain ramp in flight
        setParameter (fresh, ParameterIndex::masterMix, 0.4f);
        setParameter (fresh, ParameterIndex::masterBypass, 1.0f); // and a bypass fade

        auto output = input;
        processInSlices (fresh, output, slices);

        // The first slicing's output becomes the reference that every other slicing must equal
        // exactly.
        if (reference.getNumSamples() == 0)
            reference = output;
        else
            EXPECT_TRUE (identical (output, reference)) << "slices starting " << slices.front();
    }
}

TEST_F (MasterSection, ZeroSampleBlocksChangeNothing)
{
    prepare (44100.0);
    // A block with two channels and no samples must leave ramps and fades where they were; four
    // samples later the output is still dry × 2.
    juce::AudioBuffer<float> empty (2, 0);
    processWhole (processor, empty);
    EXPECT_EQ (run (constant ({ dryLevel, dryLevel }, 4)).getSample (0, 3), processedLevel);
}
