#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace torsel
{
/** The largest outside XML text parsed; our own documents are a few kilobytes. */
constexpr size_t maxUntrustedXmlBytes = 1024 * 1024;

/** Parses an XML text that comes from outside (host state, preset, clipboard, settings,
    notification feed) into an element tree, or gives null.

    The text must be a well-formed document of at most maxUntrustedXmlBytes (in UTF-8),
    without a document type, nested at most 8 elements deep, with at most 1000 elements and
    text runs and at most 256 attributes per element; anything else is refused whole. Only
    XML's own entities and character references are expanded; comments and processing
    instructions are dropped, and text made only of white space is left out, as JUCE's
    parser does. The parser (expat) works without recursion and in time proportional to the
    text's length. */
std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text);

/** The same for the text inside a host chunk in JUCE's binary XML framing (the magic number
    "VC2!", the text's length, the text); a stated length beyond the chunk is cut to it. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlChunk (const void* data, size_t sizeInBytes);

/** The same for a regular file of at most maxUntrustedXmlBytes (see readRegularFileText);
    null for anything else. */
std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file);

/** A number attribute of an outside element, read by readBoundedNumber: a text that
    readBoundedNumber refuses counts as missing. */
double readBoundedDoubleAttribute (const juce::XmlElement& element, const juce::String& name, double defaultValue);

/** The same for a whole number: a text of more than nine characters counts as missing. */
int readBoundedIntAttribute (const juce::XmlElement& element, const juce::String& name, int defaultValue);
} // namespace torsel
