#include "ParameterText.h"

#include "ParameterCurves.h"
#include "framework/io/BoundedNumber.h"

#include <cmath>
#include <limits>
#include <optional>

namespace ParameterText
{
namespace
{
juce::String withDecimals (float x, int decimals)
{
    return juce::String (x, decimals);
}

juce::String truncated (double x)
{
    // Converting a value outside the int range is undefined; such values only come from hosts
    // sending garbage, and their text only needs to be harmless.
    if (! (std::abs (x) < 2.0e9))
        return juce::String (x);

    return juce::String ((int) x);
}

juce::String spreadText (float v)
{
    if (std::isnan (v))
        return "NA";

    const char* const choices[] { "Wide", "Stereo", "Mono" };
    return choices[ParameterCurves::slapbackSpread.choiceAt (v)];
}

juce::String rateText (float v)
{
    const auto r = ParameterCurves::vibeRateHz.at (v);
    return withDecimals (r, r < 0.1f ? 2 : 1) + "Hz";
}

juce::String dampingText (float v)
{
    const auto f = ParameterCurves::dampingHz.at (v);
    return f < 1000.0f ? truncated (f) + "Hz" : withDecimals (f / 1000.0f, 1) + "kHz";
}

juce::String gainText (float v)
{
    const auto g = ParameterCurves::masterGain.gainAt (v);
    auto d = 20.0f * std::log10 (g);

    if (! (g > 0.0f) || ! (d > -100.0f))
        d = -100.0f;

    auto t = withDecimals (d, 1);

    if (t.getFloatValue() > 0.0f)
        return "+" + t + "dB";

    if (t.contains ("-100"))
        t = "-inf ";
    else if (t.equalsIgnoreCase ("-6.1"))
        t = "-6.0";

    return t + "dB";
}

float parseGain (float x)
{
    return x > -100.0f ? ParameterCurves::masterGain.valueFor (std::pow (10.0f, 0.05f * x)) : 0.0f;
}

float parseSpread (const juce::String& text)
{
    if (text.equalsIgnoreCase ("Stereo"))
        return 0.5f;

    return text.equalsIgnoreCase ("Mono") ? 1.0f : 0.0f;
}

// A text whose number JUCE cannot read safely holds no number.
float numberAtStart (const juce::String& text)
{
    return (float) torsel::readBoundedNumber (text).value_or (0.0);
}

const juce::String plusMinus (juce::CharPointer_UTF8 ("\xc2\xb1"));

// The cents texts start with "\xc2\xb1", which the number reader would stop at.
float centsNumber (const juce::String& text)
{
    const auto trimmed = text.trimStart();
    return numberAtStart (trimmed.startsWith (plusMinus) ? trimmed.substring (plusMinus.length()) : trimmed);
}

// A switch reads back its own two texts; any other text is 0.
float parseSwitch (const juce::String& text, float valueOfOn, float valueOfOff)
{
    const auto word = text.trim();

    if (word.equalsIgnoreCase ("on"))
        return valueOfOn;

    return word.equalsIgnoreCase ("off") ? valueOfOff : 0.0f;
}

float parseUnlimited (ValueTextKind kind, const juce::String& text)
{
    const auto x = numberAtStart (text);

    switch (kind)
    {
        case ValueTextKind::decibels:     return ParameterCurves::decibels.valueFor (x);
        case ValueTextKind::cents:        return ParameterCurves::vibeDepthCents.valueFor (centsNumber (text));
        case ValueTextKind::rate:         return ParameterCurves::vibeRateHz.valueFor (x);
        case ValueTextKind::percent:      return ParameterCurves::percent.valueFor (x);
        case ValueTextKind::milliseconds: return ParameterCurves::slapbackDelayMs.valueFor (x);
        case ValueTextKind::spread:       return parseSpread (text);
        case ValueTextKind::gain:         return parseGain (x);
        case ValueTextKind::damping:      return ParameterCurves::dampingHz.valueFor (text.contains ("kHz") ? x * 1000.0f : x);
        case ValueTextKind::monoBass:     return ParameterCurves::monoBassHz.valueFor (x);
        case ValueTextKind::moduleSwitch: return parseSwitch (text, 1.0f, 0.0f);
        case ValueTextKind::masterSwitch: return parseSwitch (text, 0.0f, 1.0f); // "on": the effect runs
    }

    return 0.0f;
}

float parseLimited (ValueTextKind kind, const juce::String& text)
{
    const auto value = parseUnlimited (kind, text);
    return std::isnan (value) ? 0.0f : juce::jlimit (0.0f, 1.0f, value);
}

/** The value within a few float steps of v, nearest first, for which the condition holds.

    A typed number goes through a float formula whose result can land a hair on the wrong side
    of a text's boundary: "1%" gives 0.0099999998, which reads "0%". A move this small changes
    nothing a user can hear, and lets the text read as typed. */
template <typename Condition>
std::optional<float> nearestValueWhere (float v, Condition&& holds)
{
    // Steps of the float spacing just below 1; the formulas' rounding is a few of them.
    constexpr auto step = std::numeric_limits<float>::epsilon() / 2;
    constexpr int maxSteps = 16;

    for (int i = 0; i <= 2 * maxSteps; ++i)
    {
        const auto offset = (float) (i % 2 == 0 ? -(i / 2) : (i + 1) / 2) * step; // 0, +1, -1, +2, ...
        const auto candidate = v + offset;

        if (candidate >= 0.0f && candidate <= 1.0f && holds (candidate))
            return candidate;
    }

    return {};
}
} // namespace

juce::String format (ValueTextKind kind, float value)
{
    // A value outside 0..1 reads as the end it lies beyond (the DSP takes it so); NaN stays NaN.
    const auto v = juce::jlimit (0.0f, 1.0f, value);

    switch (kind)
    {
        case ValueTextKind::decibels:     return withDecimals (ParameterCurves::decibels.at (v), 1) + "dB";
        case ValueTextKind::moduleSwitch: return v < 0.5f ? "off" : "on";
        case ValueTextKind::cents:        return plusMinus + truncated (ParameterCurves::vibeDepthCents.at ((double) v)) + "cents";
        case ValueTextKind::rate:         return rateText (v);
        case ValueTextKind::percent:      return truncated (ParameterCurves::percent.at ((double) v)) + "%";
        case ValueTextKind::milliseconds: return truncated (ParameterCurves::slapbackDelayMs.at ((double) v)) + "ms";
        case ValueTextKind::spread:       return spreadText (v);
        case ValueTextKind::damping:      return dampingText (v);
        case ValueTextKind::monoBass:     return truncated (ParameterCurves::monoBassHz.at (v)) + "Hz";
        case ValueTextKind::gain:         return gainText (v);
        case ValueTextKind::masterSwitch: return v < 0.5f ? "on" : "off";
    }

    return "NA";
}

juce::String rangeLabel (ValueTextKind kind, float v)
{
    const auto text = format (kind, v);
    const auto number = text.initialSectionContainingOnly (plusMinus + "-0123456789.");
    // The word "cents" does not fit under a knob.
    const auto unit = kind == ValueTextKind::cents ? juce::String() : text.substring (number.length());
    return (number.endsWith (".0") ? number.dropLastCharacters (2) : number) + unit;
}

float parse (ValueTextKind kind, const juce::String& text)
{
    const auto value = parseLimited (kind, text);
    const auto typed = text.trim();

    // The text itself first: "0.1Hz" and "0.10Hz" hold the same number but are two texts.
    if (const auto shown = nearestValueWhere (value, [&] (float v) { return format (kind, v) == typed; }))
        return *shown;

    // A number typed without its unit ("29") reads as the text that stands for it ("29%").
    if (const auto same = nearestValueWhere (value, [&] (float v) { return parseLimited (kind, format (kind, v)) == value; }))
        return *same;

    return value;
}
} // namespace ParameterText
