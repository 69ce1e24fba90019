#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>
#include <string>

/** Loads the built Ostravel.vst3 through JUCE's own VST3 hosting. */
namespace plugin_host
{
inline juce::File builtVst3Bundle()
{
    return juce::File (OSTRAVEL_VST3_PATH);
}

/** Every plug-in description the VST3 format finds in the built bundle. */
inline juce::OwnedArray<juce::PluginDescription> describeBuiltPlugin()
{
    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> found;
    format.findAllTypesForFile (found, builtVst3Bundle().getFullPathName());
    return found;
}

/** A fresh instance of the built plug-in, prepared for stereo at the given rate and block size. */
inline std::unique_ptr<juce::AudioPluginInstance> createInstance (double sampleRate = 48000.0, int blockSize = 512)
{
    const auto descriptions = describeBuiltPlugin();

    if (descriptions.isEmpty())
        return nullptr;

    juce::VST3PluginFormat format;
    juce::String error;
    auto instance = format.createInstanceFromDescription (*descriptions.getFirst(), sampleRate, blockSize, error);

    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockSize);

    return instance;
}

/** The plug-in's own state element inside a host state. The VST3 wrapper puts a header of
    its own in front of the plug-in's chunk, so the document is looked up by its start. */
inline std::unique_ptr<juce::XmlElement> pluginStateIn (const juce::MemoryBlock& hostState)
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

/** The parameter the plug-in publishes under the given name, or null. */
inline juce::AudioProcessorParameter* findParameter (juce::AudioPluginInstance& instance, const juce::String& name)
{
    for (auto* parameter : instance.getParameters())
        if (parameter->getName (100) == name)
            return parameter;

    return nullptr;
}
} // namespace plugin_host
