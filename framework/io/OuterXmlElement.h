#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <memory>

namespace torsel
{
/** The root element of an XML text from outside, with its tag and attributes only: children
    are never parsed, so no nesting can run the parser deep. Null for a text larger than
    maxBytes, one with a document type declaration (whose entities could expand without
    bound), or one that does not parse. */
std::unique_ptr<juce::XmlElement> parseOuterXmlElement (const juce::String& text, std::size_t maxBytes);
} // namespace torsel
