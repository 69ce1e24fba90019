#include "OstravelProcessor.h"

#include "framework/io/FileReplacement.h"
#include "framework/io/UntrustedXml.h"

// Preset files, the clipboard and the Init preset. Preset files and clipboard texts come
// from outside: they go through the parser for untrusted text, which reads no other file.

namespace
{
std::unique_ptr<juce::XmlElement> readPreset (const juce::String& path)
{
    return juce::File::isAbsolutePath (path) ? torsel::parseUntrustedXmlFile (juce::File (path)) : nullptr;
}
} // namespace

juce::Result OstravelProcessor::savePreset (const juce::File& file)
{
    if (file == juce::File())
        return juce::Result::fail ("No preset file was given.");

    // Only the folders are created beforehand: the file itself appears only once it has been
    // written completely.
    const auto folder = file.getParentDirectory().createDirectory();

    if (folder.failed())
        return folder;

    const auto written = torsel::replaceFileWithDocument (file, *createStateXml());

    if (written.failed())
        return juce::Result::fail ("Could not write the preset file " + file.getFullPathName() + ": " + written.getErrorMessage()
                                  + ". Nothing was changed.");

    return written;
}

bool OstravelProcessor::loadPreset (const juce::String& path)
{
    const auto xml = readPreset (path);

    if (! setStateFromXml (xml.get(), true))
        return false;

    setCurrentPresetName (path);
    return true;
}

void OstravelProcessor::copyStateToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (createStateXml()->toString());
}

void OstravelProcessor::pasteStateFromClipboard()
{
    const auto xml = torsel::parseUntrustedXml (juce::SystemClipboard::getTextFromClipboard());

    if (xml != nullptr)
        setStateFromXml (xml.get(), false);
}

void OstravelProcessor::loadInitPreset()
{
    const WholeStateChange oneAtATime (*this);

    const auto presetsFolder = settings.getPresetsFolder();
    const auto initPreset = presetsFolder.getChildFile (juce::String ("Init") + torsel::PluginSettings::presetFileExtension);

    if (presetsFolder != juce::File() && initPreset.existsAsFile())
    {
        loadPreset (initPreset.getFullPathName());

        // The Init preset's values are the defaults hosts reset to from now on.
        for (auto* parameter : parameters)
            parameter->defaultValue = parameter->getValue();
    }
    else
    {
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (parameter->getDefaultValue());
    }
}
