#include "DspTestHelpers.h"
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
constexpr int blockSize = 256;
constexpr int allModules = -1;

struct ChainCase
{
    const char* name;
    int moduleId; // the one module left on, or allModules
};

const ChainCase chains[] = {
    { "Contour", DspEngine::contourId }, { "Vibe", DspEngine::vibeId },         { "Slapback", DspEngine::slapbackId },
    { "Ambience", DspEngine::ambienceId }, { "Ensemble", DspEngine::ensembleId }, { "Stereo", DspEngine::stereoId },
    { "FullChain", allModules },
};

/** A processor with the given modules on, the soft clipper and the correlation meter on, a mix
    that keeps some dry signal, and the Ambience and Slapback loud, so that every memory of the
    chain holds signal. */
std::unique_ptr<OstravelProcessor> chainProcessor (int moduleId)
{
    auto processor = std::make_unique<OstravelProcessor>();

    for (int id = 0; id < DspEngine::numModules; ++id)
        testing_audio::setParameter (*processor, testing_dsp::bypassParameter[(size_t) id], moduleId == allModules || id == moduleId ? 1.0f : 0.0f);

    testing_audio::setParameter (*processor, ParameterIndex::ambienceLevel, 1.0f);
    testing_audio::setParameter (*processor, ParameterIndex::slapbackLevel, 1.0f);
    testing_audio::setParameter (*processor, ParameterIndex::masterMix, 0.8f);
    processor->setSoftClipEnabled (true);
    processor->setStereoCorrelationEnabled (true);
    processor->prepareToPlay (48000.0, blockSize);
    return processor;
}

bool allFinite (const juce::AudioBuffer<float>& buffer)
{
    for (int c = 0; c < buffer.getNumChannels(); ++c)
        for (int i = 0; i < buffer.getNumSamples(); ++i)
            if (! std::isfinite (buffer.getSample (c, i)))
                return false;

    return true;
}

void processNoise (OstravelProcessor& processor, int blocks, juce::int64 seed)
{
    for (int b = 0; b < blocks; ++b)
    {
        auto buffer = testing_audio::noise (2, blockSize, 0.5f, seed + b);
        testing_audio::processWhole (processor, buffer);
    }
}

class BadInput : public testing::TestWithParam<ChainCase>
{
};
} // namespace

// A block of samples that are not numbers, infinite or absurdly loud, in one channel or both:
// from the next block on (here already in it) every output sample is finite, and stays so.
TEST_P (BadInput, OneBadBlockNeverPoisonsTheOutput)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    const struct
    {
        const char* name;
        float left, right;
    } badBlocks[] = { { "NaN", nan, nan }, { "Inf", inf, -inf }, { "NaN left", nan, 0.1f }, { "+1e30", 1e30f, 1e30f }, { "-1e30", -1e30f, 1e30f } };

    for (const auto& bad : badBlocks)
    {
        auto processor = chainProcessor (GetParam().moduleId);
        processNoise (*processor, 8, 1);

        auto badBlock = testing_audio::constant ({ bad.left, bad.right }, blockSize);
        badBlock.setSample (0, 17, 0.0f);
        testing_audio::processWhole (*processor, badBlock);

        for (int after = 0; after < 40; ++after)
        {
            auto buffer = testing_audio::noise (2, blockSize, 0.5f, 100 + after);
            testing_audio::processWhole (*processor, buffer);
            ASSERT_TRUE (allFinite (buffer)) << bad.name << ", block " << after << " after";
        }

        EXPECT_TRUE (std::isfinite (processor->getCorrelation())) << bad.name;
    }
}

// A host's reset leaves nothing of the signal before it: silence in gives exact silence out.
TEST_P (BadInput, ResetClearsEveryMemoryOfTheChain)
{
    auto processor = chainProcessor (GetParam().moduleId);
    processNoise (*processor, 20, 5);

    juce::AudioBuffer<float> silence (2, blockSize);
    silence.clear();
    testing_audio::processWhole (*processor, silence);
    ASSERT_GT (silence.getMagnitude (0, blockSize), 0.0f) << "a tail before the reset";

    processor->reset();

    for (int block = 0; block < 4; ++block)
    {
        silence.clear();
        testing_audio::processWhole (*processor, silence);
        EXPECT_EQ (silence.getMagnitude (0, blockSize), 0.0f) << "block " << block;
    }

    EXPECT_EQ (processor->getCorrelation(), 0.0f);
}

INSTANTIATE_TEST_SUITE_P (Chains, BadInput, testing::ValuesIn (chains), [] (const auto& info) { return std::string (info.param.name); });
