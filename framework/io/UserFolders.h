#pragma once

#include <juce_core/juce_core.h>

namespace torsel
{
/** Whether a folder path from outside is usable: more than white space, and absolute (a
    relative one would put the user's files wherever the host happens to run). */
bool isUsableFolderPath (const juce::String& path);

/** The user's home folder: HOME when it is usable and well-formed UTF-8, else the password
    database's entry (never the file-system root); empty when neither is known. JUCE's "~"
    takes HOME's bytes unchecked, so paths under the home folder are built from this. */
juce::String homeFolderPath();

/** Moves a file into the user's trash: the folder .Trash in the home folder when it exists,
    else .local/share/Trash/files there, under a new name when the name is taken. False when
    neither folder exists or the move failed; the file then stays where it is. */
bool moveToTrash (const juce::File& file);
} // namespace torsel
