/*
 * Checks the text each FloatParameter of OstravelProcessor shows for a value, and the value it
 * reads back from typed text. Two tables hold worked examples: values with the exact text
 * expected, and typed texts with the unit-range value expected within a tolerance. Further tests
 * round-trip every text through the shared helpers and show that out-of-range values read as the
 * nearer end of the range. They also bound the gain's round-trip error. The last test fixes each
 * parameter's name, default, flags and attribute name against parameterTable and the processor's
 * parameter list.
 */
#include "engine/OstravelProcessor.h"
#include "support/ParameterTextCases.h"

#include <gtest/gtest.h>

namespace
{
struct ParameterTexts : testing::Test
{
    OstravelProcessor processor;

    // Looks a parameter up by its ParameterIndex; the processor owns it.
    FloatParameter& parameter (int index) { return *processor.getFloatParameter (index); }

    // Wraps getText and getValueForText as callables taking an index, the form the shared helpers
    // take. They capture this, so they must not outlive the fixture.
    auto textOf() { return [this] (int index, float v) { return parameter (index).getText (v, 1024); }; }
    auto valueOf() { return [this] (int index, const juce::String& text) { return parameter (index).getValueForText (text); }; }
};

// One display row: a parameter, a normalised value, and the exact UTF-8 text expected for it.
struct TextCase
{
    int index;
    float value;
    const char* text;
};

// Worked examples and range ends: each fixes the rounding and precision a text must use.
const TextCase textCases[] = {
    { ParameterIndex::contourLow, 0.28f, "0.9dB" },
    { ParameterIndex::contourLow, 0.0f, "0.0dB" },
    { ParameterIndex::contourLow, 1.0f, "12.0dB" },
    { ParameterIndex::stereoSideLevel, 0.3f, "1.1dB" },
    { ParameterIndex::contourBypass, 0.49f, "off" },
    { ParameterIndex::contourBypass, 0.5f, "on" },
    { ParameterIndex::vibeDepth, 0.2f, "\xc2\xb1" "10cents" },
    { ParameterIndex::vibeRate, 0.09f, "0.9Hz" },
    { ParameterIndex::vibeRate, 0.0f, "0.05Hz" },
    { ParameterIndex::vibeRate, 1.0f, "10.0Hz" },
    { ParameterIndex::masterMix, 0.29f, "28%" },
    { ParameterIndex::masterMix, 1.0f, "100%" },
    { ParameterIndex::slapbackDelay, 0.26f, "100ms" },
    { ParameterIndex::slapbackDelay, 1.0f, "300ms" },
    { ParameterIndex::slapbackSpread, 0.32f, "Wide" },
    { ParameterIndex::slapbackSpread, 0.33f, "Stereo" },
    { ParameterIndex::slapbackSpread, 0.66f, "Mono" },
    { ParameterIndex::slapbackSpread, std::numeric_limits<float>::quiet_NaN(), "NA" },
    { ParameterIndex::ambienceDamping, 0.66f, "5.7kHz" },
    { ParameterIndex::ambienceDamping, 0.0f, "500Hz" },
    { ParameterIndex::ambienceDamping, 1.0f, "20.0kHz" },
    { ParameterIndex::stereoMonoBass, 0.5f, "100Hz" },
    { ParameterIndex::stereoMonoBass, 0.0f, "20Hz" },
    { ParameterIndex::masterGain, 0.71f, "0.0dB" },
    { ParameterIndex::masterGain, 1.0f, "+6.0dB" },
    { ParameterIndex::masterGain, 0.5f, "-6.0dB" },
    { ParameterIndex::masterGain, 0.0f, "-inf dB" },
    { ParameterIndex::masterGain, 0.25f, "-18.1dB" },
    { ParameterIndex::masterBypass, 0.0f, "on" },
    { ParameterIndex::masterBypass, 1.0f, "off" },
};

// One typed-text row: a parameter, the input text, and the value it must read as, within the
// tolerance.
struct ParseCase
{
    int index;
    const char* text;
    float value;
    float tolerance;
};

// Out-of-range numbers clamp to the range ends: 150 and 5000 read as 1, and -3dB and -120dB read
// as 0. Unreadable words such as loud, none or Centre read as 0. Spread names match in any letter
// case, in the order Wide 0, Stereo 0.5, Mono 1.
const ParseCase parseCases[] = {
    { ParameterIndex::contourLow, "12dB", 1.0f, 0.0f },
    { ParameterIndex::contourLow, "-3dB", 0.0f, 0.0f },
    { ParameterIndex::contourLow, "3dB", 0.5f, 1e-6f },
    { ParameterIndex::vibeDepth, "10cents", 0.2f, 1e-6f },
    { ParameterIndex::vibeRate, "0.9Hz", 0.0854271f, 1e-5f },
    { ParameterIndex::masterMix, "150", 1.0f, 0.0f },
    { ParameterIndex::masterMix, "  28%", 0.28f, 1e-6f },
    { ParameterIndex::masterMix, "loud", 0.0f, 0.0f },
    { ParameterIndex::slapbackDelay, "5000", 1.0f, 0.0f },
    { ParameterIndex::slapbackDelay, "100ms", 0.259259f, 1e-5f },
    { ParameterIndex::slapbackSpread, "mono", 1.0f, 0.0f },
    { ParameterIndex::slapbackSpread, "STEREO", 0.5f, 0.0f },
    { ParameterIndex::slapbackSpread, "Wide", 0.0f, 0.0f },
    { ParameterIndex::slapbackSpread, "Centre", 0.0f, 0.0f },
    { ParameterIndex::ambienceDamping, "5.7kHz", 0.66f, 0.002f },
    { ParameterIndex::ambienceDamping, "800Hz", 0.127f, 0.001f },
    { ParameterIndex::ambienceDamping, "-5Hz", 0.0f, 0.0f },
    { ParameterIndex::stereoMonoBass, "100Hz", 0.5f, 1e-5f },
    { ParameterIndex::stereoMonoBass, "none", 0.0f, 0.0f },
    { ParameterIndex::masterGain, "-inf dB", 0.0f, 0.0f },
    { ParameterIndex::masterGain, "-120dB", 0.0f, 0.0f },
    { ParameterIndex::masterGain, "-6dB", 0.503f, 0.001f },
    { ParameterIndex::masterGain, "0dB", 0.71f, 1e-6f },
    { ParameterIndex::masterGain, "+6.02dB", 1.0f, 0.001f },
    { ParameterIndex::masterGain, "+20dB", 1.0f, 0.0f },
    { ParameterIndex::vibeDepth, "\xc2\xb1" "25cents", 0.5f, 1e-6f },
    { ParameterIndex::vibeDepth, " \xc2\xb1" "10", 0.2f, 1e-6f },
    { ParameterIndex::vibeDepth, "\xc2\xb1" "\xc2\xb1" "10cents", 0.0f, 0.0f },
    // A switch reads its own two texts, in any letter case and with blanks around them.
    { ParameterIndex::contourBypass, "on", 1.0f, 0.0f },
    { ParameterIndex::stereoBypass, " OFF ", 0.0f, 0.0f },
    { ParameterIndex::ensembleBypass, "On", 1.0f, 0.0f },
    { ParameterIndex::vibeBypass, "1", 0.0f, 0.0f },
    { ParameterIndex::vibeBypass, "only", 0.0f, 0.0f },
    // "on" is the running effect: the bypass off.
    { ParameterIndex::masterBypass, "off", 1.0f, 0.0f },
    { ParameterIndex::masterBypass, "\ton", 0.0f, 0.0f },
    { ParameterIndex::masterBypass, "1", 0.0f, 0.0f },
};
} // namespace

