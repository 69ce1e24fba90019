/*
 * Walks a folder with opendir and readdir, passing each raw name through stringFromUntrustedBytes
 * before it can become a juce::String. Each entry is then sorted into a kind by classify. The DIR
 * lives behind a void* in the header, and dirOf casts it back. realPathOf and linkTargetOf put the
 * bytes from realpath and readlink through the same check.
 */
#include "FolderReader.h"

#include "UntrustedText.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <memory>

namespace torsel
{
namespace
{
DIR* dirOf (void* stream) { return static_cast<DIR*> (stream); }

FolderReader::Kind kindOf (mode_t mode)
{
    if (S_ISREG (mode))
        return FolderReader::Kind::file;

    return S_ISDIR (mode) ? FolderReader::Kind::folder : FolderReader::Kind::other;
}

/** What an entry is, links followed: from the type the folder gives when it can, else from
    the entry itself. */
FolderReader::Entry classify (DIR* stream, const dirent& entry, juce::String name)
{
    // DT_REG and DT_DIR are never links, so no stat is needed; DT_LNK, DT_UNKNOWN and the rest
    // fall through.
    if (entry.d_type == DT_REG)
        return { std::move (name), FolderReader::Kind::file, false };

    if (entry.d_type == DT_DIR)
        return { std::move (name), FolderReader::Kind::folder, false };

    const auto folder = dirfd (stream);
    struct stat own {}, target {};

    // The stat is taken relative to the open folder's descriptor, so the name is not looked up
    // again from a full path; an entry that cannot be stat'ed reads as other.
    if (fstatat (folder, entry.d_name, &own, AT_SYMLINK_NOFOLLOW) != 0)
        return { std::move (name), FolderReader::Kind::other, false };

    if (! S_ISLNK (own.st_mode))
        return { std::move (name), kindOf (own.st_mode), false };

    // A link whose target cannot be stat'ed reads as other but keeps isLink true.
    const auto kind = fstatat (folder, entry.d_name, &target, 0) == 0 ? kindOf (target.st_mode) : FolderReader::Kind::other;
    return { std::move (name), kind, true };
}
} // namespace

FolderReader::FolderReader (const juce::File& folder)
    : stream (folder == juce::File() ? nullptr : opendir (folder.getFullPathName().toRawUTF8()))
{
}

FolderReader::~FolderReader()
{
    if (stream != nullptr)
        closedir (dirOf (stream));
}

std::optional<FolderReader::Entry> FolderReader::next()
{
    if (stream == nullptr)
        return std::nullopt;

    while (const auto* entry = readdir (dirOf (stream)))
    {
        if (std::strcmp (entry->d_name, ".") == 0 || std::strcmp (entry->d_name, "..") == 0)
            continue;

        auto name = stringFromUntrustedBytes (entry->d_name);

        // The entry is returned rather than skipped, so that callers can still count it.
        if (! name.has_value())
            return Entry { {}, Kind::other, false };

        return classify (dirOf (stream), *entry, std::move (*name));
    }

    return std::nullopt;
}

std::optional<juce::String> realPathOf (const juce::File& file)
{
    if (file == juce::File())
        return std::nullopt;

    const std::unique_ptr<char, decltype (&std::free)> resolved (realpath (file.getFullPathName().toRawUTF8(), nullptr), &std::free);
    return stringFromUntrustedBytes (resolved.get());
}

juce::File linkTargetOf (const juce::File& file)
{
    char target[PATH_MAX];
    // readlink writes no terminating zero, so the length is passed on as it is; a length that
    // fills the buffer may be cut short, and such a link stands for itself.
    const auto length = readlink (file.getFullPathName().toRawUTF8(), target, sizeof (target));

    if (length <= 0 || (std::size_t) length >= sizeof (target))
        return file;

    const auto text = stringFromUntrustedBytes (target, (std::size_t) length);
    return text.has_value() ? file.getSiblingFile (*text) : file;
}
} // namespace torsel
