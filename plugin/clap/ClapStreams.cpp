/*
 * Moves a whole state blob between a JUCE memory block and a CLAP host stream, looping because
 * each host read or write may move fewer bytes than asked.
 */
#include "ClapStreams.h"

#include <array>

namespace ostravel::clap
{
bool readWholeStream (const clap_istream_t& stream, juce::MemoryBlock& block, size_t maxBytes)
{
    if (stream.read == nullptr)
        return false;

    std::array<char, 4096> chunk;
    juce::MemoryOutputStream out (block, false);

    for (;;)
    {
        // CLAP's read returns the bytes it got, 0 at end of stream and a negative count on error.
        const auto got = stream.read (&stream, chunk.data(), chunk.size());

        if (got == 0)
            return true;

        // A count above the chunk would copy past the array; with maxBytes 8192, two full chunks
        // pass and a third fails.
        if (got < 0 || (uint64_t) got > chunk.size() || out.getDataSize() + (size_t) got > maxBytes)
            return false;

        out.write (chunk.data(), (size_t) got);
    }
}

bool writeWholeBlock (const clap_ostream_t& stream, const juce::MemoryBlock& block)
{
    if (stream.write == nullptr)
        return false;

    const auto* data = static_cast<const char*> (block.getData());
    auto left = (uint64_t) block.getSize();

    while (left > 0)
    {
        const auto written = stream.write (&stream, data, left);

        // A stream that takes nothing would never finish.
        if (written <= 0 || (uint64_t) written > left)
            return false;

        data += written;
        left -= (uint64_t) written;
    }

    return true;
}
} // namespace ostravel::clap
