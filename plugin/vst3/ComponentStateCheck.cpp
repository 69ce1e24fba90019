#include "ComponentStateCheck.h"

#include "RefCounted.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

namespace
{
constexpr uint32_t fourChars (const char (&text)[5])
{
    return (uint32_t) (unsigned char) text[0] << 24 | (uint32_t) (unsigned char) text[1] << 16
         | (uint32_t) (unsigned char) text[2] << 8 | (uint32_t) (unsigned char) text[3];
}

uint32_t bigEndian32 (const unsigned char* p)
{
    return (uint32_t) p[0] << 24 | (uint32_t) p[1] << 16 | (uint32_t) p[2] << 8 | (uint32_t) p[3];
}

uint32_t littleEndian32 (const unsigned char* p)
{
    return (uint32_t) p[3] << 24 | (uint32_t) p[2] << 16 | (uint32_t) p[1] << 8 | (uint32_t) p[0];
}

uint64_t littleEndian64 (const unsigned char* p)
{
    return (uint64_t) littleEndian32 (p + 4) << 32 | littleEndian32 (p);
}

/** Reads JUCE's binary property tree as JUCE would, refusing whatever would make JUCE read
    beyond the bytes, loop long or recurse. */
class PropertyTreeReader
{
public:
    PropertyTreeReader (const unsigned char* bytes, size_t size) : data (bytes), end (bytes + size) {}

    /** A named tree of at most 16 plain properties and no children, and nothing after it. */
    bool readsWhole()
    {
        uint32_t properties = 0, children = 0;

        if (! skipString (true) || ! compressedInt (properties) || properties > 16)
            return false;

        for (uint32_t i = 0; i < properties; ++i)
            if (! skipString (true) || ! plainValue())
                return false;

        return compressedInt (children) && children == 0 && data == end;
    }

private:
    bool skipString (bool mustHaveText)
    {
        const auto* zero = static_cast<const unsigned char*> (std::memchr (data, 0, (size_t) (end - data)));

        if (zero == nullptr || (mustHaveText && zero == data))
            return false;

        data = zero + 1;
        return true;
    }

    /** A positive number of one to four bytes, as JUCE writes them. */
    bool compressedInt (uint32_t& value)
    {
        if (data == end)
            return false;

        const auto length = (size_t) *data++;

        if (length > 4 || (size_t) (end - data) < length)
            return false;

        value = 0;

        for (size_t i = 0; i < length; ++i)
            value |= (uint32_t) data[i] << (8 * i);

        data += length;
        return true;
    }

    /** An int, a bool, a double, a text, an int64 or nothing; never an array or a block. */
    bool plainValue()
    {
        uint32_t length = 0;

        if (! compressedInt (length) || length == 0 || (size_t) (end - data) < length)
            return false;

        const auto marker = *data;
        const uint32_t fixedLength[] = { 0, 5, 1, 1, 9, 0, 9, 0, 0, 1 };

        if (marker >= 10 || marker == 7 || marker == 8 || (marker != 5 && length != fixedLength[marker]))
            return false;

        data += length;
        return true;
    }

    const unsigned char* data;
    const unsigned char* const end;
};

/** Our own chunk: the magic number and a text length that fits. */
bool isOwnChunk (const unsigned char* data, size_t size)
{
    constexpr uint32_t magic = 0x21324356;
    return size > 8 && littleEndian32 (data) == magic && littleEndian32 (data + 4) > 0
        && littleEndian32 (data + 4) <= size - 8;
}

/** What the wrapper hands to the processor: our chunk, then optionally eight zero bytes, the
    private data, its size and the trailer's name. */
bool isStateWithTrailer (const unsigned char* data, size_t size)
{
    static constexpr char trailerName[] = "JUCEPrivateData";
    constexpr size_t nameLength = sizeof (trailerName) - 1;

    if (size < nameLength + 8 || std::memcmp (data + size - nameLength, trailerName, nameLength) != 0)
        return isOwnChunk (data, size);

    const auto privateSize = littleEndian64 (data + size - nameLength - 8);

    if (privateSize > size - nameLength - 16)
        return false;

    const auto privateStart = size - nameLength - 8 - (size_t) privateSize;
    const auto chunkEnd = privateStart - 8;
    const unsigned char zeros[8] {};

    return std::memcmp (data + chunkEnd, zeros, 8) == 0
        && (privateSize == 0 || PropertyTreeReader (data + privateStart, (size_t) privateSize).readsWhole())
        && isOwnChunk (data, chunkEnd);
}

/** The VST2 bank record: its magic values, this plug-in's id and a chunk size that fits. */
bool isBank (const unsigned char* data, size_t size)
{
    constexpr size_t headerSize = 160;

    if (size < headerSize || bigEndian32 (data) != fourChars ("CcnK") || bigEndian32 (data + 8) != fourChars ("FBCh"))
        return false;

    const auto version = bigEndian32 (data + 12);
    const auto chunkSize = bigEndian32 (data + 156);

    return (version == 1 || version == 2) && bigEndian32 (data + 16) == (uint32_t) JucePlugin_VSTUniqueID
        && chunkSize <= size - headerSize && isStateWithTrailer (data + headerSize, chunkSize);
}

/** The VST2-compatible header: its own size (at least the version and bypass words) and
    version 1, then the bank. */
bool isHeaderAndBank (const unsigned char* data, size_t size)
{
    if (size < 16)
        return false;

    const auto headerSize = bigEndian32 (data + 4);

    return headerSize >= 8 && headerSize <= size - 8 && bigEndian32 (data + 8) == 1
        && isBank (data + 8 + headerSize, size - 8 - headerSize);
}
} // namespace

