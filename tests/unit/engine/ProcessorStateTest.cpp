/*
 * Tests the host-state chunk: getStateInformation writes a header, a one-line XML document and a
 * trailing zero byte, and setStateInformation reads such a chunk back; setStateFromXml applies an
 * already parsed element. The cases cover bit-exact round trips, preset names an XML document
 * can't hold, lock lists, the module-moving switch, refused module orders, value limiting and
 * defaults, foreign root tags, malformed chunks, and the notifications a host receives. Each
 * test's sandbox is constructed before its processor.
 */
#include "support/DataFolderSandbox.h"
#include "support/ProcessorStateHelpers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

using namespace testing_state;

namespace
{
class ProcessorState : public testing::Test
{
protected:
    testing_data::ScopedOfflineDataFolder sandbox;
    OstravelProcessor processor;
};

const std::string stateAttributes =
    R"(ContourLow="0.0" ContourHigh="0.25" ContourBypass="0.5" VibeDepth="0.75" VibeRate="1.0" )"
    R"(VibeSpread="0.0" VibeBypass="0.25" SlapbackLevel="0.5" SlapbackDelay="0.75" SlapbackSpread="1.0" )"
    R"(SlapbackBypass="0.0" AmbienceLevel="0.25" AmbienceSize="0.5" AmbienceDamping="0.75" AmbienceBypass="1.0" )"
    R"(EnsembleAmount="0.0" EnsembleDepth="0.25" EnsembleSpread="0.5" EnsembleBypass="0.75" StereoSideLevel="1.0" )"
    R"(StereMonoBass="0.0" StereoBypass="0.25" MasterMix="0.5" MasterGain="0.75" MasterBypass="1.0" )"
    R"(Module0="3" Module1="0" Module2="5" Module3="1" Module4="4" Module5="2" Version="1.3.0")";

// Unlike a preset file, the chunk keeps the whole document on one line, with one space after the
// declaration, and it carries the preset name and both lock texts.
TEST_F (ProcessorState, ChunkHasMagicLengthSingleLineDocumentAndTrailingZero)
{
    setDistinctState (processor);
    processor.setCurrentPresetName ("/presets/A&B.oqp");
    processor.setParameterLockText ("Contour Low|Vibe Rate");
    processor.setRandomLockText ("Vibe Depth");

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    // The ampersand in the preset name is written escaped as &amp;.
    const std::string text = R"(<?xml version="1.0" encoding="UTF-8"?> <Ostravel_SETTINGS )" + stateAttributes
                           + R"( Preset="/presets/A&amp;B.oqp" ParameterLock="Contour Low|Vibe Rate" RandomLock="Vibe Depth"/>)";
    const auto length = (std::uint32_t) text.size();
    // The document length is stored low byte first; a 600-byte document (0x258) would give the
    // bytes 0x58, 0x02, 0, 0.
    const std::string header { 'V', 'C', '2', '!', (char) (length & 0xff), (char) ((length >> 8) & 0xff),
                               (char) ((length >> 16) & 0xff), (char) (length >> 24) };

    // The trailing zero byte follows the text and is not included in the stored length.
    EXPECT_EQ (bytesOf (chunk), header + text + std::string (1, '\0'));
}

TEST_F (ProcessorState, ChunkRoundTripRestoresEverythingBitExactly)
{
    // A fixed seed gives the same random values on every run.
    juce::Random random (20240607);

    for (auto* parameter : processor.getParameters())
        parameter->setValueNotifyingHost (random.nextFloat());

    // Values whose text form needs the most digits or an exponent.
    processor.getFloatParameter (0)->setValueNotifyingHost (std::nextafter (1.0f, 0.0f));
    processor.getFloatParameter (1)->setValueNotifyingHost (1.0e-7f);
    processor.getFloatParameter (3)->setValueNotifyingHost (std::numeric_limits<float>::denorm_min());
    processor.getFloatParameter (4)->setValueNotifyingHost (0.1f);
    processor.setModuleOrder ({ 5, 3, 1, 0, 2, 4 });
    // Quotes, angle brackets, an ampersand and an apostrophe must all be escaped and restored.
    processor.setCurrentPresetName ("/home/u/presets/Odd \"name\" <1> & 'two'.oqp");
    // The doubled bar leaves an empty name between two locks.
    processor.setParameterLockText ("Contour Low||Master Bypass");
    processor.setRandomLockText ("Vibe Rate|Ambience Size");

    juce::MemoryBlock chunk;
    processor.getStateInformation (chunk);

    OstravelProcessor restored;
    restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (ProcessorSnapshot (restored), ProcessorSnapshot (processor));
    EXPECT_EQ (restored.getParameterLockNames().size(), 3); // the empty entry between "||" counts

    // Saved again without an editor, the state is the same bytes.
    juce::MemoryBlock again;
    // The restored processor writes the same bytes again without any editor having been opened.
    restored.getStateInformation (again);
    EXPECT_EQ (again, chunk);
}

TEST_F (ProcessorState, APresetNameNoXmlDocumentCanHoldIsSavedAsNoneAndTheValuesSurvive)
{
    // Names with characters an XML document can't hold are saved as empty, while a tab is kept;
    // the values are restored in every case.
    const std::pair<const char*, const char*> cases[] = {
        { "/p/Plain.oqp", "/p/Plain.oqp" },
        { "/p/Tab\tTab.oqp", "/p/Tab\tTab.oqp" },
        { "/p/Lead\x01.oqp", "" },
        { "/p/Pad\xef\xbf\xbe.oqp", "" },
        { "/p/Esc\x1b[0m.oqp", "" },
        { "/data\x1f/Presets/Init.oqp", "" },
    };

    setDistinctState (processor);
    processor.setParameterLockText ("Vibe Rate");

    for (const auto& [name, stored] : cases)
    {
        SCOPED_TRACE (testing::PrintToString (std::string (name)));
        processor.setCurrentPresetName (juce::String::fromUTF8 (name));

        juce::MemoryBlock chunk;
        processor.getStateInformation (chunk);
        OstravelProcessor restored;
        restored.setStateInformation (chunk.getData(), (int) chunk.getSize());

        auto expected = ProcessorSnapshot (processor);
        // The restored state must match in everything except the preset name, which is expected as
        // stored.
        expected.presetName = stored;
        EXPECT_EQ (ProcessorSnapshot (restored), expected);
    }
}

TEST_F (ProcessorState, RestoredLockListsAreSplitAtEveryBar)
{
    // An empty RandomLock gives an empty list, while the doubled bar in the round-trip test keeps
    // its empty entry.
    const auto chunk = chunkAround (R"(<Ostravel_SETTINGS ParameterLock="Contour Low|Vibe Rate" RandomLock=""/>)");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (processor.getParameterLockNames(), juce::StringArray ({ "Contour Low", "Vibe Rate" }));
    EXPECT_TRUE (processor.getRandomLockNames().isEmpty());
    EXPECT_EQ (processor.getRandomLockText(), "");
}

// Host state applies a stored module order only while modules may move; values load either way.
TEST_F (ProcessorState, ModuleOrderIsTakenOnlyWhileModulesMayMove)
{
    const auto chunk = chunkAround (R"(<Ostravel_SETTINGS Module0="5" Module5="0"/>)");

    processor.setAllowModulesToMove (false);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (moduleOrderOf (processor), (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));

    processor.setAllowModulesToMove (true);
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
    EXPECT_EQ (moduleOrderOf (processor), (std::array<int, 6> { 5, 1, 2, 3, 4, 0 }));
    // The running chain must follow the stored order as well.
    EXPECT_EQ (runningModuleOrder (processor), moduleOrderOf (processor));
}

//==============================================================================
struct OrderCase
{
    const char* label;
    const char* modules;
};

void PrintTo (const OrderCase& c, std::ostream* out) { *out << c.label; }

class StoredModuleOrder : public ProcessorState, public testing::WithParamInterface<OrderCase> {};

// A stored order that isn't a permutation of 0 to 5 keeps the current order 2,1,0,3,4,5, yet
// ContourLow from the same element still loads.
TEST_P (StoredModuleOrder, ThatIsNoPermutationIsRefusedButValuesStillLoad)
{
    processor.setModuleOrder ({ 2, 1, 0, 3, 4, 5 });
    const auto xml = juce::parseXML (juce::String (R"(<Ostravel_SETTINGS ContourLow="0.5" )") + GetParam().modules + "/>");

    processor.setStateFromXml (xml.get(), false);

    EXPECT_EQ (moduleOrderOf (processor), (std::array<int, 6> { 2, 1, 0, 3, 4, 5 }));
    EXPECT_EQ (runningModuleOrder (processor), moduleOrderOf (processor));
    EXPECT_EQ (valueOf (processor, ParameterIndex::contourLow), 0.5f);
}

// In MissingSlotRepeatsItsDefault, slot 3 is absent and falls back to 3, which Module0 already
// holds, so the order has a repeat and is refused.
INSTANTIATE_TEST_SUITE_P (
    Refused, StoredModuleOrder,
    testing::Values (
        OrderCase { "Repeated", R"(Module0="0" Module1="0" Module2="1" Module3="2" Module4="3" Module5="4")" },
        OrderCase { "AboveFive", R"(Module0="6" Module1="1" Module2="2" Module3="3" Module4="4" Module5="5")" },
        OrderCase { "Negative", R"(Module0="-1" Module1="1" Module2="2" Module3="3" Module4="4" Module5="5")" },
        OrderCase { "MissingSlotRepeatsItsDefault", R"(Module0="3" Module1="1" Module2="2" Module4="4" Module5="5")" },
        OrderCase { "NotNumbers", R"(Module0="x" Module1="x" Module2="2" Module3="3" Module4="4" Module5="5")" }),
    [] (const auto& info) { return std::string (info.param.label); });

//==============================================================================
struct ValueCase
{
    const char* label;
    const char* text;
    float expected; // NAN: the parameter's default
};

void PrintTo (const ValueCase& c, std::ostream* out) { *out << c.label; }

class StoredValue : public ProcessorState, public testing::WithParamInterface<ValueCase> {};

// The default is moved to 0.625 and the value to 0.125, so a fallback to the default can't be
// mistaken for a kept value.
TEST_P (StoredValue, IsLimitedOrFallsBackToTheDefault)
{
    processor.getFloatParameter (ParameterIndex::masterGain)->defaultValue = 0.625f;
    processor.getFloatParameter (ParameterIndex::masterGain)->setValueNotifyingHost (0.125f);
    const auto xml = juce::parseXML (juce::String ("<Ostravel_SETTINGS MasterGain=\"") + GetParam().text + "\"/>");

    processor.setStateFromXml (xml.get(), false);

    // A NAN in the case stands for the default set above.
    const auto expected = std::isnan (GetParam().expected) ? 0.625f : GetParam().expected;
    EXPECT_EQ (valueOf (processor, ParameterIndex::masterGain), expected);
}

// Values within range load as they are and those outside are limited to 0 or 1; values beyond
// float range fall back to the default, while text that is not a number, or is empty, gives 0.
INSTANTIATE_TEST_SUITE_P (
    Values, StoredValue,
    testing::Values (ValueCase { "Plain", "0.375", 0.375f },
                     ValueCase { "AboveOne", "3.5", 1.0f },
                     ValueCase { "BelowZero", "-0.5", 0.0f },
                     ValueCase { "BeyondFloatRange", "1e300", NAN },
                     ValueCase { "BeyondFloatRangeNegative", "-1e39", NAN },
                     ValueCase { "LargestFloatIsLimited", "3.4028234e38", 1.0f },
                     ValueCase { "NotANumber", "abc", 0.0f },
                     ValueCase { "Empty", "", 0.0f }),
    [] (const auto& info) { return std::string (info.param.label); });

// Every absent attribute takes its parameter's current default, as the moved ambienceSize default
// of 0.875 shows, and the order returns to identity.
TEST_F (ProcessorState, MissingAttributesGiveTheDefaults)
{
    setDistinctState (processor);
    processor.getFloatParameter (ParameterIndex::ambienceSize)->defaultValue = 0.875f;
    const auto xml = juce::parseXML (R"(<Ostravel_SETTINGS ContourLow="0.5"/>)");

    processor.setStateFromXml (xml.get(), false);

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        const auto expected = i == ParameterIndex::contourLow ? 0.5f : processor.getFloatParameter (i)->getDefaultValue();
        EXPECT_EQ (valueOf (processor, i), expected) << parameterTable[(size_t) i].name;
    }

