#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace torsel
{
/** The text of a regular file of at most maxBytes (a link counts as what it points to).
    Nothing for a missing file, a folder, a FIFO, a device or socket, or a larger file; never
    blocks on a FIFO and never reads more than maxBytes + 1 bytes. */
std::optional<juce::String> readRegularFileText (const juce::File& file, size_t maxBytes);
} // namespace torsel
