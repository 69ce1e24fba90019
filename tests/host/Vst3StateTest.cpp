#include "PluginHost.h"
#include "support/StateChunk.h"

#include <gtest/gtest.h>

using namespace plugin_host;
using testing_state::chunkAround;

namespace
{
/** JUCE's VST3 host keeps a plug-in's state as base64 children of one element; the
    "IComponent" child holds the bytes the plug-in itself wrote. */
juce::MemoryBlock hostStateAround (const juce::MemoryBlock& componentState)
{
    juce::XmlElement state ("VST3PluginState");
    state.createNewChildElement ("IComponent")->addTextElement (componentState.toBase64Encoding());

    juce::MemoryBlock hostState;
    juce::AudioProcessor::copyXmlToBinary (state, hostState);
    return hostState;
}

/** The plug-in's own state element inside a host state. The VST3 wrapper puts a header of
    its own in front of the plug-in's chunk, so the document is looked up by its start. */
std::unique_ptr<juce::XmlElement> pluginStateIn (const juce::MemoryBlock& hostState)
{
    const auto host = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
    const auto* component = host != nullptr ? host->getChildByName ("IComponent") : nullptr;
    juce::MemoryBlock bytes;

    if (component == nullptr || ! bytes.fromBase64Encoding (component->getAllSubText()))
        return nullptr;

    const std::string text (static_cast<const char*> (bytes.getData()), bytes.getSize());
    const auto start = text.find ("<?xml");

    if (start == std::string::npos)
        return nullptr;

    const auto end = text.find ('\0', start);
    return juce::parseXML (juce::String::fromUTF8 (text.data() + start, (int) ((end == std::string::npos ? text.size() : end) - start)));
}

/** The state's attribute names of the plug-in's own 25 parameters (the wrapper adds a bypass
    parameter of its own after them). */
juce::StringArray attributeNamesOf (const juce::AudioPluginInstance& instance)
{
    juce::StringArray names;
    const auto& parameters = instance.getParameters();

    for (int i = 0; i < juce::jmin (25, parameters.size()); ++i)
        names.add (parameters[i]->getName (100).removeCharacters (" "));

    return names;
}

TEST (Vst3State, StateWithModuleOrderRoundTripsIntoAFreshInstance)
{
    auto first = createInstance();
    ASSERT_NE (first, nullptr);
    const auto names = attributeNamesOf (*first);
    ASSERT_EQ (names.size(), 25);

    // The module order has no parameter, so it reaches the first instance in its own chunk.
    std::vector<float> values;
    juce::String chunkText ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Ostravel_SETTINGS");

    for (int i = 0; i < names.size(); ++i)
    {
        values.push_back (0.0371f * (float) (i + 1));
        chunkText << " " << names[i] << "=\"" << juce::String ((double) values.back(), 17) << "\"";
    }

    const int order[] = { 5, 3, 1, 0, 2, 4 };

    for (int slot = 0; slot < 6; ++slot)
        chunkText << " Module" << slot << "=\"" << order[slot] << "\"";

    chunkText << " Preset=\"/presets/Ostravel/Wide.oqp\" ParameterLock=\"Vibe Rate|Master Bypass\" RandomLock=\"Contour Low\"/>";
    const auto seeded = hostStateAround (chunkAround (chunkText.toStdString()));
    first->setStateInformation (seeded.getData(), (int) seeded.getSize());

    for (int i = 0; i < names.size(); ++i)
        ASSERT_EQ (first->getParameters()[i]->getValue(), values[(size_t) i]) << names[i];

    // A host-side change after the restore travels too.
    findParameter (*first, "Vibe Rate")->setValueNotifyingHost (0.625f);
    values[4] = 0.625f;

    juce::MemoryBlock saved;
    first->getStateInformation (saved);

    auto second = createInstance();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (saved.getData(), (int) saved.getSize());

    for (int i = 0; i < names.size(); ++i)
        EXPECT_EQ (second->getParameters()[i]->getValue(), values[(size_t) i]) << names[i];

    juce::MemoryBlock resaved;
    second->getStateInformation (resaved);
    const auto state = pluginStateIn (resaved);
    ASSERT_NE (state, nullptr);
    EXPECT_EQ (state->getTagName(), "Ostravel_SETTINGS");

    for (int slot = 0; slot < 6; ++slot)
        EXPECT_EQ (state->getIntAttribute ("Module" + juce::String (slot), -1), order[slot]) << slot;

    EXPECT_EQ (state->getStringAttribute ("Preset"), "/presets/Ostravel/Wide.oqp");
    EXPECT_EQ (state->getStringAttribute ("ParameterLock"), "Vibe Rate|Master Bypass");
    EXPECT_EQ (state->getStringAttribute ("RandomLock"), "Contour Low");
    EXPECT_EQ (state->getDoubleAttribute ("VibeRate"), 0.625);
}
} // namespace
