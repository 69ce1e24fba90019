#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <cstring>
#include <random>

using namespace testing_dsp;

// The chain's output is part of the product: presets and sessions must sound as they did. A
// long render through every module, on both the 16-sample and the one-sample path and with
// every kind of ramp moving, is compared with the digest of the output the chain gave when
// this test was written. A change that alters one bit anywhere changes the digest.
namespace
{
/** FNV-1a over the bit patterns of both channels. */
std::uint64_t digestOf (const Stereo& signal)
{
    std::uint64_t hash = 14695981039346656037ull;

    for (const auto* channel : { &signal.left, &signal.right })
    {
        for (const auto sample : *channel)
        {
            std::uint32_t bits;
            std::memcpy (&bits, &sample, sizeof bits);

            for (int byte = 0; byte < 4; ++byte)
            {
                hash ^= (bits >> (8 * byte)) & 0xffu;
                hash *= 1099511628211ull;
            }
        }
    }

    return hash;
}

/** Calls of 0 to 70 samples, as an irregular host gives them. */
std::vector<int> irregularSlices (unsigned seed)
{
    std::mt19937 generator (seed);
    std::uniform_int_distribution<int> length (0, 70);
    std::vector<int> slices (400);

    for (auto& slice : slices)
        slice = length (generator);

    return slices;
}

void processInSlices (TestEngine& engine, Stereo& signal, int start, int end, const std::vector<int>& slices)
{
    juce::ScopedNoDenormals noDenormals;
    size_t next = 0;

    while (start < end)
    {
        const auto count = std::min (end - start, slices[next++ % slices.size()]);
        engine->process (signal.from (start).data(), count);
        start += count;
    }
}

/** Three seconds of noise with impulses, the settings changing four times while it plays: each
    stretch sliced differently (whole host blocks, single samples, irregular calls). */
Stereo render (double sampleRate, DspEngine::InstructionSet instructions)
{
    TestEngine engine (sampleRate, true, 3);
    engine->instructionSet = instructions;

    auto signal = noise (engine.samples (3.0), 0.3f, 11);
    for (int i = 0; i < signal.size(); i += engine.samples (0.37))
        signal.left[(size_t) i] = 1.0f;

    struct Stretch
    {
        double endSeconds;
        std::vector<int> slices;
        std::array<int, DspEngine::numModules> order;
        std::vector<std::pair<int, float>> settingsAfter;
    };

    constexpr std::array<int, DspEngine::numModules> inOrder { 0, 1, 2, 3, 4, 5 }, reversed { 5, 4, 3, 2, 1, 0 }, shuffled { 3, 0, 4, 2, 5, 1 };
    const std::vector<Stretch> stretches {
        { 0.6, { 256 }, inOrder, { { ParameterIndex::vibeDepth, 0.9f }, { ParameterIndex::vibeRate, 0.8f }, { ParameterIndex::vibeSpread, 0.6f },
                          { ParameterIndex::slapbackDelay, 0.7f }, { ParameterIndex::slapbackLevel, 0.8f },
                          { ParameterIndex::ambienceSize, 0.95f }, { ParameterIndex::ambienceDamping, 0.3f }, { ParameterIndex::ambienceLevel, 0.9f },
                          { ParameterIndex::ensembleAmount, 0.7f }, { ParameterIndex::ensembleDepth, 1.0f }, { ParameterIndex::ensembleSpread, 0.4f },
                          { ParameterIndex::stereoMonoBass, 0.7f }, { ParameterIndex::stereoSideLevel, 0.9f },
                          { ParameterIndex::contourLow, 0.8f }, { ParameterIndex::contourHigh, 0.2f } } },
        { 0.75, { 1 }, inOrder, { { ParameterIndex::slapbackSpread, 0.0f }, { ParameterIndex::ensembleSpread, 1.0f }, { ParameterIndex::vibeRate, 0.1f } } },
        { 1.5, irregularSlices (5), inOrder, { { ParameterIndex::slapbackSpread, 1.0f }, { ParameterIndex::ambienceSize, 0.1f },
                                      { ParameterIndex::ensembleDepth, 0.2f }, { ParameterIndex::ensembleAmount, 1.0f } } },
        { 2.2, { 16 }, inOrder, { { ParameterIndex::ambienceBypass, 0.0f }, { ParameterIndex::vibeBypass, 0.0f } } },
        { 2.4, { 33 }, reversed, { { ParameterIndex::ambienceBypass, 1.0f }, { ParameterIndex::vibeBypass, 1.0f }, { ParameterIndex::stereoMonoBass, 0.0f } } },
        { 3.0, irregularSlices (8), shuffled, {} },
    };

    int start = 0;

    for (const auto& stretch : stretches)
    {
        const auto end = std::min (signal.size(), engine.samples (stretch.endSeconds));
        std::copy (stretch.order.begin(), stretch.order.end(), engine->moduleOrder.begin());
        processInSlices (engine, signal, start, end, stretch.slices);

        for (const auto& [index, value] : stretch.settingsAfter)
            engine.set (index, value);

        start = end;
    }

    return signal;
}

struct Case
{
    double sampleRate;
    std::uint64_t digest;
};

class ChainDigest : public testing::TestWithParam<Case>
{
};
} // namespace

TEST_P (ChainDigest, OutputKeepsItsDigestOnEveryInstructionSet)
{
    const auto [sampleRate, expected] = GetParam();
    const auto baseline = render (sampleRate, DspEngine::InstructionSet::baseline);

    ASSERT_GT (rms (baseline.left, 0, baseline.size()), 0.05);
    EXPECT_EQ (digestOf (baseline), expected) << std::hex << "digest 0x" << digestOf (baseline);

    if (DspEngine::bestInstructionSet() == DspEngine::InstructionSet::avx2)
        EXPECT_EQ (digestOf (render (sampleRate, DspEngine::InstructionSet::avx2)), expected);
}

INSTANTIATE_TEST_SUITE_P (Rates, ChainDigest,
                          testing::Values (Case { 44100.0, 0x64d72f45983b5728ull }, Case { 48000.0, 0xd9f3c511ad3c3163ull },
                                           Case { 96000.0, 0xd35f7d1fbb39ce29ull }),
                          [] (const auto& info) { return std::to_string ((int) info.param.sampleRate); });
