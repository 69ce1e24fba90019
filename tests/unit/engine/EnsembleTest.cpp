/*
 * Tests the ensemble module on its own through TestEngine at 44100 Hz: its steady level under a
 * constant input, the fade-in from a fresh engine, whether spread makes the channels differ, the
 * depth target of each voice's delay, the state left after bypass, and the delay buffer the voices
 * share. Several tests read the module's members directly (voiceDelays, allpasses, gainModulators,
 * dry), so they depend on the module's layout as well as on its output.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <numeric>

using namespace testing_dsp;

namespace
{
// Divides by end - start, so an empty range divides by zero; each caller passes a range that is
// not empty.
double mean (const std::vector<float>& x, int start, int end)
{
    return std::accumulate (x.begin() + start, x.begin() + end, 0.0) / (end - start);
}
} // namespace

TEST (Ensemble, FullAmountGivesTheInvertedVoiceSum)
{
    // -0.5 x 4 voices x a mean modulated gain of 0.95; delays and allpasses pass a constant.
    TestEngine engine;
    engine.isolate (DspEngine::ensembleId, { { ParameterIndex::ensembleAmount, 1.0f } });

    // Two seconds is 88200 samples; measuring starts at sample 44100, once the first second is
    // over.
    const auto output = engine.run (constant (engine.samples (2.0), 1.0f, 1.0f));
    const auto start = engine.samples (1.0);

    for (const auto* channel : { &output.left, &output.right })
    {
        EXPECT_NEAR (mean (*channel, start, output.size()), -1.9, 0.01);

        const auto [low, high] = std::minmax_element (channel->begin() + start, channel->end());
        // The output must stay between -2.0 and -1.8, that is, a combined gain between 1.0 and
        // 0.9, with 1e-4 allowed for float rounding.
        EXPECT_GE (*low, -2.0f - 1e-4f);
        EXPECT_LE (*high, -1.8f + 1e-4f);
    }
}

TEST (Ensemble, FreshRecordFadesInOverATenthOfASecond)
{
    TestEngine engine;
    // There is no settle here, so the fade of a fresh record starts at sample 0; calls of 64
    // samples carry the fade across many block boundaries.
    engine.enableOnly (DspEngine::ensembleId);
    engine.set (ParameterIndex::ensembleAmount, 0.0f);

    const auto output = engine.run (constant (6000, 1.0f, 1.0f), 64);
    EXPECT_EQ (output.left[0], 0.0f);
    // At 44100 Hz, sample 2205 is 0.05 s, halfway through a 0.1 s fade, hence 0.5. Sample 4411 is
    // just past 4410, where the output must already be exactly 1.0.
    EXPECT_NEAR (output.left[2205], 0.5f, 1e-3f);
    EXPECT_EQ (output.left[4411], 1.0f);
    EXPECT_EQ (output.right[5999], 1.0f);
}

TEST (Ensemble, SpreadDecidesWhetherTheChannelsMoveTogether)
{
    struct Case { float spread; bool channelsEqual; };
    for (const auto& c : { Case { 0.0f, true }, Case { 1.0f, false } })
    {
        TestEngine engine;
        engine.isolate (DspEngine::ensembleId, { { ParameterIndex::ensembleAmount, 1.0f }, { ParameterIndex::ensembleSpread, c.spread } });

        auto input = noise (4000);
        // Both input channels are identical, so any difference in the output comes from the
        // module.
        input.right = input.left;
        const auto output = engine.run (input);
        // Vector == compares every sample, so the channels count as equal only if all 4000 pairs
        // are.
        EXPECT_EQ (output.left == output.right, c.channelsEqual) << "spread " << c.spread;
    }
}

TEST (Ensemble, DepthSetsEachVoiceSwing)
{
    struct Case { float depth; double cents; };
    for (const auto& c : { Case { 0.0f, 15.0 }, Case { 1.0f, 40.0 } })
    {
        TestEngine engine;
        engine.set (ParameterIndex::ensembleDepth, c.depth);

        for (size_t voice = 0; voice < 4; ++voice)
        {
            const auto& delay = engine->ensemble->voiceDelays[voice];
            // Even voices take half the cents and odd voices all of them. Voice 0 at depth 0
            // swings 7.5 cents: 2^(7.5/1200) - 1 is about 0.00434, divided by omega. The result is
            // in milliseconds, and 0.001 × 44100 turns it into samples.
            const auto share = voice % 2 == 0 ? 0.5 : 1.0;
            const auto swingMs = 1000.0 * (std::pow (2.0, share * c.cents / 1200.0) - 1.0) / delay.omega;
            EXPECT_DOUBLE_EQ (delay.depth.target, swingMs * 0.001 * 44100.0) << "voice " << voice;
            // Every voice reads voice 0's buffer, so each voice's swing must fit inside that
            // buffer's longest delay.
            EXPECT_LT (delay.depth.target, engine->ensemble->voiceDelays[0].buffer.longest); // the voices' shared buffer
        }
    }
}

TEST (Ensemble, SwitchingOffSilencesEveryVoice)
{
    TestEngine engine;
    // Running noise first leaves non-zero state in the buffers and oscillators, so the checks
    // below show what switching off clears.
    engine.run (noise (5000));
    engine.set (ParameterIndex::ensembleBypass, 0.0f);

    const auto& ensemble = *engine->ensemble;
    for (size_t voice = 0; voice < 4; ++voice)
    {
        EXPECT_TRUE (isSilent (ensemble.allpasses[voice].buffer));
        EXPECT_TRUE (isSilent (ensemble.voiceDelays[voice].buffer));
        // A sine of 0 and a cosine of 1 mean each oscillator is back at phase zero.
        EXPECT_EQ (ensemble.gainModulators[voice].oscillator.sine, 0.0);
        EXPECT_EQ (ensemble.voiceDelays[voice].oscillator.cosine, 1.0);
    }

    EXPECT_FALSE (ensemble.dry.isMoving());
}

TEST (Ensemble, VoicesShareVoiceZerosDelayBuffer)
{
    TestEngine engine;
    const auto& voices = engine->ensemble->voiceDelays;
    // Only voice 0 allocates storage, sized by delayBufferLength for this duration at 44100 Hz;
    // the other three voices stay empty.
    EXPECT_EQ (voices[0].buffer.length, delayBufferLength (0.046635958054602356, 44100.0));

    for (size_t voice = 1; voice < 4; ++voice)
        EXPECT_TRUE (voices[voice].buffer.storage.empty()) << "voice " << voice;
}
