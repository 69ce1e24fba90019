#include "UntrustedXml.h"

#include "BoundedNumber.h"
#include "RegularFileText.h"
#include "UntrustedText.h"

#include <expat.h>

#include <string>
#include <vector>

namespace torsel
{
namespace
{
constexpr size_t maxDepth = 8;
constexpr int maxNodes = 1000;
constexpr int maxAttributesPerElement = 256;

/** Builds a juce::XmlElement tree from expat's events and stops the parser at the first
    thing our documents never hold. */
class TreeBuilder
{
public:
    explicit TreeBuilder (XML_Parser p) : parser (p)
    {
        XML_SetUserData (parser, this);
        XML_SetElementHandler (parser, startElement, endElement);
        XML_SetCharacterDataHandler (parser, characterData);
        XML_SetStartDoctypeDeclHandler (parser, startDoctype);
    }

    /** The tree, when the whole text was accepted. */
    std::unique_ptr<juce::XmlElement> finish (bool parsedOk)
    {
        if (! parsedOk || refused || root == nullptr || ! open.empty())
            return nullptr;

        return std::move (root);
    }

private:
    static void XMLCALL startElement (void* self, const XML_Char* name, const XML_Char** attributes)
    {
        static_cast<TreeBuilder*> (self)->start (name, attributes);
    }

    static void XMLCALL endElement (void* self, const XML_Char*)
    {
        static_cast<TreeBuilder*> (self)->end();
    }

    static void XMLCALL characterData (void* self, const XML_Char* text, int length)
    {
        static_cast<TreeBuilder*> (self)->pendingText.append (text, (size_t) length);
    }

    static void XMLCALL startDoctype (void* self, const XML_Char*, const XML_Char*, const XML_Char*, int)
    {
        static_cast<TreeBuilder*> (self)->refuse();
    }

    void start (const XML_Char* name, const XML_Char** attributes)
    {
        flushText();

        int count = 0;

        while (attributes[2 * count] != nullptr)
            ++count;

        if (open.size() >= maxDepth || count > maxAttributesPerElement || ! countNode())
            return refuse();

        auto element = std::make_unique<juce::XmlElement> (juce::String::fromUTF8 (name));

        for (int i = 0; i < count; ++i)
            element->setAttribute (juce::String::fromUTF8 (attributes[2 * i]),
                                   juce::String::fromUTF8 (attributes[2 * i + 1]));

        auto* added = element.get();

        if (open.empty())
            root = std::move (element);
        else
            open.back()->addChildElement (element.release());

        open.push_back (added);
    }

    void end()
    {
        flushText();

        if (! open.empty())
            open.pop_back();
    }

    /** Character data between two tags becomes one text element, unless it is all white space. */
    void flushText()
    {
        const auto onlyWhiteSpace = pendingText.find_first_not_of (" \t\r\n") == std::string::npos;

        if (! onlyWhiteSpace && ! open.empty())
        {
            if (! countNode())
                return refuse();

            open.back()->addChildElement (juce::XmlElement::createTextElement (
                juce::String::fromUTF8 (pendingText.data(), (int) pendingText.size())));
        }

        pendingText.clear();
    }

    bool countNode() { return ++nodes <= maxNodes; }

    void refuse()
    {
        refused = true;
        XML_StopParser (parser, XML_FALSE);
    }

    XML_Parser parser;
    std::unique_ptr<juce::XmlElement> root;
    std::vector<juce::XmlElement*> open;
    std::string pendingText;
    int nodes = 0;
    bool refused = false;
};

/** Frees an expat parser at the end of its scope. */
struct ScopedParser
{
    // The text is always UTF-8 here, whatever its declaration says.
    ScopedParser() : parser (XML_ParserCreate ("UTF-8")) {}
    ~ScopedParser() { if (parser != nullptr) XML_ParserFree (parser); }

    const XML_Parser parser;

    JUCE_DECLARE_NON_COPYABLE (ScopedParser)
};
} // namespace

std::unique_ptr<juce::XmlElement> parseUntrustedXml (const juce::String& text)
{
    // Some texts come from outside bytes that JUCE copied without checking them (the
    // clipboard, an unusual file); such a String must not be worked on at all.
    const auto length = std::strlen (text.toRawUTF8());

    if (length == 0 || length > maxUntrustedXmlBytes || ! isWellFormedText (text))
        return nullptr;

    const ScopedParser scoped;

    if (scoped.parser == nullptr)
        return nullptr;

    // No external entity or document type is ever read.
    XML_SetParamEntityParsing (scoped.parser, XML_PARAM_ENTITY_PARSING_NEVER);

    TreeBuilder builder (scoped.parser);
    const auto status = XML_Parse (scoped.parser, text.toRawUTF8(), (int) length, XML_TRUE);
    return builder.finish (status == XML_STATUS_OK);
}

std::unique_ptr<juce::XmlElement> parseUntrustedXmlFile (const juce::File& file)
{
    const auto text = readRegularFileText (file, maxUntrustedXmlBytes);
    return text.has_value() ? parseUntrustedXml (*text) : nullptr;
}
} // namespace torsel

namespace torsel
{
std::unique_ptr<juce::XmlElement> parseUntrustedXmlChunk (const void* data, size_t sizeInBytes)
{
    constexpr juce::uint32 magic = 0x21324356;
    constexpr size_t headerBytes = 8;

    if (data == nullptr || sizeInBytes <= headerBytes || juce::ByteOrder::littleEndianInt (data) != magic)
        return nullptr;

    const auto statedLength = (size_t) juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4));
    const auto length = juce::jmin (statedLength, sizeInBytes - headerBytes);

    if (length == 0 || length > maxUntrustedXmlBytes)
        return nullptr;

    // The text ends at its first zero byte, as JUCE's own reader of the framing takes it.
    const auto* text = static_cast<const char*> (data) + headerBytes;
    const auto checked = stringFromUntrustedBytes (text, strnlen (text, length));
    return checked.has_value() ? parseUntrustedXml (*checked) : nullptr;
}

double readBoundedDoubleAttribute (const juce::XmlElement& element, const juce::String& name, double defaultValue)
{
    if (! element.hasAttribute (name))
        return defaultValue;

    return readBoundedNumber (element.getStringAttribute (name)).value_or (defaultValue);
}

int readBoundedIntAttribute (const juce::XmlElement& element, const juce::String& name, int defaultValue)
{
    if (! element.hasAttribute (name) || element.getStringAttribute (name).trim().length() > 9)
        return defaultValue;

    return element.getIntAttribute (name, defaultValue);
}
} // namespace torsel
