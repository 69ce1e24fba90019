/*
 * Checks whole-engine behaviour: output must not depend on how a stream is cut into calls,
 * switched-off or neutral modules must pass audio bit for bit, the module order array must be
 * obeyed, and re-preparing and the instruction set must behave as expected. Most tests drive a
 * TestEngine directly; the slicing, all-off and sample-rate tests go through OstravelProcessor
 * with the testing_audio helpers. render replays one fixed second of audio with parameter changes
 * at fixed sample positions, so a one-call reference and each slicing can be compared exactly.
 * runModulesOneByOne rebuilds the chain from single-module engines to check the ordering.
 */
#include "DspTestHelpers.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>
#include <string>

using namespace testing_dsp;

namespace
{
// Parameter changes made at fixed positions in the stream, so that every slicing sees them
// at the same sample.
struct ParameterChange
{
    // Parameter index and the value it is set to at a change point.
    int index;
    float value;
};

struct ChangePoint
{
    // Stream position in seconds; render turns it into a sample index at renderRate.
    double seconds;
    std::vector<ParameterChange> changes;
};

// At 0.3 s most module parameters move at once. At 0.55 s the vibe is switched off, and at 0.7 s
// it comes back while the ensemble goes off, so switching mid-stream is covered.
const std::vector<ChangePoint> changePoints {
    { 0.3, { { ParameterIndex::vibeDepth, 1.0f }, { ParameterIndex::vibeRate, 0.7f }, { ParameterIndex::vibeSpread, 1.0f },
             { ParameterIndex::slapbackSpread, 0.1f }, { ParameterIndex::slapbackDelay, 0.8f },
             { ParameterIndex::ambienceSize, 0.9f }, { ParameterIndex::ambienceDamping, 0.2f },
             { ParameterIndex::ensembleAmount, 0.8f }, { ParameterIndex::ensembleDepth, 1.0f }, { ParameterIndex::ensembleSpread, 0.1f },
             { ParameterIndex::stereoMonoBass, 0.9f }, { ParameterIndex::stereoSideLevel, 1.0f },
             { ParameterIndex::contourLow, 0.9f }, { ParameterIndex::contourHigh, 0.1f } } },
    { 0.55, { { ParameterIndex::slapbackSpread, 0.9f }, { ParameterIndex::ambienceLevel, 1.0f }, { ParameterIndex::vibeBypass, 0.0f },
              { ParameterIndex::masterGain, 0.9f } } },
    { 0.7, { { ParameterIndex::vibeBypass, 1.0f }, { ParameterIndex::ensembleBypass, 0.0f } } },
};

// One second at 48 kHz.
constexpr double renderRate = 48000.0;
constexpr int renderLength = 48000;

/** The processor's output for a second of noise and impulses, sliced as given (empty: one call
    per stretch between parameter changes). */
juce::AudioBuffer<float> render (const std::vector<int>& slices)
{
    OstravelProcessor processor; // a fresh instance's random walks always draw the same values
    processor.prepareToPlay (renderRate, 512);

    // Seeded noise, so every render sees the same input, plus a full-scale left impulse at every
    // 9000th sample.
    auto buffer = testing_audio::noise (2, renderLength, 0.25f, 5);
    for (int i = 0; i < renderLength; i += 9000)
        buffer.setSample (0, i, 1.0f);

    int start = 0;

    // The loop runs once more than there are change points; the last pass covers the stretch from
    // the final change to the end of the buffer.
    for (size_t point = 0; point <= changePoints.size(); ++point)
    {
        const auto end = point < changePoints.size() ? (int) (changePoints[point].seconds * renderRate) : renderLength;
        // stretch refers into buffer's channels from start, so processing it writes the result
        // back into buffer in place.
        juce::AudioBuffer<float> stretch (buffer.getArrayOfWritePointers(), 2, start, end - start);

        if (slices.empty())
            testing_audio::processWhole (processor, stretch);
        else
            testing_audio::processInSlices (processor, stretch, slices);

        // Changes apply only after processing up to their sample, so every slicing sees them at
        // the same point.
        if (point < changePoints.size())
            for (const auto& change : changePoints[point].changes)
                testing_audio::setParameter (processor, change.index, change.value);

        start = end;
    }

    return buffer;
}

// 300 slice lengths from 0 to 70, fixed by the seed, so zero-length calls are included.
std::vector<int> randomSlices()
{
    std::mt19937 generator (99);
    std::uniform_int_distribution<int> length (0, 70);
    std::vector<int> slices (300);

    for (auto& slice : slices)
        slice = length (generator);

    return slices;
}

// A named slicing for the parameterised test; the name becomes the test's suffix.
struct Slicing
{
    std::string name;
    std::vector<int> slices;
};

class BlockSizeIndependence : public testing::TestWithParam<Slicing>
{
};
} // namespace

