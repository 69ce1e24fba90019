#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

/** The value texts hosts and the editor show, and the reading of typed texts. */
namespace ParameterText
{
/** The text of value v, its unit attached without a space ("0.9dB", "100ms"). */
juce::String format (ValueTextKind kind, float v);

/** The normalised value, limited to 0..1, for a typed text. A text that format gives reads
    back to a value with that same text. */
float parse (ValueTextKind kind, const juce::String& text);

/** The master gain factor a "Master Gain" value maps to: 1 at 0.71, 2 at 1. */
float masterGainForValue (float v) noexcept;
} // namespace ParameterText
