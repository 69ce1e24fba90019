#include "OstravelProcessor.h"

#include "ProductInfo.h"
#include "framework/io/UntrustedText.h"
#include "framework/io/UntrustedXml.h"
#include "framework/processor/ParameterGesture.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace
{
const juce::String stateTag = ProductInfo::stateTag();

juce::String moduleAttribute (int slot)
{
    return "Module" + juce::String (slot);
}

/** A stored preset name is a path: a longer text than any path is dropped. */
juce::String boundedPresetName (const juce::String& stored)
{
    constexpr int longestPath = 4096;
    return stored.length() <= longestPath ? stored : juce::String();
}

/** A text as a state stores it: one that an XML document cannot hold (a preset path through a
    folder named with a control character, say) is stored as empty, since a reader refuses
    such a state whole and every value would be lost with it. */
juce::String storableText (const juce::String& text)
{
    return torsel::isXmlStorableText (text) ? text : juce::String();
}

/** A stored lock list with only the names of existing parameters, each once, in its order
    (an empty entry, from two separators in a row, is kept once too): anything else would be
    saved back into every later project. */
juce::String knownParameterNames (const juce::String& stored)
{
    const auto isParameterName = [] (const juce::String& name)
    {
        return std::any_of (parameterTable.begin(), parameterTable.end(), [&] (const auto& spec) { return name == spec.name; });
    };

    juce::StringArray kept;

    for (const auto& token : juce::StringArray::fromTokens (stored, "|", {}))
        if (token.isEmpty() || isParameterName (token))
            kept.addIfNotAlreadyThere (token);

    return kept.joinIntoString ("|");
}

/** A stored value as the parameter takes it: a value that is not a finite float gives the
    default, anything else is limited to 0..1. */
float storedParameterValue (const juce::XmlElement& xml, const FloatParameter& parameter)
{
    const auto fallback = parameter.getDefaultValue();
    const auto stored = torsel::readBoundedDoubleAttribute (xml, parameter.getAttributeName(), (double) fallback);

    if (! std::isfinite (stored) || std::abs (stored) > (double) std::numeric_limits<float>::max())
        return fallback;

    return juce::jlimit (0.0f, 1.0f, (float) stored);
}
} // namespace

std::unique_ptr<juce::XmlElement> OstravelProcessor::createStateXml()
{
    // The values and the order are atomic words: reading them needs no lock, so saving a
    // state never holds up the audio thread.
    auto xml = std::make_unique<juce::XmlElement> (stateTag);

    for (auto* parameter : parameters)
        xml->setAttribute (parameter->getAttributeName(), (double) parameter->getValue());

    const auto order = getModuleOrder();

    for (int slot = 0; slot < (int) order.size(); ++slot)
        xml->setAttribute (moduleAttribute (slot), order[(size_t) slot]);

    xml->setAttribute ("Version", ProductInfo::version);
    return xml;
}

bool OstravelProcessor::setStateFromXml (const juce::XmlElement* xml, bool respectLocks)
{
    // The tag must match exactly: hasTagName would also take other letter cases.
    if (xml == nullptr || xml->getTagName() != stateTag)
        return false;

    // The audio thread never waits for a load: the callback lock is held only to suspend and
    // to resume (blocks are silent in between), so the values, the order and the host's
    // notifications all go in outside it.
    const WholeStateChange oneAtATime (*this);

    if (allowModulesToMove)
    {
        ModuleOrderWord::Order order {};

        for (int slot = 0; slot < (int) order.size(); ++slot)
            order[(size_t) slot] = torsel::readBoundedIntAttribute (*xml, moduleAttribute (slot), slot);

        // The editor needs every module exactly once: any other order is refused.
        setModuleOrder (order);
    }

    const auto lockedNames = getParameterLockNames();

    for (auto* parameter : parameters)
    {
        if (respectLocks && lockedNames.contains (parameter->getName (100)))
            continue;

        torsel::setAsGesture (*parameter, storedParameterValue (*xml, *parameter));
    }

    return true;
}

OstravelProcessor::WholeStateChange::WholeStateChange (OstravelProcessor& processorToChange)
    : processor (processorToChange), lock (processorToChange.stateLoadLock)
{
    if (processor.wholeStateChangeDepth++ == 0)
        processor.suspendProcessing (true);
}

OstravelProcessor::WholeStateChange::~WholeStateChange()
{
    if (--processor.wholeStateChangeDepth == 0)
        processor.suspendProcessing (false);
}

void OstravelProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    auto xml = createStateXml();
    xml->setAttribute ("Preset", storableText (getCurrentPresetName()));
    xml->setAttribute ("ParameterLock", storableText (getParameterLockText()));
    xml->setAttribute ("RandomLock", storableText (getRandomLockText()));
    copyXmlToBinary (*xml, destData);
}

void OstravelProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = torsel::parseUntrustedXmlChunk (data, (size_t) juce::jmax (0, sizeInBytes));

    if (xml == nullptr)
        return;

    setCurrentPresetName (boundedPresetName (xml->getStringAttribute ("Preset")));
    restoreLockTexts (knownParameterNames (xml->getStringAttribute ("ParameterLock")),
                      knownParameterNames (xml->getStringAttribute ("RandomLock")));
    setStateFromXml (xml.get(), false);
}