TEST_P (BlockSizeIndependence, OutputIsBitIdenticalToOneCall)
{
    // Rendered once and shared by every slicing, since the reference does not depend on the
    // parameter.
    static const auto reference = render ({});
    const auto sliced = render (GetParam().slices);

    EXPECT_TRUE (testing_audio::identical (reference, sliced));

    // Guard against a silent chain making the comparison empty.
    EXPECT_GT (reference.getRMSLevel (1, 0, renderLength), 0.05f);
}

// Single samples, blocks one under, at and one over 16, a larger odd size, and random lengths.
INSTANTIATE_TEST_SUITE_P (Slicings, BlockSizeIndependence,
                          testing::Values (Slicing { "OneSample", { 1 } }, Slicing { "Fifteen", { 15 } },
                                           Slicing { "Sixteen", { 16 } }, Slicing { "Seventeen", { 17 } },
                                           Slicing { "ThirtyThree", { 33 } }, Slicing { "Random", randomSlices() }),
                          [] (const auto& info) { return info.param.name; });

TEST (DspEngine, AllModulesOffPassesTheInputBitExactly)
{
    // Huge values, an infinity and a tiny value must come through unchanged, not only ordinary
    // noise.
    auto input = noise (4000, 0.9f);
    input.left[10] = 1e30f;
    input.right[11] = -3.0e4f;
    input.left[12] = std::numeric_limits<float>::infinity();
    input.right[13] = 1e-30f;

    for (const int blockSize : { 1, 15, 16, 17, 33, 256 })
    {
        TestEngine engine;
        // A value of 0 on each bypass parameter switches that module off.
        for (const auto index : bypassParameter)
            engine.set (index, 0.0f);

        EXPECT_TRUE (identical (engine.run (input, blockSize), input)) << "block size " << blockSize;
    }
}

namespace
{
// A module, the parameter that makes it neutral, and that parameter's value.
struct NeutralCase
{
    const char* name;
    int moduleId;
    int index;
    float value;
};

class NeutralSetting : public testing::TestWithParam<NeutralCase>
{
};
} // namespace

// A delay of 0, a send of 0 or a dry gain of 1 with no wet signal leave the input bit for bit,
// while the module keeps running.
TEST_P (NeutralSetting, ModulePassesTheInputBitExactly)
{
    const auto& c = GetParam();
    TestEngine engine;
    engine.isolate (c.moduleId, { { c.index, c.value } });

    const auto input = noise (4000);
    // Run in 100-sample blocks.
    EXPECT_TRUE (identical (engine.run (input, 100), input));
}

INSTANTIATE_TEST_SUITE_P (Modules, NeutralSetting,
                          testing::Values (NeutralCase { "VibeDepthZero", DspEngine::vibeId, ParameterIndex::vibeDepth, 0.0f },
                                           NeutralCase { "SlapbackLevelZero", DspEngine::slapbackId, ParameterIndex::slapbackLevel, 0.0f },
                                           NeutralCase { "AmbienceLevelZero", DspEngine::ambienceId, ParameterIndex::ambienceLevel, 0.0f },
                                           NeutralCase { "EnsembleAmountZero", DspEngine::ensembleId, ParameterIndex::ensembleAmount, 0.0f }),
                          [] (const auto& info) { return std::string (info.param.name); });

