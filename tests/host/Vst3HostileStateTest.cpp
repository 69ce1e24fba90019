/*
 * Builds each hostile state from the bytes the component itself returned from getState, by
 * truncating them, overwriting a header, bank or chunk field at the fixed offsets below, or
 * rebuilding the tail around a hand-made private-data tree. The parameterised test hands each
 * state to IComponent::setState through an SDK MemoryStream, expects kResultFalse, and then checks
 * that getState returns the pre-load bytes unchanged. The second test shows that unaltered bytes,
 * and a rebuilt state carrying a well-formed tree, are taken with kResultTrue. The offsets hold
 * only while the wrapper keeps the layout named below.
 */
#include "HostBlock.h"
#include "PluginHost.h"
#include "support/StateChunk.h"

#include <pluginterfaces/vst/ivstcomponent.h>
#include <public.sdk/source/common/memorystream.h>

#include <gtest/gtest.h>

#include <functional>

// Component states whose sizes or magic values lie, handed to the module's audio component the
// way a host restores a project: each is refused with an error result and the plug-in keeps its
// state, and the state the component wrote itself is taken.

using namespace plugin_host;

namespace
{
using Bytes = std::string;

// MemoryStream is reference counted, so the deleter drops the creating reference instead of
// deleting the stream.
struct StreamReleaser
{
    void operator() (Steinberg::MemoryStream* stream) const { stream->release(); }
};

using Stream = std::unique_ptr<Steinberg::MemoryStream, StreamReleaser>;

// Copies the bytes into a new stream and rewinds it, so setState reads from the first byte; empty
// bytes give an empty stream.
Stream streamOf (const Bytes& bytes)
{
    Stream stream (new Steinberg::MemoryStream());
    stream->write (const_cast<char*> (bytes.data()), (Steinberg::int32) bytes.size(), nullptr);
    stream->seek (0, Steinberg::IBStream::kIBSeekSet, nullptr);
    return stream;
}

// A failed getState records a test failure but still returns whatever the stream holds.
Bytes stateOf (Steinberg::Vst::IComponent& component)
{
    const Stream stream (new Steinberg::MemoryStream());
    EXPECT_EQ (component.getState (stream.get()), Steinberg::kResultOk);
    return { stream->getData(), (size_t) stream->getSize() };
}

// Writes the most significant byte first, so 0x01020304 becomes 01 02 03 04; offset + 4 must lie
// within bytes, as nothing checks it.
void putBigEndian (Bytes& bytes, size_t offset, juce::uint32 value)
{
    for (int i = 0; i < 4; ++i)
        bytes[offset + (size_t) i] = (char) (value >> (24 - 8 * i));
}

// Writes the least significant byte first, using byteCount bytes of value (at most 8).
void putLittleEndian (Bytes& bytes, size_t offset, juce::uint64 value, int byteCount)
{
    for (int i = 0; i < byteCount; ++i)
        bytes[offset + (size_t) i] = (char) (value >> (8 * i));
}

// Where the wrapper puts things: its 16-byte header, the 160-byte bank, then our chunk.
constexpr size_t headerSizeField = 4, bankMagic = 16, bankId = 32, bankChunkSize = 172, chunkStart = 176;
// Closes the private-data block, and is preceded by that block's 8-byte size field.
const Bytes trailerName = "JUCEPrivateData";

/** A state as the wrapper writes one, around our chunk and a private-data block of our making. */
Bytes stateAround (const Bytes& written, const Bytes& privateData, juce::uint64 statedPrivateSize)
{
    // The chunk's length is 8 header bytes, plus the little-endian text length read at chunkStart
    // + 4, plus one byte; a text length of 1000 gives 1009.
    const auto chunkLength = 8 + (size_t) juce::ByteOrder::littleEndianInt (written.data() + chunkStart + 4) + 1;
    // Anything that followed the chunk in written is dropped; after the chunk come 8 zero bytes,
    // the private data, an 8-byte size field and the trailer name.
    Bytes state = written.substr (0, chunkStart + chunkLength) + Bytes (8, '\0') + privateData + Bytes (8, '\0') + trailerName;
    putLittleEndian (state, state.size() - trailerName.size() - 8, statedPrivateSize, 8);
    // The bank's chunk size field is rewritten to count every byte from chunkStart to the new end.
    putBigEndian (state, bankChunkSize, (juce::uint32) (state.size() - chunkStart));
    // The field at offset 20 holds the total length minus 24.
    putBigEndian (state, 20, (juce::uint32) (state.size() - 24)); // the bank's own byte count
    return state;
}

/** JUCE's binary property tree with one property whose value is given as raw bytes (its
    length as a compressed number, its type marker, its data). */
Bytes treeWithValue (const Bytes& value)
{
    // The value bytes are inserted exactly as given and followed by one zero byte; malformed
    // values let the cases below probe the tree reader.
    return Bytes ("JUCEPrivateData") + '\0' + "\x01\x01" + "Bypass" + '\0' + value + Bytes (1, '\0');
}

struct LyingState
{
    // Names the case in the test's name and in failure output.
    const char* label;
    std::function<Bytes (const Bytes& written)> make;
};

// Lets gtest print the label instead of the struct's raw bytes.
void PrintTo (const LyingState& s, std::ostream* out) { *out << s.label; }

class Vst3HostileState : public testing::TestWithParam<LyingState>
{
protected:
    // An ASSERT here ends the test before its body runs.
    void SetUp() override
    {
        instance = createInstance();
        ASSERT_NE (instance, nullptr);
        // The pointer is borrowed from instance and is used only while instance lives.
        component = host_block::componentPointerOf (*instance);
        ASSERT_NE (component, nullptr);
    }

