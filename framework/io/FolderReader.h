#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace torsel
{
/** Reads a folder's entries one by one, in the order the system gives them ("." and ".."
    left out, hidden entries included).

    JUCE's directory iterator turns every raw name into a juce::String without checking it,
    which overflows the heap for a name that is not UTF-8 (a file unpacked from an archive made
    elsewhere, say). This reader checks each name first: an entry whose name is not
    well-formed UTF-8 comes back with an empty name, so that a caller can count it but never
    sees its bytes; no juce::File could name it anyway. */
class FolderReader
{
public:
    enum class Kind
    {
        file,   // a regular file
        folder,
        other   // a device, pipe or socket, or a link that leads nowhere
    };

    struct Entry
    {
        juce::String name; // empty when the system's name is not well-formed UTF-8
        Kind kind;         // what the entry is, links followed
        bool isLink;
    };

    /** Opens the folder; a missing or unreadable one reads as empty. */
    explicit FolderReader (const juce::File& folder);
    ~FolderReader();

    /** The next entry, or nothing at the end. */
    std::optional<Entry> next();

private:
    void* stream = nullptr; // the system's DIR

    JUCE_DECLARE_NON_COPYABLE (FolderReader)
};

/** The full path of a file or folder with every link on the way resolved (realpath), or
    nothing when it does not exist or its real path is not well-formed UTF-8. */
std::optional<juce::String> realPathOf (const juce::File& file);

/** What a link points at, read without JUCE (whose File::getLinkedTarget takes the raw
    bytes): a relative target counts from the link's folder. Anything that is not a link, or
    whose target is not well-formed UTF-8, stands for itself. */
juce::File linkTargetOf (const juce::File& file);
} // namespace torsel