// Texts are compared as UTF-8. In the rows, gain 0.71 shows as 0.0dB, 0.5 as -6.0dB and 0 as -inf
// dB, and the spread switches from Wide to Stereo between 0.32 and 0.33.
TEST_F (ParameterTexts, ValueTextsFollowTheTable)
{
    for (const auto& c : textCases)
        EXPECT_EQ (parameter (c.index).getText (c.value, 1024), juce::String::fromUTF8 (c.text))
            << parameter (c.index).getName (100) << " at " << c.value;
}

// As the rows show, leading blanks and a missing unit are accepted, but a repeated depth prefix
// reads as 0.
TEST_F (ParameterTexts, TypedTextsParseIntoTheUnitRange)
{
    for (const auto& c : parseCases)
        EXPECT_NEAR (parameter (c.index).getValueForText (juce::String::fromUTF8 (c.text)), c.value, c.tolerance)
            << parameter (c.index).getName (100) << " typed " << c.text;
}

TEST_F (ParameterTexts, EveryTextReadsBackAsItself)
{
    parameter_texts::expectEveryTextReadsBackAsItself (textOf(), valueOf());
    parameter_texts::expectTypedTextsShowAsListed (textOf(), valueOf());
}

TEST_F (ParameterTexts, ValuesBeyondTheRangeReadAsTheEndTheyLieBeyond)
{
    const auto inf = std::numeric_limits<float>::infinity();

    // Covers every parameter, switches included. Values below 0, down to -inf, show the 0 text,
    // and values above 1, up to +inf, show the 1 text.
    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        auto& p = parameter (index);

        for (const auto below : { -0.01f, -5.0f, -inf })
            EXPECT_EQ (p.getText (below, 1024), p.getText (0.0f, 1024)) << p.getName (100) << " at " << below;

        for (const auto above : { 1.01f, 7.0f, 1e30f, inf })
            EXPECT_EQ (p.getText (above, 1024), p.getText (1.0f, 1024)) << p.getName (100) << " at " << above;
    }
}