    std::unique_ptr<juce::AudioPluginInstance> instance;
    Steinberg::Vst::IComponent* component = nullptr;
};

TEST_P (Vst3HostileState, IsRefusedAndTheStateStays)
{
    // A value away from the default, so a load that reset the plug-in would change the bytes
    // compared below.
    findParameter (*instance, "Vibe Rate")->setValueNotifyingHost (0.625f);
    const auto before = stateOf (*component);
    // Keeps the chunk offsets used by the makers inside the written state.
    ASSERT_GT (before.size(), chunkStart + 8);

    const auto lying = GetParam().make (before);
    // Each maker must actually change the bytes.
    ASSERT_NE (lying, before);

    EXPECT_EQ (component->setState (streamOf (lying).get()), Steinberg::kResultFalse);
    // A byte-for-byte match, so even a partial load fails.
    EXPECT_EQ (stateOf (*component), before);
}

INSTANTIATE_TEST_SUITE_P (
    Chunks, Vst3HostileState,
    testing::Values (
        LyingState { "Empty", [] (const Bytes&) { return Bytes(); } },
        LyingState { "TruncatedInTheHeader", [] (const Bytes& w) { return w.substr (0, 10); } },
        LyingState { "TruncatedInTheBank", [] (const Bytes& w) { return w.substr (0, 100); } },
        LyingState { "TruncatedAfterTheBank", [] (const Bytes& w) { return w.substr (0, chunkStart + 4); } },
        LyingState { "TruncatedInTheText", [] (const Bytes& w) { return w.substr (0, chunkStart + 40); } },
        LyingState { "TruncatedByOneByte", [] (const Bytes& w) { return w.substr (0, w.size() - 1); } },
        LyingState { "HeaderSizeBeyondTheState", [] (Bytes w) { putBigEndian (w, headerSizeField, 0x7ffffff0u); return w; } },
        LyingState { "HeaderSizeTooSmall", [] (Bytes w) { putBigEndian (w, headerSizeField, 4); return w; } },
        LyingState { "BankMagicWrong", [] (Bytes w) { w[bankMagic] = 'X'; return w; } },
        LyingState { "BankOfAnotherPlugIn", [] (Bytes w) { putBigEndian (w, bankId, 0x41424344u); return w; } },
        LyingState { "BankChunkSizeOneTooLarge", [] (Bytes w) {
                         // One more than the bytes that actually follow chunkStart.
                         putBigEndian (w, bankChunkSize, (juce::uint32) (w.size() - chunkStart + 1)); return w; } },
        LyingState { "BankChunkSizeHuge", [] (Bytes w) { putBigEndian (w, bankChunkSize, 0xfffffff0u); return w; } },
        LyingState { "TextLengthBeyondTheChunk", [] (Bytes w) { putLittleEndian (w, chunkStart + 4, 0x00ffffffu, 4); return w; } },
        LyingState { "ChunkMagicWrong", [] (Bytes w) { w[chunkStart] = 'X'; return w; } },
        LyingState { "PrivateSizeHuge", [] (const Bytes& w) { return stateAround (w, {}, 0xfffffffffff0ull); } },
        LyingState { "PrivateSizeOneTooLarge", [] (const Bytes& w) {
                         const auto tree = treeWithValue ("\x01\x01\x03");
                         // The stated private size is one byte more than the tree.
                         return stateAround (w, tree, tree.size() + 1); } },
        LyingState { "PrivateTreeWithEndlessProperties", [] (const Bytes& w) {
                         const auto tree = Bytes ("JUCEPrivateData") + '\0' + "\x04\xff\xff\xff\x7f";
                         return stateAround (w, tree, tree.size()); } },
        LyingState { "PrivateValueLongerThanTheTree", [] (const Bytes& w) {
                         const auto tree = treeWithValue ("\x01\x10\x05");
                         return stateAround (w, tree, tree.size()); } },
        LyingState { "PrivateValueAnArray", [] (const Bytes& w) {
                         const auto tree = treeWithValue (Bytes ("\x01\x02\x07\x00", 4));
                         return stateAround (w, tree, tree.size()); } },
        LyingState { "PresetFileOfAnotherFormat", [] (const Bytes& w) { return "VST3" + w; } }),
    [] (const auto& info) { return std::string (info.param.label); });

TEST_F (Vst3HostileState, AStateItWroteIsTakenWithOrWithoutPrivateData)
{
    auto* vibeRate = findParameter (*instance, "Vibe Rate");
    vibeRate->setValueNotifyingHost (0.625f);
    const auto written = stateOf (*component);
    vibeRate->setValueNotifyingHost (0.25f);
    const auto changed = stateOf (*component);
    ASSERT_NE (changed, written);

    // The plug-in's own unaltered bytes load, and getState then reproduces them exactly.
    EXPECT_EQ (component->setState (streamOf (written).get()), Steinberg::kResultTrue);
    EXPECT_EQ (stateOf (*component), written);

    const auto plainTree = treeWithValue ("\x01\x01\x03");
    // Uses the state taken after the change to 0.25, with a well-formed tree attached.
    const auto withOwnTree = stateAround (changed, plainTree, plainTree.size());
    EXPECT_EQ (component->setState (streamOf (withOwnTree).get()), Steinberg::kResultTrue);
    // The Vibe Rate value from that state's chunk must appear in the state written after the load.
    EXPECT_NE (stateOf (*component).find ("VibeRate=\"0.25\""), Bytes::npos);
}
} // namespace
