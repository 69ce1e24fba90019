#pragma once

#include <juce_core/juce_core.h>

#include <unistd.h>

namespace torsel
{
/** Closes a file descriptor at the end of its scope. */
struct ScopedDescriptor
{
    explicit ScopedDescriptor (int fd) noexcept : descriptor (fd) {}
    ~ScopedDescriptor() { if (descriptor >= 0) ::close (descriptor); }

    const int descriptor;

    JUCE_DECLARE_NON_COPYABLE (ScopedDescriptor)
};
} // namespace torsel
