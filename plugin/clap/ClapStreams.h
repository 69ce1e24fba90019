#pragma once

#include <clap/stream.h>

#include <juce_core/juce_core.h>

namespace ostravel::clap
{
/** Reads the host's stream to its end into block. False on a read error, or when the stream
    holds more than maxBytes (no state of ours comes near that). */
bool readWholeStream (const clap_istream_t& stream, juce::MemoryBlock& block, size_t maxBytes);

/** Writes all of block to the host's stream, however many calls that takes. */
bool writeWholeBlock (const clap_ostream_t& stream, const juce::MemoryBlock& block);
} // namespace ostravel::clap
