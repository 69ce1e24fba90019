/*
 * Tests the plug-in's CLAP state extension. It checks round trips between instances and byte
 * equality with the JUCE processor's own saved state, in both directions. It also covers streams
 * that move a few bytes per call, a values rescan after a load, and refusal of foreign, damaged,
 * missing or failing data. Parameters are set through flush with changes at sample 0 and read back
 * by id.
 */
#include "ClapTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace clap_test;

namespace
{
// Ids 0 to 24 are read, so masterBypassId, 24, is the last.
constexpr uint32_t parameterCount = 25;

const std::vector<ParameterEvent> someChanges { { CLAP_EVENT_PARAM_VALUE, 0, 0.9, 0 },
                                                { CLAP_EVENT_PARAM_VALUE, 9, 0.1, 0 },
                                                { CLAP_EVENT_PARAM_VALUE, masterGainId, 0.33, 0 },
                                                { CLAP_EVENT_PARAM_VALUE, masterBypassId, 1.0, 0 } };

std::vector<double> valuesOf (const ClapInstance& instance)
{
    std::vector<double> values;

    for (clap_id id = 0; id < parameterCount; ++id)
        values.push_back (instance.parameterValue (id));

    return values;
}

std::vector<uint8_t> bytesOf (const juce::MemoryBlock& block)
{
    const auto* data = static_cast<const uint8_t*> (block.getData());
    return { data, data + block.getSize() };
}

// A failed save is recorded by EXPECT_TRUE, and the helper still returns whatever bytes were
// written.
std::vector<uint8_t> savedState (const ClapInstance& instance)
{
    std::vector<uint8_t> bytes;
    EXPECT_TRUE (instance.saveState (bytes));
    return bytes;
}
} // namespace

TEST (ClapState, RoundTripsBetweenInstances)
{
    auto source = createOstravel();
    source->flush (someChanges);
    const auto bytes = savedState (*source);

    auto target = createOstravel();
    ASSERT_TRUE (target->loadState (bytes));

    EXPECT_EQ (valuesOf (*target), valuesOf (*source));
    // The loaded value is compared with 0.33 rounded to float, as the processor stores it.
    EXPECT_EQ (target->parameterValue (masterGainId), (double) 0.33f);
    // Saving the loaded state again gives exactly the bytes that were loaded.
    EXPECT_EQ (savedState (*target), bytes);
}

TEST (ClapState, IsTheProcessorsOwnStateBytes)
{
    auto ostravel = createOstravel();
    ostravel->flush (someChanges);

    // This processor is prepared at 44100 Hz with 256-sample blocks, yet its state bytes must
    // still equal the plug-in's.
    DirectProcessor direct (44100.0, 256);

    // The same changes are applied as floats, just as the plug-in stores them.
    for (const auto& change : someChanges)
        direct.parameter (change.id).setValue ((float) change.value);

    juce::MemoryBlock directState;
    direct.get().getStateInformation (directState);
    EXPECT_EQ (savedState (*ostravel), bytesOf (directState));

    // And the other way: a state the processor saved loads into the plug-in.
    direct.parameter (1).setValue (0.05f);
    direct.get().getStateInformation (directState);
    ASSERT_TRUE (ostravel->loadState (bytesOf (directState)));
    EXPECT_EQ (ostravel->parameterValue (1), (double) 0.05f);
}

TEST (ClapState, StreamsThatMoveAFewBytesPerCallWork)
{
    auto source = createOstravel();
    source->flush (someChanges);

    std::vector<uint8_t> trickled;
    // Writes 7 bytes per stream call; the result must equal a one-shot save.
    ASSERT_TRUE (source->saveState (trickled, 7));
    EXPECT_EQ (trickled, savedState (*source));

    auto target = createOstravel();
    // Reads 5 bytes per stream call.
    ASSERT_TRUE (target->loadState (trickled, 5));
    EXPECT_EQ (valuesOf (*target), valuesOf (*source));
}

TEST (ClapState, ALoadTellsTheHostToRereadValuesInsteadOfSendingChanges)
{
    auto source = createOstravel();
    source->flush (someChanges);

    auto target = createOstravel();
    ASSERT_TRUE (target->activate (44100.0, 1, 64));
    ASSERT_TRUE (target->loadState (savedState (*source)));
    // A load must request exactly one rescan, of values only.
    EXPECT_EQ (target->record().rescans, std::vector<uint32_t> { CLAP_PARAM_RESCAN_VALUES });

    Channels io (2, 64);
    // The next block must neither send the host parameter events nor request a flush for the
    // loaded values.
    ASSERT_EQ (target->process (io, io, 64), CLAP_PROCESS_CONTINUE);
    EXPECT_TRUE (target->record().receivedEvents.empty());
    EXPECT_EQ (target->record().flushRequests, 0);
}