    EXPECT_EQ (valueOf (processor, ParameterIndex::ambienceSize), 0.875f);
    EXPECT_EQ (moduleOrderOf (processor), (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));
}

// Root tags that differ from the expected one, even only in letter case, change no value or module
// order, yet Preset and ParameterLock are still taken and RandomLock becomes empty.
TEST_F (ProcessorState, ForeignTagChangesNoValueButGivesNameAndLocks)
{
    setDistinctState (processor);
    const ProcessorSnapshot before (processor);

    for (const auto* tag : { "Other_SETTINGS", "OSTRAVEL_SETTINGS", "ostravel_settings" })
    {
        const auto chunk = chunkAround (std::string ("<") + tag + R"( ContourLow="0.9" Module0="5" Module5="3" )"
                                        + R"(Preset="/p/x.oqp" ParameterLock="Vibe Rate"/>)");
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        const ProcessorSnapshot after (processor);
        EXPECT_EQ (after.valueBits, before.valueBits) << tag;
        EXPECT_EQ (after.moduleOrder, before.moduleOrder) << tag;
        EXPECT_EQ (after.presetName, "/p/x.oqp");
        EXPECT_EQ (after.parameterLockNames, "Vibe Rate");
        EXPECT_EQ (after.randomLockNames, "");
    }
}

