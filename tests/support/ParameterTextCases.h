#pragma once

#include "engine/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

/** Round trips of the parameters' value texts, run through any layer that shows and reads them
    (the processor's parameters, the CLAP plug-in). A layer is given as two functions:
    textOf (index, value) and valueOf (index, text). */
namespace parameter_texts
{
/** A text typed for a parameter and the text its value then shows. */
struct TypedText
{
    int index;
    const char* typed;
    const char* shows;
};

inline constexpr TypedText typedTexts[] = {
    // Whole numbers whose value the formulas leave a hair below them.
    { ParameterIndex::vibeSpread, "1%", "1%" },
    { ParameterIndex::masterMix, "29%", "29%" },
    { ParameterIndex::slapbackDelay, "100ms", "100ms" },
    { ParameterIndex::slapbackDelay, "31ms", "31ms" },
    { ParameterIndex::slapbackDelay, "300ms", "300ms" },
    { ParameterIndex::vibeDepth, "\xc2\xb1" "1cents", "\xc2\xb1" "1cents" },
    { ParameterIndex::stereoMonoBass, "26Hz", "26Hz" },
    { ParameterIndex::ambienceDamping, "538Hz", "538Hz" },
    // The rate's two formats meet at 0.1 Hz.
    { ParameterIndex::vibeRate, "0.1Hz", "0.1Hz" },
    { ParameterIndex::vibeRate, "0.10Hz", "0.10Hz" },
    { ParameterIndex::vibeRate, "0.09Hz", "0.09Hz" },
    // A number without its unit, as typed into the editor's value box.
    { ParameterIndex::ensembleDepth, "29", "29%" },
    { ParameterIndex::slapbackDelay, " 99 ", "99ms" },
    // Numbers JUCE's reader would overflow on (an exponent of more than nine digits) or that
    // are longer than any value text hold no number.
    { ParameterIndex::masterMix, "1e9999999999", "0%" },
    { ParameterIndex::slapbackDelay, "-1E-99999999999ms", "30ms" },
    { ParameterIndex::vibeDepth, "\xc2\xb1" "1e+0000012345678901cents", "\xc2\xb1" "0cents" },
    { ParameterIndex::ambienceDamping, "5e1234567890kHz", "500Hz" },
    { ParameterIndex::masterGain, "-1e9999999999dB", "0.0dB" },
    { ParameterIndex::slapbackLevel, "5000000000000000000000000000000000000000000%", "0%" },
    { ParameterIndex::ensembleAmount, "0.00000000000000000000000000000000000000009", "0%" },
    { ParameterIndex::ensembleSpread, "99.999999999999999999999999999999999%", "100%" },
    { ParameterIndex::contourLow, "1e9999dB", "12.0dB" },
};

/** 0 to 1 in steps of 1/4000 (the randomizer's whole hundredths among them), each with the
    floats on either side of it: the values a hair below a whole number are the ones whose
    texts go wrong. */
inline std::vector<float> valueSweep()
{
    constexpr int steps = 4000;
    std::vector<float> values;

    for (int i = 0; i <= steps; ++i)
    {
        const auto v = (float) i / (float) steps;
        values.insert (values.end(), { std::nextafter (v, 0.0f), v, std::nextafter (v, 1.0f) });
    }

    return values;
}

/** Over every parameter and the value sweep, the text of a value typed back shows that text.
    Reports the first value that does not, for each parameter. */
template <typename TextOf, typename ValueOf>
void expectEveryTextReadsBackAsItself (TextOf&& textOf, ValueOf&& valueOf)
{
    const auto values = valueSweep();

    for (int index = 0; index < ParameterIndex::count; ++index)
    {
        for (const auto v : values)
        {
            const juce::String text = textOf (index, v);
            const juce::String back = textOf (index, valueOf (index, text));

            if (back != text)
            {
                ADD_FAILURE() << parameterTable[(size_t) index].name << " at " << v << ": \"" << text
                              << "\" typed back shows \"" << back << '"';
                break;
            }
        }
    }
}

/** Each row of typedTexts, typed, shows its listed text. */
template <typename TextOf, typename ValueOf>
void expectTypedTextsShowAsListed (TextOf&& textOf, ValueOf&& valueOf)
{
    for (const auto& row : typedTexts)
        EXPECT_EQ (textOf (row.index, valueOf (row.index, juce::String::fromUTF8 (row.typed))), juce::String::fromUTF8 (row.shows))
            << parameterTable[(size_t) row.index].name << " typed \"" << row.typed << '"';
}
} // namespace parameter_texts