TEST (DspEngine, ProcessorWithAllModulesOffPassesTheInputBitExactly)
{
    OstravelProcessor processor;
    // Modules are switched off before prepareToPlay. The slices mix a full 256-sample call with
    // 17-sample and 1-sample calls.
    testing_audio::setAllModulesOn (processor, false);
    processor.prepareToPlay (44100.0, 256);

    const auto input = testing_audio::noise (2, 3000, 0.9f, 3);
    auto output = input;
    testing_audio::processInSlices (processor, output, { 256, 17, 1 });

    EXPECT_TRUE (testing_audio::identical (input, output));
}

TEST (DspEngine, ZeroSamplesLeaveTheBuffersUntouched)
{
    TestEngine engine;
    float left = 0.5f, right = -0.5f;
    float* channels[] = { &left, &right };
    // A zero or negative sample count must return without touching the channel data.
    engine->process (channels, 0);
    engine->process (channels, -3);

    EXPECT_EQ (left, 0.5f);
    EXPECT_EQ (right, -0.5f);
}

namespace
{
using Order = std::array<int, 6>;
// The order every other order is compared against as the plain chain.
const Order naturalOrder { 0, 1, 2, 3, 4, 5 };

// The chain in the given order, built from engines that each run one module alone. Between
// them the signal passes through floats, so it matches the engine only to float precision.
Stereo runModulesOneByOne (const Order& order, Stereo signal)
{
    for (const auto id : order)
    {
        // Ids outside 0 to numModules - 1 are skipped, as the engine is expected to skip them.
        if (id < 0 || id >= DspEngine::numModules)
            continue;

        // Same constructor arguments and seed as the full engine it is compared with, so each
        // module's random state starts alike.
        TestEngine single (44100.0, true, 5);
        single.enableOnly (id);
        single.seed (9);
        single.process (signal, 100);
    }

    return signal;
}

// Largest absolute sample difference over both channels, taking its length from a.
float largestDifference (const Stereo& a, const Stereo& b)
{
    float largest = 0.0f;

    for (size_t i = 0; i < a.left.size(); ++i)
        largest = std::max ({ largest, std::abs (a.left[i] - b.left[i]), std::abs (a.right[i] - b.right[i]) });

    return largest;
}

class ModuleOrder : public testing::TestWithParam<Order>
{
};
} // namespace

TEST_P (ModuleOrder, RunsTheModulesInTheOrderGiven)
{
    const auto input = noise (8000, 0.3f);

    TestEngine engine (44100.0, true, 5);
    std::copy (GetParam().begin(), GetParam().end(), engine->moduleOrder.begin());
    engine.seed (9);
    const auto output = engine.run (input, 100);

    // The full engine must match the one-by-one chain to 1e-4, the gap allowed for the float
    // hand-offs between engines.
    EXPECT_LT (largestDifference (output, runModulesOneByOne (GetParam(), input)), 1e-4f);

    // A reordered chain must also differ clearly from the natural order, or the first check would
    // prove nothing.
    if (GetParam() != naturalOrder)
        EXPECT_GT (largestDifference (output, runModulesOneByOne (naturalOrder, input)), 1e-2f);
}

// Reversed and shuffled orders, plus orders whose out-of-range id (7 or -1) leaves one module out.
INSTANTIATE_TEST_SUITE_P (Orders, ModuleOrder,
                          testing::Values (naturalOrder, Order { 5, 4, 3, 2, 1, 0 }, Order { 3, 0, 5, 1, 4, 2 },
                                           Order { 0, 1, 7, 3, 4, 5 }, Order { -1, 1, 2, 3, 4, 5 }));

TEST (DspEngine, RunsARepeatedModuleTwiceAndAMissingOneNever)
{
    // A fresh Stereo record is the plain mid/side matrix L' = 1.5 L - 0.5 R, R' = 1.5 R - 0.5 L.
    const auto input = noise (200, 0.5f);

    struct Case { Order order; double direct, cross; };
    // Two 5s compose the matrix: 1.5*1.5 + 0.5*0.5 = 2.5 direct and -2*1.5*0.5 = -1.5 cross. With
    // no 5 the signal is unchanged (1, 0). The 9s are skipped, so the single 5 gives the plain
    // matrix.
    for (const auto& c : { Case { { 5, 5, 0, 1, 2, 3 }, 2.5, -1.5 },
                           Case { { 0, 0, 1, 2, 3, 4 }, 1.0, 0.0 },
                           Case { { 9, 5, 9, 9, 9, 9 }, 1.5, -0.5 } })
    {
        TestEngine engine (44100.0, false);
        engine.enableOnly (DspEngine::stereoId);
        std::copy (c.order.begin(), c.order.end(), engine->moduleOrder.begin());
        const auto output = engine.run (input, 37);

        for (int i = 0; i < input.size(); ++i)
        {
            const auto l = (double) input.left[(size_t) i], r = (double) input.right[(size_t) i];
            ASSERT_NEAR (output.left[(size_t) i], c.direct * l + c.cross * r, 1e-6) << "order starting " << c.order[0] << c.order[1];
            ASSERT_NEAR (output.right[(size_t) i], c.direct * r + c.cross * l, 1e-6);
        }
    }
}

