/*
 * Finds the user's home folder, checks typed file names and moves files into the trash.
 * homeFolderPath tries HOME first and then the password database, and either path must pass
 * isUsableFolderPath. moveToTrash builds both trash folders from that home. checkFileName tests
 * that the text is valid before it does any other String work, and fileNamedInFolder joins a name
 * to the folder only when checkFileName reports no fault.
 */
#include "UserFolders.h"

#include "UntrustedText.h"

#include <climits>
#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace torsel
{
namespace
{
/** The home folder in the password database; empty when there is none or it is the root. */
juce::String homeFromPasswordDatabase()
{
    const auto suggestedSize = sysconf (_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the size is not known, so a fixed 16384 bytes is used instead.
    std::vector<char> buffer ((size_t) (suggestedSize > 0 ? suggestedSize : 16384));
    passwd entry {};
    passwd* found = nullptr;

    // getpwuid_r returns 0 but leaves found null when no entry matches, so both results are
    // checked.
    if (getpwuid_r (getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || found == nullptr)
        return {};

    const auto home = stringFromUntrustedBytes (found->pw_dir).value_or (juce::String());
    return isUsableFolderPath (home) && home != "/" ? home : juce::String();
}

bool hasControlCharacter (const juce::String& text) noexcept
{
    // DEL (0x7f) is caught here as well, because isXmlStorableText accepts it.
    for (auto c = text.getCharPointer(); ! c.isEmpty(); ++c)
        if (*c < 0x20 || *c == 0x7f)
            return true;

    return false;
}
} // namespace

bool isUsableFolderPath (const juce::String& path)
{
    return path.trimStart().isNotEmpty() && path.startsWithChar ('/');
}

FileNameFault checkFileName (const juce::String& typedName)
{
    // Checked first: nothing else may read a String holding malformed text.
    if (! isWellFormedText (typedName) || ! isXmlStorableText (typedName) || hasControlCharacter (typedName))
        return FileNameFault::unstorableText;

    if (typedName.trim().isEmpty() || typedName == "." || typedName == ".." || typedName.containsChar ('/'))
        return FileNameFault::notAName;

    // NAME_MAX counts bytes, not characters: 128 characters of two UTF-8 bytes each make 256
    // bytes, which is tooLong.
    return typedName.getNumBytesAsUTF8() > (size_t) NAME_MAX ? FileNameFault::tooLong : FileNameFault::none;
}

std::optional<juce::File> fileNamedInFolder (const juce::File& folder, const juce::String& typedName)
{
    if (checkFileName (typedName) != FileNameFault::none)
        return std::nullopt;

    // The checked name is joined as text rather than through getChildFile.
    return juce::File (folder.getFullPathName() + "/" + typedName);
}

juce::String homeFolderPath()
{
    const auto home = environmentVariable ("HOME");
    return isUsableFolderPath (home) ? home : homeFromPasswordDatabase();
}

bool moveToTrash (const juce::File& file)
{
    const auto home = homeFolderPath();

    if (home.isEmpty() || ! file.exists())
        return false;

    auto trash = juce::File (home + "/.Trash");

    // The second folder is tried only when the home folder has no .Trash directory.
    if (! trash.isDirectory())
        trash = juce::File (home + "/.local/share/Trash/files");

    return trash.isDirectory()
        && file.moveFileTo (trash.getNonexistentChildFile (file.getFileNameWithoutExtension(), file.getFileExtension()));
}
} // namespace torsel
