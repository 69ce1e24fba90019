#pragma once

#include "ParameterTable.h"

#include <juce_core/juce_core.h>

/** The value texts hosts and the editor show, and the reading of typed texts. */
namespace ParameterText
{
/** The text of value v, its unit attached without a space ("0.9dB", "100ms"). */
juce::String format (ValueTextKind kind, float v);

/** The short text a panel prints under a knob for one end of its range: the value text without
    a zero decimal ("12dB", "20kHz") and, for cents, without the unit ("±50"). */
juce::String rangeLabel (ValueTextKind kind, float v);

/** The normalised value, limited to 0..1, for a typed text. A text that format gives reads
    back to a value with that same text. */
float parse (ValueTextKind kind, const juce::String& text);
} // namespace ParameterText