// Unlike loading a preset, host state applies a locked parameter's value and leaves the lock text
// unchanged.
TEST_F (ProcessorState, HostStateIgnoresTheLocks)
{
    processor.setParameterLockText ("Contour Low");
    const auto chunk = chunkAround (R"(<Ostravel_SETTINGS ContourLow="0.875" ParameterLock="Contour Low"/>)");

    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (valueOf (processor, ParameterIndex::contourLow), 0.875f);
    EXPECT_EQ (processor.getParameterLockText(), "Contour Low");
}

TEST_F (ProcessorState, ChunkThatIsNotJuceBinaryXmlChangesNothing)
{
    setDistinctState (processor);
    processor.setCurrentPresetName ("kept");
    processor.setParameterLockText ("Vibe Rate");
    const ProcessorSnapshot before (processor);

    const std::string good = R"(<Ostravel_SETTINGS ContourLow="0.9" Preset="lost"/>)";
    auto wrongMagic = chunkAround (good);
    // Changing the first byte breaks the magic; by the header layout above, byte 4 is the low
    // length byte, which for a document this short is the whole length.
    static_cast<char*> (wrongMagic.getData())[0] = 'X';
    auto zeroLength = chunkAround (good);
    static_cast<char*> (zeroLength.getData())[4] = 0;

    // An empty block, a header claiming 5 bytes with none after it, a wrong magic, a zero length,
    // text that isn't XML, an unclosed element and empty text must each change nothing.
    const juce::MemoryBlock chunks[] = {
        {},
        juce::MemoryBlock ("VC2!\x05\0\0\0", 8),
        wrongMagic,
        zeroLength,
        chunkAround ("not xml at all"),
        chunkAround (R"(<Ostravel_SETTINGS ContourLow="0.9">)"),
        chunkAround (""),
    };

    for (const auto& chunk : chunks)
    {
        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());
        EXPECT_EQ (ProcessorSnapshot (processor), before) << bytesOf (chunk);
    }
}

// Even an element with no attributes sets every parameter, reporting each change and one gesture
// start per parameter, and leaves the processor not suspended.
TEST_F (ProcessorState, HostSeesEveryAppliedValue)
{
    struct Recorder : juce::AudioProcessorListener
    {
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { changed.insert (index); }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++gestures; }
        std::set<int> changed;
        int gestures = 0;
    } recorder;

    processor.addListener (&recorder);
    const auto xml = juce::parseXML (R"(<Ostravel_SETTINGS/>)");
    processor.setStateFromXml (xml.get(), false);
    processor.removeListener (&recorder);

    EXPECT_EQ ((int) recorder.changed.size(), ParameterIndex::count);
    EXPECT_EQ (recorder.gestures, ParameterIndex::count);
    EXPECT_FALSE (processor.isSuspended());
}
} // namespace