TEST (DspEngine, ANewSampleRateSilencesTheTailsAndTheSameRateKeepsThem)
{
    struct Case { double secondRate; bool tailExpected; };
    // At the same rate the noise tail must ring on into the silence. At a lower or higher rate the
    // delay state must be cleared, so the silence stays exactly zero.
    for (const auto& c : { Case { 48000.0, true }, Case { 44100.0, false }, Case { 96000.0, false } })
    {
        OstravelProcessor processor;
        processor.prepareToPlay (48000.0, 512);
        auto sound = testing_audio::noise (2, 24000, 0.5f);
        testing_audio::processInSlices (processor, sound, { 512 });

        processor.prepareToPlay (c.secondRate, 512);
        juce::AudioBuffer<float> silence (2, 4096);
        silence.clear();
        testing_audio::processInSlices (processor, silence, { 512 });

        const auto tail = silence.getMagnitude (0, 4096);
        if (c.tailExpected)
            EXPECT_GT (tail, 1e-3f) << "at " << c.secondRate;
        else
            EXPECT_EQ (tail, 0.0f) << "at " << c.secondRate;
    }
}

TEST (DspEngine, PrepareAtTheSameRateKeepsEveryRecord)
{
    // Re-preparing at the same rate must keep the ambience record at the same address.
    TestEngine engine (48000.0);
    const auto* ambience = engine->ambience.get();
    engine->prepare (48000.0f);
    EXPECT_EQ (engine->ambience.get(), ambience);

    engine->prepare (44100.0f);
    EXPECT_EQ (engine->sampleRate, 44100.0);
    // At 44.1 kHz the lines are rebuilt to 4411 and 13231 samples, the lengths delayBufferLength
    // gives for 0.1 s and 0.3 s.
    EXPECT_EQ (engine->ambience->lines[0].length, 4411);
    EXPECT_EQ (engine->slapback->bufferL.length, 13231);
}

TEST (DspEngine, BothInstructionSetsGiveBitIdenticalResults)
{
    // Skipped where the processor cannot run the AVX2 path at all.
    if (DspEngine::bestInstructionSet() != DspEngine::InstructionSet::avx2)
        GTEST_SKIP() << "this processor has no AVX2";

    const auto renderWith = [] (DspEngine::InstructionSet instructions) {
        TestEngine engine (48000.0);
        // Forces the path under test instead of the one the engine would pick.
        engine->instructionSet = instructions;
        auto signal = noise (48000);
        signal.left[100] = 1.0f;

        // Every module on, with moving ramps halfway.
        auto first = engine.run (Stereo (signal), 256);
        engine.set (ParameterIndex::ensembleDepth, 1.0f);
        engine.set (ParameterIndex::vibeSpread, 0.7f);
        engine.set (ParameterIndex::slapbackDelay, 0.9f);
        engine.set (ParameterIndex::ambienceSize, 0.2f);
        engine.set (ParameterIndex::stereoMonoBass, 0.8f);
        // The same input again in 1000-sample blocks while the new settings ramp in.
        auto second = engine.run (signal, 1000);

        // Both runs are joined so one comparison covers them.
        first.left.insert (first.left.end(), second.left.begin(), second.left.end());
        first.right.insert (first.right.end(), second.right.begin(), second.right.end());
        return first;
    };

    EXPECT_TRUE (identical (renderWith (DspEngine::InstructionSet::baseline), renderWith (DspEngine::InstructionSet::avx2)));
}
