#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace testing_state
{
/** A host chunk around any text, as JUCE frames one: magic, length, the text, a zero byte. */
inline juce::MemoryBlock chunkAround (const std::string& text)
{
    juce::MemoryOutputStream out;
    out.writeInt (0x21324356);
    out.writeInt ((int) text.size());
    out.write (text.data(), text.size());
    out.writeByte (0);
    return out.getMemoryBlock();
}

inline std::string bytesOf (const juce::MemoryBlock& block)
{
    return { static_cast<const char*> (block.getData()), block.getSize() };
}
} // namespace testing_state
