/*
 * Checks the slapback echo module by feeding single impulses and settings through a test engine
 * and comparing output samples, record fields and delay targets. The parameterised cases run the
 * module alone with level 1.0 and the shortest delay. A spread value picks one of three modes, and
 * each case lists the only non-zero samples expected in each channel. The remaining tests check
 * the longest delay against the buffer size, the mode of a record that no parameter has touched,
 * and how spread moves the right tap.
 */
#include "DspTestHelpers.h"

#include <gtest/gtest.h>

#include <map>

using namespace testing_dsp;

namespace
{
// One impulse case: spread selects the mode, impulseLeft picks the channel that receives the
// impulse, and name becomes the test's suffix.
struct EchoCase
{
    const char* name;
    float spread;
    bool impulseLeft;
    std::map<int, float> expectedLeft, expectedRight; // sample -> value; every other sample is 0
};

class SlapbackEcho : public testing::TestWithParam<EchoCase>
{
};

// Walks every sample of the channel and expects 0 wherever the map has no entry. ASSERT_NEAR ends
// this helper at the first mismatch, so each channel reports at most one failing sample, within
// 1e-6.
void expectOnly (const std::vector<float>& channel, const std::map<int, float>& expected, const char* side)
{
    for (int i = 0; i < (int) channel.size(); ++i)
    {
        const auto it = expected.find (i);
        ASSERT_NEAR (channel[(size_t) i], it == expected.end() ? 0.0f : it->second, 1e-6f) << side << " sample " << i;
    }
}
} // namespace

// 30 ms at 44.1 kHz is 1323 samples; the wide mode's right tap, 25 ms, is 1102.5 samples.
TEST_P (SlapbackEcho, EchoArrivesWhereAndAsLoudAsTheModeSays)
{
    const auto& c = GetParam();
    TestEngine engine;
    engine.isolate (DspEngine::slapbackId, { { ParameterIndex::slapbackLevel, 1.0f },   // 0.7
                                             { ParameterIndex::slapbackDelay, 0.0f },   // 30 ms
                                             { ParameterIndex::slapbackSpread, c.spread } });

    // 2000 samples leave room for the echo at 1323.
    Stereo impulse (2000);
    (c.impulseLeft ? impulse.left : impulse.right)[0] = 1.0f;
    const auto output = engine.run (impulse, 64);

    expectOnly (output.left, c.expectedLeft, "left");
    expectOnly (output.right, c.expectedRight, "right");
}

// Stereo mode keeps the 0.7 echo on the impulse's own channel. Mono puts half of it, 0.35, on each
// side. Wide moves only the right tap to 25 ms, which is 1102.5 samples, so the echo splits into
// 0.35 at 1102 and 0.35 at 1103. A left impulse in wide mode still echoes at 1323.
INSTANTIATE_TEST_SUITE_P (
    Modes, SlapbackEcho,
    testing::Values (EchoCase { "StereoLeft", 0.5f, true, { { 0, 1.0f }, { 1323, 0.7f } }, {} },
                     EchoCase { "StereoRight", 0.5f, false, {}, { { 0, 1.0f }, { 1323, 0.7f } } },
                     EchoCase { "WideLeft", 0.2f, true, { { 0, 1.0f }, { 1323, 0.7f } }, {} },
                     EchoCase { "WideRight", 0.2f, false, {}, { { 0, 1.0f }, { 1102, 0.35f }, { 1103, 0.35f } } },
                     EchoCase { "MonoLeft", 0.9f, true, { { 0, 1.0f }, { 1323, 0.35f } }, { { 1323, 0.35f } } },
                     EchoCase { "MonoRight", 0.9f, false, { { 1323, 0.35f } }, { { 0, 1.0f }, { 1323, 0.35f } } }),
    [] (const auto& info) { return std::string (info.param.name); });

// 300 ms at 44.1 kHz is 13230 samples. The buffer holds one more sample than that, 13231, so the
// oldest slot is the one the longest delay reads. settle lets the smoothed delay reach its target
// before the impulse runs.
TEST (Slapback, LongestDelayReadsTheWholeBuffer)
{
    TestEngine engine;
    engine.enableOnly (DspEngine::slapbackId);
    engine.set (ParameterIndex::slapbackLevel, 1.0f);
    engine.set (ParameterIndex::slapbackDelay, 1.0f); // 300 ms
    engine.set (ParameterIndex::slapbackSpread, 0.5f);
    engine.settle (0.35);

    EXPECT_EQ (engine->slapback->delayL.current, 13230.0);
    EXPECT_EQ (engine->slapback->bufferL.length, 13231);

    Stereo impulse (14000);
    impulse.left[0] = 1.0f;
    const auto output = engine.run (impulse);
    EXPECT_NEAR (output.left[13230], 0.7f, 1e-6f);
}

// Passing false builds the engine without applying parameters, so setting the delay alone must
// already leave both taps on one target within the buffer.
TEST (Slapback, DelayAppliedBeforeAnySpreadKeepsBothTapsTogether)
{
    // A record no parameter has touched yet: the spread mode must already be a real one.
    TestEngine engine (44100.0, false);
    engine.set (ParameterIndex::slapbackDelay, 0.26f);

    const auto& slapback = *engine->slapback;
    EXPECT_EQ (slapback.mode, SlapbackDsp::stereo);
    EXPECT_EQ (slapback.delayL.target, slapback.delayR.target);
    EXPECT_LE (slapback.delayL.target, slapback.bufferL.longest);
}

// One engine serves every case, so each spread change must switch the mode by itself. Spread 0 and
// 0.2 give wide, 0.33 and 0.5 stereo, 0.66 and 0.9 mono. In wide mode the right tap is 5 ms
// shorter: 295 ms is 13009.5 samples, while the left tap stays at 13230.
TEST (Slapback, SpreadMovesTheRightTapOnlyInWideMode)
{
    TestEngine engine;
    engine.set (ParameterIndex::slapbackDelay, 1.0f);

    struct Case { float spread; int mode; double rightMs; };
    for (const auto& c : { Case { 0.2f, SlapbackDsp::wide, 295.0 }, Case { 0.5f, SlapbackDsp::stereo, 300.0 },
                           Case { 0.9f, SlapbackDsp::mono, 300.0 }, Case { 0.0f, SlapbackDsp::wide, 295.0 },
                           Case { 0.33f, SlapbackDsp::stereo, 300.0 }, Case { 0.66f, SlapbackDsp::mono, 300.0 } })
    {
        engine.set (ParameterIndex::slapbackSpread, c.spread);
        EXPECT_EQ (engine->slapback->mode, c.mode) << c.spread;
        EXPECT_DOUBLE_EQ (engine->slapback->delayR.target, c.rightMs * 0.001 * 44100.0) << c.spread;
        EXPECT_DOUBLE_EQ (engine->slapback->delayL.target, 300.0 * 0.001 * 44100.0) << c.spread;
    }
}