bool isReadableComponentState (const unsigned char* data, size_t size)
{
    if (data == nullptr || size < 4)
        return false;

    switch (bigEndian32 (data))
    {
        case fourChars ("VstW"): return isHeaderAndBank (data, size);
        case fourChars ("CcnK"): return isBank (data, size);
        case fourChars ("VST3"): return false;
        default: return isStateWithTrailer (data, size);
    }
}

namespace
{
using namespace Steinberg;

/** Larger than any state we write (the text inside is limited to 1 MiB). */
constexpr size_t largestState = 4 * 1024 * 1024;

/** The host's stream read in pieces, never beyond the limit; false for a failing read or a
    longer stream. */
bool readBounded (IBStream& stream, std::vector<unsigned char>& bytes)
{
    if (stream.seek (0, IBStream::kIBSeekSet, nullptr) != kResultTrue)
        return false;

    unsigned char piece[4096];

    for (;;)
    {
        int32 got = 0;
        const auto status = stream.read (piece, (int32) sizeof piece, &got);

        if (got <= 0)
            return status == kResultTrue || ! bytes.empty();

        if ((size_t) got > sizeof piece || bytes.size() + (size_t) got > largestState)
            return false;

        bytes.insert (bytes.end(), piece, piece + got);
    }
}

/** A read-only stream over bytes already checked. */
class CheckedStream final : public RefCounted<IBStream>
{
public:
    explicit CheckedStream (std::vector<unsigned char> checkedBytes) : bytes (std::move (checkedBytes)) {}

    tresult PLUGIN_API queryInterface (const TUID iid, void** obj) override { return answer (iid, obj, IBStream::iid); }

    tresult PLUGIN_API read (void* buffer, int32 numBytes, int32* numBytesRead) override
    {
        const auto count = numBytes > 0 && buffer != nullptr ? std::min ((size_t) numBytes, bytes.size() - position) : 0;
        std::memcpy (buffer, bytes.data() + position, count);
        position += count;

        if (numBytesRead != nullptr)
            *numBytesRead = (int32) count;

        return kResultTrue;
    }

    tresult PLUGIN_API write (void*, int32, int32*) override { return kNotImplemented; }

    tresult PLUGIN_API seek (int64 pos, int32 mode, int64* result) override
    {
        const auto base = mode == kIBSeekSet ? 0 : mode == kIBSeekCur ? (int64) position : (int64) bytes.size();
        const auto target = base + pos;

        if (target < 0 || target > (int64) bytes.size())
            return kInvalidArgument;

        position = (size_t) target;

        if (result != nullptr)
            *result = target;

        return kResultTrue;
    }

    tresult PLUGIN_API tell (int64* pos) override
    {
        if (pos == nullptr)
            return kInvalidArgument;

        *pos = (int64) position;
        return kResultTrue;
    }

private:
    const std::vector<unsigned char> bytes;
    size_t position = 0;
};
} // namespace

tresult setCheckedState (Vst::IComponent& component, IBStream* state)
{
    std::vector<unsigned char> bytes;

    if (state == nullptr)
        return kInvalidArgument;

    if (! readBounded (*state, bytes) || ! isReadableComponentState (bytes.data(), bytes.size()))
        return kResultFalse;

    auto* checked = new CheckedStream (std::move (bytes));
    const auto result = component.setState (checked);
    checked->release();
    return result;
}
