#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace torsel
{
/** Whether a folder path from outside is usable: more than white space, and absolute (a
    relative one would put the user's files wherever the host happens to run). */
bool isUsableFolderPath (const juce::String& path);

/** The file a name the user typed stands for inside the folder, or nothing when the name is
    not one plain file name there: blank, "." or "..", or holding a "/" or a control character.
    Such names are refused, not cleaned, so nothing is saved under a name the user did not see
    (and juce::File::getChildFile would take "..", "/x" or "~x" to another folder). */
std::optional<juce::File> fileNamedInFolder (const juce::File& folder, const juce::String& typedName);

/** The user's home folder: HOME when it is usable and well-formed UTF-8, else the password
    database's entry (never the file-system root); empty when neither is known. JUCE's "~"
    takes HOME's bytes unchecked, so paths under the home folder are built from this. */
juce::String homeFolderPath();

/** Moves a file into the user's trash: the folder .Trash in the home folder when it exists,
    else .local/share/Trash/files there, under a new name when the name is taken. False when
    neither folder exists or the move failed; the file then stays where it is. */
bool moveToTrash (const juce::File& file);
} // namespace torsel
