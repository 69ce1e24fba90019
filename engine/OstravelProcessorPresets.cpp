#include "OstravelProcessor.h"

#include <sys/stat.h>

#include <optional>

// Preset files, the clipboard and the Init preset. Preset files and clipboard texts come
// from outside: they are read with a size limit and parsed from text, never from a file, so
// no document can make the parser read another file.

namespace
{
constexpr size_t maxPresetFileBytes = 1024 * 1024;

bool isRegularFile (const juce::File& file)
{
    struct stat info {};
    return stat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISREG (info.st_mode);
}

/** The text of a preset file: only a regular file of at most 1 MiB is read. */
std::optional<juce::String> readPresetText (const juce::File& file)
{
    if (! isRegularFile (file))
        return std::nullopt;

    juce::FileInputStream in (file);

    if (! in.openedOk())
        return std::nullopt;

    juce::MemoryBlock bytes;

    // One byte beyond the limit tells a file that grew past it after the check above.
    if (in.readIntoMemoryBlock (bytes, (ssize_t) maxPresetFileBytes + 1) > maxPresetFileBytes)
        return std::nullopt;

    return juce::MemoryInputStream (bytes, false).readEntireStreamAsString();
}

/** A state element from outside text. A document type could name files to read or entities
    to expand, and no state carries one, so such a text is refused. */
std::unique_ptr<juce::XmlElement> parseStateText (const juce::String& text)
{
    if (text.containsIgnoreCase ("<!DOCTYPE"))
        return nullptr;

    return juce::XmlDocument::parse (text);
}

std::unique_ptr<juce::XmlElement> readPreset (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return nullptr;

    const auto text = readPresetText (juce::File (path));
    return text.has_value() ? parseStateText (*text) : nullptr;
}
} // namespace

juce::Result OstravelProcessor::savePreset (const juce::File& file)
{
    if (file == juce::File())
        return juce::Result::fail ("No preset file was given.");

    // Only the folders are created beforehand: the file itself appears only once it has been
    // written completely (writeTo writes a temporary file and moves it into place).
    const auto folder = file.getParentDirectory().createDirectory();

    if (folder.failed())
        return folder;

    if (! createStateXml()->writeTo (file))
        return juce::Result::fail ("Could not write the preset file " + file.getFullPathName());

    return juce::Result::ok();
}

void OstravelProcessor::loadPreset (const juce::String& path)
{
    currentPresetName = path;
    const auto xml = readPreset (path);

    if (xml != nullptr)
        setStateFromXml (xml.get(), true);
}

void OstravelProcessor::copyStateToClipboard()
{
    juce::SystemClipboard::copyTextToClipboard (createStateXml()->toString());
}

void OstravelProcessor::pasteStateFromClipboard()
{
    const auto xml = parseStateText (juce::SystemClipboard::getTextFromClipboard());

    if (xml != nullptr)
        setStateFromXml (xml.get(), false);
}

void OstravelProcessor::loadInitPreset()
{
    suspendProcessing (true);

    const auto presetsFolder = settings.getPresetsFolder();
    const auto initPreset = presetsFolder.getChildFile ("Init.oqp");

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

    suspendProcessing (false);
}
