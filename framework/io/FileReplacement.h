#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>

namespace torsel
{
/** The name of the one temporary file a folder gets while a file in it is replaced: hidden,
    short (the file's own name may take all of the file system's 255 bytes) and without a
    preset's ending, so that no list shows it and no reader takes it for a file of ours. */
inline constexpr const char* replacementTemporaryName = ".saving.tmp";

/** Replaces the file with the bytes, whole or not at all, and the new bytes are on the disk
    before the old ones go: they are written to the folder's temporary file, every write's
    count checked (a short write, as on a nearly full disk, is a failure) and synced, and only
    then renamed over the file, which is never removed first. A link at the file's place is
    replaced, not followed.

    On failure the temporary file is removed, whatever was at the file's place is unchanged,
    and the result's message says why in the system's words. Replacements in one folder take
    turns on its temporary file, from any thread or process; one that was killed leaves the
    temporary file behind, and the next replacement in that folder reuses it. */
juce::Result replaceFile (const juce::File& file, const void* bytes, std::size_t size);

/** replaceFile with the document in JUCE's default text format (the XML declaration, CR LF
    line ends, attributes wrapped at 60 columns), as the settings files and presets hold it. */
juce::Result replaceFileWithDocument (const juce::File& file, const juce::XmlElement& document);
} // namespace torsel
