#include "OstravelProcessor.h"

// Preset files, the clipboard and the Init preset.

juce::Result OstravelProcessor::savePreset (const juce::File&)
{
    return juce::Result::fail ("Saving presets is not available yet");
}

void OstravelProcessor::loadPreset (const juce::String& path)
{
    currentPresetName = path;
}

void OstravelProcessor::copyStateToClipboard() {}

void OstravelProcessor::pasteStateFromClipboard() {}

void OstravelProcessor::loadInitPreset()
{
    suspendProcessing (true);

    for (auto* parameter : parameters)
        parameter->setValueNotifyingHost (parameter->getDefaultValue());

    suspendProcessing (false);
}
