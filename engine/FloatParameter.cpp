/*
 * A host parameter that keeps its raw value in an atomic and, on every set, hands the processor
 * that value limited to 0..1. Text in both directions goes through ParameterText, using the
 * parameter table's kind for this index. An index outside the table gives "NA" and 0, and its
 * values never reach the processor.
 */
#include "FloatParameter.h"

#include "OstravelProcessor.h"
#include "ParameterText.h"

#include <cmath>

FloatParameter::FloatParameter (const juce::String& parameterName, int tableIndex,
                                OstravelProcessor& owner, float defaultVal)
    : defaultValue (defaultVal), value (defaultVal), index (tableIndex), name (parameterName), processor (owner)
{
    // Takes the same path as any later set, so the processor receives the default at construction.
    setValue (defaultVal);
}

FloatParameter::~FloatParameter() = default;

float FloatParameter::getValue() const { return value.load(); }

void FloatParameter::setValue (float newValue)
{
    value.store (newValue);

    if (index >= 0 && index < ParameterIndex::count)
        processor.takeParameterValue (index, getValueForDsp());
}

float FloatParameter::getValueForDsp() const noexcept
{
    // Hosts and stored states can send anything; the DSP only ever sees 0..1.
    const auto v = value.load();
    // 1.3 becomes 1, -0.2 becomes 0, and NaN becomes the default, which is returned as stored.
    return std::isnan (v) ? defaultValue.load() : juce::jlimit (0.0f, 1.0f, v);
}

float FloatParameter::getDefaultValue() const { return defaultValue.load(); }

juce::String FloatParameter::getName (int) const { return name; }

juce::String FloatParameter::getLabel() const { return {}; }

juce::String FloatParameter::getText (float v, int) const
{
    if (index < 0 || index >= ParameterIndex::count)
        return "NA";

    return ParameterText::format (parameterTable[(size_t) index].kind, v);
}

float FloatParameter::getValueForText (const juce::String& text) const
{
    if (index < 0 || index >= ParameterIndex::count)
        return 0.0f;

    return ParameterText::parse (parameterTable[(size_t) index].kind, text);
}

juce::String FloatParameter::getAttributeName() const
{
    // A name such as "Side Level" gives "SideLevel".
    return name.removeCharacters (" ");
}