TEST_F (ParameterTexts, GainTextsOfZeroDecibelsAndAboveReadBackToTheirValue)
{
    auto& gain = parameter (ParameterIndex::masterGain);

    // Runs from 0.71 (0.0dB) to 1.0 (+6.0dB). A text that is read back and shown again may move by
    // about one step of its single decimal place.
    for (auto v : { 0.71f, 0.8f, 0.9f, 1.0f })
    {
        const auto text = gain.getText (v, 100);
        EXPECT_NEAR (gain.getText (gain.getValueForText (text), 100).getFloatValue(), text.getFloatValue(), 0.051f) << text;
    }
}

TEST_F (ParameterTexts, NamesDefaultsAndFixedAnswers)
{
    ASSERT_EQ (processor.getParameters().size(), ParameterIndex::count);

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        auto& p = parameter (i);
        EXPECT_EQ (processor.getParameters()[i], &p);
        // The length limit of 3 is ignored, and the full table name comes back.
        EXPECT_EQ (p.getName (3), parameterTable[(size_t) i].name) << "no length limit";
        EXPECT_EQ (p.getDefaultValue(), parameterTable[(size_t) i].defaultValue);
        // A fresh processor holds every parameter at its table default.
        EXPECT_EQ (p.getValue(), parameterTable[(size_t) i].defaultValue);
        EXPECT_EQ (p.getLabel(), "");
        EXPECT_TRUE (p.isAutomatable());
        EXPECT_FALSE (p.isDiscrete());
        EXPECT_FALSE (p.isBoolean());
    }

    // Attribute names are compared letter for letter.
    EXPECT_EQ (parameter (ParameterIndex::stereoMonoBass).getAttributeName(), "StereMonoBass");
    EXPECT_EQ (parameter (ParameterIndex::stereoSideLevel).getAttributeName(), "StereoSideLevel");
    EXPECT_EQ (parameter (ParameterIndex::masterBypass).getAttributeName(), "MasterBypass");
}
