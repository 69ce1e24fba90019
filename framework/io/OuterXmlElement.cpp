/*
 * Checks the text's UTF-8 size and searches it for a DOCTYPE, ignoring case, before JUCE parses
 * only its outer element.
 */
#include "OuterXmlElement.h"

namespace torsel
{
std::unique_ptr<juce::XmlElement> parseOuterXmlElement (const juce::String& text, std::size_t maxBytes)
{
    if (text.getNumBytesAsUTF8() > maxBytes || text.containsIgnoreCase ("<!DOCTYPE"))
        return {};

    return juce::XmlDocument (text).getDocumentElement (true);
}
} // namespace torsel
