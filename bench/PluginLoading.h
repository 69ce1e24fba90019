#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

/** The format that loads `plugin`: a .vst3 bundle, or else the URI of an LV2 plug-in. */
inline std::unique_ptr<juce::AudioPluginFormat> formatFor (const juce::String& plugin)
{
    if (plugin.endsWithIgnoreCase (".vst3"))
        return std::make_unique<juce::VST3PluginFormat>();

    return std::make_unique<juce::LV2PluginFormat>();
}

/** Loads, scans, creates and prepares the plug-in, as a host does; null when it does not load. */
inline std::unique_ptr<juce::AudioPluginInstance> loadPlugin (const juce::String& plugin, double sampleRate, int blockSize)
{
    const auto format = formatFor (plugin);
    juce::OwnedArray<juce::PluginDescription> found;
    format->findAllTypesForFile (found, plugin);

    if (found.isEmpty())
        return nullptr;

    juce::String error;
    auto instance = format->createInstanceFromDescription (*found.getFirst(), sampleRate, blockSize, error);

    if (instance != nullptr)
        instance->prepareToPlay (sampleRate, blockSize);

    return instance;
}
