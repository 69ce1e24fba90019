#include "FileReplacement.h"

#include "ScopedDescriptor.h"

#include <cerrno>
#include <system_error>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

// JUCE's FileOutputStream takes a short write for success, and when a rename fails its
// fallback removes the target before copying: neither may touch a file of the user's.

namespace torsel
{
namespace
{
/** The last system error, as a failed result. */
juce::Result systemError()
{
    return juce::Result::fail (juce::String (std::error_code (errno, std::generic_category()).message()));
}

template <typename Call>
int retriedWhileInterrupted (Call&& call)
{
    int result;

    do
        result = call();
    while (result < 0 && errno == EINTR);

    return result;
}

bool isSameFile (const struct stat& a, const struct stat& b) noexcept
{
    return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

/** The temporary file of a folder, open and locked by one replacement, and removed again at
    the end unless it was moved into place. */
class LockedTemporary
{
public:
    explicit LockedTemporary (const juce::File& folder)
        : path (folder.getChildFile (replacementTemporaryName).getFullPathName())
    {
    }

    ~LockedTemporary()
    {
        // Still locked by us, so the name leads to our file and no other replacement's.
        if (owned && ! moved)
            ::unlink (path.toRawUTF8());

        close();
    }

    /** Opens the file and waits for its lock. The replacement that held it before has renamed
        it into place or removed it meanwhile, unless it was killed: the lock counts only while
        the name still leads to the file locked. */
    juce::Result open()
    {
        for (int attempt = 0; attempt < maxAttempts; ++attempt)
        {
            close();

            // Neither a link nor a FIFO at the name is followed or waited for.
            descriptor = ::open (path.toRawUTF8(), O_WRONLY | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            struct stat opened {}, named {};

            if (descriptor < 0
                || retriedWhileInterrupted ([this] { return ::flock (descriptor, LOCK_EX); }) != 0
                || ::fstat (descriptor, &opened) != 0)
                return systemError();

            if (! S_ISREG (opened.st_mode))
                return juce::Result::fail ("Something that is not a file is in the way at " + path);

            owned = ::lstat (path.toRawUTF8(), &named) == 0 && isSameFile (opened, named);

            if (owned)
                return juce::Result::ok();
        }

        return juce::Result::fail ("Other saves kept taking " + path);
    }

    /** Makes the bytes the file's whole content, on the disk. */
    juce::Result fill (const char* bytes, std::size_t size)
    {
        // A killed replacement may have left content behind.
        if (::ftruncate (descriptor, 0) != 0)
            return systemError();

        while (size > 0)
        {
            const auto written = ::write (descriptor, bytes, size);

            if (written < 0 && errno == EINTR)
                continue;

            if (written < 0)
                return systemError();

            if (written == 0)
                return juce::Result::fail ("Nothing more could be written to " + path);

            bytes += written;
            size -= (std::size_t) written;
        }

        return ::fsync (descriptor) == 0 ? juce::Result::ok() : systemError();
    }

    /** Renames the file over the target, in one step, and makes the rename last. */
    juce::Result moveOnto (const juce::File& target)
    {
        if (::rename (path.toRawUTF8(), target.getFullPathName().toRawUTF8()) != 0)
            return systemError();

        moved = true;

        // The new content is in place either way; a folder that cannot be synced (some file
        // systems refuse) only leaves the rename to the system's next flush.
        const ScopedDescriptor folder (::open (target.getParentDirectory().getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));

        if (folder.descriptor >= 0)
            ::fsync (folder.descriptor);

        return juce::Result::ok();
    }

private:
    void close()
    {
        if (descriptor >= 0)
            ::close (descriptor);

        descriptor = -1;
    }

    static constexpr int maxAttempts = 100;

    const juce::String path;
    int descriptor = -1;
    bool owned = false, moved = false;

    JUCE_DECLARE_NON_COPYABLE (LockedTemporary)
};
} // namespace

juce::Result replaceFile (const juce::File& file, const void* bytes, std::size_t size)
{
    if (file == juce::File())
        return juce::Result::fail ("No file was given.");

    LockedTemporary temporary (file.getParentDirectory());
    auto result = temporary.open();

    if (result.wasOk())
        result = temporary.fill (static_cast<const char*> (bytes), size);

    if (result.wasOk())
        result = temporary.moveOnto (file);

    return result;
}

juce::Result replaceFileWithDocument (const juce::File& file, const juce::XmlElement& document)
{
    juce::MemoryOutputStream text;
    document.writeTo (text);
    return replaceFile (file, text.getData(), text.getDataSize());
}
} // namespace torsel