TEST (ClapState, RefusesWhatIsNotOurState)
{
    juce::MemoryBlock foreign;
    juce::AudioProcessor::copyXmlToBinary (juce::XmlElement ("ZamComp_SETTINGS"), foreign);

    // Our element with every value changed, under a tag that differs only in letter case.
    const auto ourBytes = savedState (*createOstravel());
    auto otherCase = juce::AudioProcessor::getXmlFromBinary (ourBytes.data(), (int) ourBytes.size());
    ASSERT_NE (otherCase, nullptr);
    otherCase->setTagName ("OSTRAVEL_SETTINGS");
    for (int i = 0; i < otherCase->getNumAttributes(); ++i)
        if (otherCase->getAttributeName (i) != "Version")
            otherCase->setAttribute (otherCase->getAttributeName (i), "0.37");
    juce::MemoryBlock otherCaseBytes;
    juce::AudioProcessor::copyXmlToBinary (*otherCase, otherCaseBytes);

    const auto ours = savedState (*createOstravel());
    auto truncated = ours;
    truncated.resize (ours.size() / 2);
    // A proper header around a text that is not XML.
    const std::string text = "not XML at all";
    std::vector<uint8_t> notXml { 0x56, 0x43, 0x32, 0x21, (uint8_t) text.size(), 0, 0, 0 };
    notXml.insert (notXml.end(), text.begin(), text.end());
    notXml.push_back (0);

    const std::vector<std::pair<const char*, std::vector<uint8_t>>> cases {
        { "empty", {} },
        { "shorter than a header", { 'V', 'C', '2' } },
        { "text", { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd' } },
        { "another plug-in's element", bytesOf (foreign) },
        { "our tag in other letter case", bytesOf (otherCaseBytes) },
        { "cut in half", truncated },
        { "not XML inside", notXml },
    };

    auto ostravel = createOstravel();
    ostravel->flush (someChanges);
    const auto before = valuesOf (*ostravel);

    for (const auto& [name, bytes] : cases)
    {
        // Each refused load must return false and leave every parameter as it was.
        EXPECT_FALSE (ostravel->loadState (bytes)) << name;
        EXPECT_EQ (valuesOf (*ostravel), before) << name;
    }

    // No refused load may ask the host to rescan.
    EXPECT_TRUE (ostravel->record().rescans.empty());
}

TEST (ClapState, RefusesMissingAndFailingStreams)
{
    auto ostravel = createOstravel();
    // Calls the state extension directly, so null streams and hand-made streams reach it.
    const auto& state = *ostravel->state();
    const auto* plugin = ostravel->get();

    EXPECT_FALSE (state.load (plugin, nullptr));
    EXPECT_FALSE (state.save (plugin, nullptr));

    const clap_istream_t noRead { nullptr, nullptr };
    const clap_istream_t failingRead { nullptr, [] (const clap_istream_t*, void*, uint64_t) -> int64_t { return -1; } };
    // Never reports end of stream, so load has to stop on its own and fail; otherwise this test
    // would not finish.
    const clap_istream_t endlessRead { nullptr, [] (const clap_istream_t*, void* buffer, uint64_t size) -> int64_t
    {
        std::memset (buffer, 'x', (size_t) size);
        return (int64_t) size;
    } };
    EXPECT_FALSE (state.load (plugin, &noRead));
    EXPECT_FALSE (state.load (plugin, &failingRead));
    EXPECT_FALSE (state.load (plugin, &endlessRead));

    const clap_ostream_t noWrite { nullptr, nullptr };
    const clap_ostream_t failingWrite { nullptr, [] (const clap_ostream_t*, const void*, uint64_t) -> int64_t { return -1; } };
    // Accepts no bytes on any call, so save must fail instead of retrying forever.
    const clap_ostream_t stuckWrite { nullptr, [] (const clap_ostream_t*, const void*, uint64_t) -> int64_t { return 0; } };
    EXPECT_FALSE (state.save (plugin, &noWrite));
    EXPECT_FALSE (state.save (plugin, &failingWrite));
    EXPECT_FALSE (state.save (plugin, &stuckWrite));
}
