/*
 * Runs the processor with every module switched on across seven sample rates and three knob
 * settings, feeding the first half of about eight seconds with full-level noise and the second
 * half with silence, in 512-sample blocks. Each case counts non-finite and subnormal output
 * samples and tracks the peak magnitude, and expects none of either and a peak between 0.1 and
 * 200. longRunCases builds the 21 cases, and the suite's name generator labels each one, such as
 * AllFullAt48000.
 */
#include "support/AudioTestHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>

namespace
{
struct Setting
{
    const char* name;
    float value; // every module knob at this value (negative: the defaults)
};

struct LongRunCase
{
    double sampleRate;
    Setting setting;

    // Google Test calls this to print the parameter in failure messages, such as "AllFull at 48000
    // Hz".
    friend void PrintTo (const LongRunCase& c, std::ostream* out) { *out << c.setting.name << " at " << c.sampleRate << " Hz"; }
};

class LongRun : public testing::TestWithParam<LongRunCase>
{
};
} // namespace

// Eight seconds of loud noise and then silence, with every module on: the output stays finite
// and bounded, and the decaying tails never hand subnormal numbers to the host.
TEST_P (LongRun, StaysFiniteBoundedAndFreeOfSubnormals)
{
    const auto& c = GetParam();
    OstravelProcessor processor;

    // A negative value keeps the processor's defaults; otherwise every index below masterMix gets
    // the same value, so masterMix and the indices after it keep their defaults.
    if (c.setting.value >= 0.0f)
        for (int index = 0; index < ParameterIndex::masterMix; ++index)
            testing_audio::setParameter (processor, index, c.setting.value);

    // This comes after the settings loop, so no setting can leave a module switched off.
    testing_audio::setAllModulesOn (processor, true);
    processor.prepareToPlay (c.sampleRate, 512);

    const auto block = 512;
    // Whole blocks only, rounded down: at 44100 Hz, 352800 / 512 gives 689 blocks, and the first
    // 344 of them carry noise.
    const auto blocks = (int) (8.0 * c.sampleRate) / block;
    const auto noise = testing_audio::noise (2, block, 1.0f, 8);
    juce::AudioBuffer<float> buffer (2, block);
    juce::MidiBuffer midi;
    float largest = 0.0f;
    int subnormals = 0, nonFinite = 0;

    for (int b = 0; b < blocks; ++b)
    {
        // processBlock works in place, so the noise is copied in again before each block; the
        // silent half then shows only the decaying tails.
        if (b < blocks / 2)
            buffer.makeCopyOf (noise, true);
        else
            buffer.clear();

        processor.processBlock (buffer, midi);

        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < block; ++i)
            {
                const auto x = buffer.getSample (channel, i);
                nonFinite += std::isfinite (x) ? 0 : 1;
                // Nothing here sets a no-denormals scope, so a subnormal counted here is in the
                // output buffer itself.
                subnormals += std::fpclassify (x) == FP_SUBNORMAL ? 1 : 0;
                largest = std::max (largest, std::abs (x));
            }
    }

    EXPECT_EQ (nonFinite, 0);
    EXPECT_EQ (subnormals, 0);
    EXPECT_LE (largest, 200.0f);
    // The lower bound fails a chain that has gone silent.
    EXPECT_GT (largest, 0.1f);
}

namespace
{
std::vector<LongRunCase> longRunCases()
{
    std::vector<LongRunCase> cases;

    for (const auto rate : { 8000.0, 11025.0, 44100.0, 48000.0, 96000.0, 192000.0, 384000.0 })
        for (const auto& setting : { Setting { "Defaults", -1.0f }, Setting { "AllZero", 0.0f }, Setting { "AllFull", 1.0f } })
            cases.push_back ({ rate, setting });

    return cases;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (RatesAndSettings, LongRun, testing::ValuesIn (longRunCases()),
                          [] (const auto& info) {
                              // The rate is cast to int, so 11025.0 becomes "DefaultsAt11025";
                              // every rate is a whole number, so each name is unique.
                              return std::string (info.param.setting.name) + "At" + std::to_string ((int) info.param.sampleRate);
                          });
