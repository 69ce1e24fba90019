#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace torsel
{
/** The number at the start of a text from outside (a host, a file, the keyboard), read as
    juce::String::getDoubleValue reads it (a text that holds no number gives 0), but only from
    a text JUCE's reader takes safely: a text of more than 40 bytes, or whose exponent has more
    than four digits, gives nothing. */
std::optional<double> readBoundedNumber (const juce::String& text);
} // namespace torsel
