#include "RegularFileText.h"

#include "ScopedDescriptor.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

namespace torsel
{
std::optional<juce::String> readRegularFileText (const juce::File& file, size_t maxBytes)
{
    if (file == juce::File())
        return std::nullopt;

    // Opened without blocking (a FIFO would wait for a writer) and checked on the open
    // descriptor, so that the file cannot be swapped between the check and the read.
    const ScopedDescriptor in (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    struct stat info {};

    if (in.descriptor < 0 || ::fstat (in.descriptor, &info) != 0 || ! S_ISREG (info.st_mode)
        || (size_t) info.st_size > maxBytes)
        return std::nullopt;

    // One byte beyond the limit tells a file that grew after the check.
    std::vector<char> bytes (maxBytes + 1);
    size_t filled = 0;

    while (filled < bytes.size())
    {
        const auto got = ::read (in.descriptor, bytes.data() + filled, bytes.size() - filled);

        if (got < 0 && errno == EINTR)
            continue;

        if (got < 0)
            return std::nullopt;

        if (got == 0)
            break;

        filled += (size_t) got;
    }

    if (filled > maxBytes)
        return std::nullopt;

    return juce::MemoryInputStream (bytes.data(), filled, false).readEntireStreamAsString();
}
} // namespace torsel
