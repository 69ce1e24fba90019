#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace torsel
{
/** Whether a folder path from outside is usable: more than white space, and absolute (a
    relative one would put the user's files wherever the host happens to run). */
bool isUsableFolderPath (const juce::String& path);

/** What keeps a name the user typed from being one plain file name in a folder. */
enum class FileNameFault
{
    none,
    notAName,           ///< blank, "." or "..", or holding a "/"
    unstorableText,     ///< not well-formed UTF-8, or holding a control character, U+FFFE or U+FFFF
    tooLong             ///< more than the file system's 255 bytes
};

/** What keeps the name from being one plain file name (none when it is one). Such names are
    refused, not cleaned, so nothing is saved under a name the user did not see (and
    juce::File::getChildFile would take "..", "/x" or "~x" to another folder). Names that a
    state or preset could not record are refused too: the file would be saved and then be lost
    to every list that reads its name back. */
FileNameFault checkFileName (const juce::String& typedName);

/** The file a name the user typed stands for inside the folder, or nothing when checkFileName
    finds a fault in it. */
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
