/*
 * Feeds each document of a hostile corpus, built from validStateDocument, through each entry point
 * that parses outside text, with a watchdog timing every load, and then through a loop of mutated
 * texts. HostileInput is parameterised by corpus index. expectLoadEnds takes a snapshot of the
 * processor, runs the load, and then calls expectSane when the document is marked mayLoad, or else
 * requires the snapshot to be unchanged apart from the preset name it is given. Each fixture holds
 * a ScopedDataFolder whose presets and settings folders receive the written files. StoredLockList
 * and StoredNumbers pin the exact result of parsing lock lists and numeric attributes.
 */
#include "Mutator.h"
#include "support/DataFolderSandbox.h"
#include "support/HostileXml.h"
#include "support/ProcessorStateHelpers.h"
#include "support/Watchdog.h"

#include "framework/settings/PluginSettings.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

// Every outside text the plug-in parses (host state, preset file, Init preset, clipboard,
// product and maker-wide settings) fed with the hostile corpus: each load ends, a refused
// text leaves the processor as it was and writes no file, and an accepted one leaves a sane
// processor.

using namespace testing_state;
using testing_data::readBytes;
using testing_data::writeBytes;
using testing_hostile::HostileDocument;

namespace
{
// The limit given to the watchdog around each single load.
constexpr std::chrono::seconds timeLimit { 60 };

/** A complete state document, as the host chunk holds one, to cut into truncations. */
std::string validStateDocument()
{
    std::string text = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Ostravel_SETTINGS";

    // Each parameter name loses its spaces to become an attribute name ("Contour Low" becomes
    // ContourLow), and each is set to 0.5.
    for (const auto& spec : parameterTable)
        text += " " + juce::String (spec.name).removeCharacters (" ").toStdString() + "=\"0.5\"";

    // Reversed order: Module0="5" down to Module5="0", so a valid load differs from the default
    // order.
    for (int slot = 0; slot < 6; ++slot)
        text += " Module" + std::to_string (slot) + "=\"" + std::to_string (5 - slot) + "\"";

    return text + " Version=\"1.3.0\" Preset=\"/p/Init.oqp\" ParameterLock=\"Contour Low\" RandomLock=\"\"/>";
}

const std::vector<HostileDocument>& corpus()
{
    // Built once, on the first call, and shared by every test and by the name generator;
    // INSTANTIATE_TEST_SUITE_P already calls corpus() when the tests are registered.
    static const auto documents = testing_hostile::hostileXmlCorpus (validStateDocument());
    return documents;
}

/** What an accepted hostile text may leave: values in 0..1, every module once, lock lists
    of existing parameter names without repeats, a preset name of path length. */
void expectSane (const OstravelProcessor& processor)
{
    for (auto* parameter : processor.getParameters())
    {
        const auto value = parameter->getValue();
        EXPECT_TRUE (std::isfinite (value) && value >= 0.0f && value <= 1.0f) << parameter->getName (100);
    }

    auto order = moduleOrderOf (processor);
    std::sort (order.begin(), order.end());
    // The sorted order must equal 0 to 5, so each of the six modules appears exactly once.
    EXPECT_EQ (order, (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));

    for (const auto& list : { processor.getParameterLockNames(), processor.getRandomLockNames() })
    {
        juce::StringArray unique (list);
        unique.removeDuplicates (false);
        EXPECT_EQ (unique.size(), list.size());
        // Empty entries are allowed, as the "||" case of StoredLockList shows; any other entry
        // must match a parameter name exactly.
        EXPECT_LE (list.size(), ParameterIndex::count);

        for (const auto& name : list)
            EXPECT_TRUE (name.isEmpty() || std::any_of (parameterTable.begin(), parameterTable.end(),
                                      [&] (const auto& spec) { return name == spec.name; })) << name;
    }

    EXPECT_LE (processor.getCurrentPresetName().length(), 4096);
}

class HostileInput : public testing::TestWithParam<size_t>
{
protected:
    // GetParam is an index into the corpus, from the Range given at instantiation.
    const HostileDocument& document() const { return corpus()[GetParam()]; }

    /** A processor in a known state that differs from the defaults, with a lock. */
    std::unique_ptr<OstravelProcessor> preparedProcessor() const
    {
        auto processor = std::make_unique<OstravelProcessor>();
        // The state differs from the defaults and carries a preset name and a lock, so a refused
        // load that reset any of them would show in the snapshot.
        setDistinctState (*processor);
        processor->setCurrentPresetName ("/before/Chosen.oqp");
        processor->setParameterLockText ("Vibe Rate");
        return processor;
    }

    /** Runs one load under the watchdog; the processor must then be as before, or sane. */
    void expectLoadEnds (OstravelProcessor& processor, const char* entryPoint, const std::function<void()>& load,
                         const juce::String& presetNameAfterRefusal)
    {
        SCOPED_TRACE (entryPoint);
        auto expected = ProcessorSnapshot (processor);
        // The snapshot is taken before the load, with only the preset name replaced. All three
        // callers pass the current name, so a refusal must keep it.
        expected.presetName = presetNameAfterRefusal.toStdString();

        {
            // The watchdog's scope covers only the load; the checks after it run outside the time
            // limit.
            const testsupport::Watchdog watchdog (document().name + " through " + entryPoint, timeLimit);
            load();
        }

        if (document().mayLoad)
            expectSane (processor);
        else
            EXPECT_EQ (ProcessorSnapshot (processor), expected);
    }

    testing_data::ScopedDataFolder sandbox;
};

TEST_P (HostileInput, HostStateEndsAndARefusalChangesNothing)
{
    auto processor = preparedProcessor();
    const auto chunk = chunkAround (document().text);

    // chunkAround wraps the text as a host chunk, and setStateInformation receives its bytes and
    // size.
    expectLoadEnds (*processor, "setStateInformation",
                    [&] { processor->setStateInformation (chunk.getData(), (int) chunk.getSize()); },
                    processor->getCurrentPresetName());
}

TEST_P (HostileInput, PresetFileEndsAndARefusalChangesNothing)
{
    auto processor = preparedProcessor();
    const auto file = sandbox.presetsFolder().getChildFile ("Hostile.oqp");
    writeBytes (file, document().text);

    expectLoadEnds (*processor, "loadPreset", [&] { processor->loadPreset (file.getFullPathName()); },
                    processor->getCurrentPresetName());
    // Compares the file's bytes with the document after the load.
    EXPECT_EQ (readBytes (file), document().text) << "a load never writes the file";
}

TEST_P (HostileInput, ClipboardEndsAndARefusalChangesNothing)
{
    auto processor = preparedProcessor();
    // This test goes through the real system clipboard.
    juce::SystemClipboard::copyTextToClipboard (juce::String::fromUTF8 (document().text.data(), (int) document().text.size()));

    expectLoadEnds (*processor, "pasteStateFromClipboard", [&] { processor->pasteStateFromClipboard(); },
                    processor->getCurrentPresetName());
}

/** A processor constructed with one file of the data folder holding the document. */
struct ConstructionCase
{
    const char* entryPoint;
    std::function<juce::File (const testing_data::ScopedDataFolder&)> file;
};

TEST_P (HostileInput, ConstructionWithAHostileFileEndsWithTheDefaults)
{
    // Construction reads each of these three files; each case gets a fresh data folder, so only
    // one file at a time holds the document.
    const ConstructionCase cases[] = {
        { "Init preset", [] (const auto& s) { return s.presetsFolder().getChildFile ("Init.oqp"); } },
        { "product settings", [] (const auto& s) { return s.settingsFolder().getChildFile ("Ostravel.oqs"); } },
        { "maker-wide settings", [] (const auto& s) { return s.settingsFolder().getChildFile ("Ombrique.oqs"); } },
    };

    const OstravelProcessor plain;
    const ProcessorSnapshot defaults (plain);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.entryPoint);
        const testing_data::ScopedDataFolder fresh;
        const auto file = c.file (fresh);
        writeBytes (file, document().text);
        std::unique_ptr<OstravelProcessor> processor;

        {
            const testsupport::Watchdog watchdog (document().name + " through the " + c.entryPoint, timeLimit);
            // Only construction is timed, since that is when the hostile file is read.
            processor = std::make_unique<OstravelProcessor>();
        }

        EXPECT_EQ (readBytes (file), document().text) << "a load never writes the file";
        expectSane (*processor);

        // After a refusal, construction must give exactly what a plain processor gives: the same
        // value bits, the same module order, a window scale of 1.0, and modules allowed to move.
        if (! document().mayLoad)
        {
            EXPECT_EQ (ProcessorSnapshot (*processor).valueBits, defaults.valueBits);
            EXPECT_EQ (moduleOrderOf (*processor), moduleOrderOf (plain));
            EXPECT_EQ (processor->getPreferences().getWindowScale(), 1.0);
            EXPECT_TRUE (processor->getAllowModulesToMove());
        }
    }
}

struct LockListCase
{
    const char* stored;
    const char* kept;
};

class StoredLockList : public testing::TestWithParam<LockListCase> {};

TEST_P (StoredLockList, KeepsOnlyParameterNamesEachOnce)
{
    const testing_data::ScopedDataFolder sandbox;
    OstravelProcessor processor;
    // The same text goes into both lock attributes, and both must come out filtered in the same
    // way.
    const auto chunk = chunkAround ("<Ostravel_SETTINGS ParameterLock=\"" + std::string (GetParam().stored)
                                    + "\" RandomLock=\"" + GetParam().stored + "\"/>");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (processor.getParameterLockText(), juce::String (GetParam().kept));
    EXPECT_EQ (processor.getRandomLockText(), juce::String (GetParam().kept));
    EXPECT_EQ (processor.getParameterLockNames().joinIntoString ("|"), juce::String (GetParam().kept));
}

// Names are matched exactly and by case. Unknown names and repeats are dropped, and the first
// order is kept. Empty entries inside the list survive, but trailing ones do not. So "contour
// low", "ContourLow" and " Vibe Rate" all fail to match.
INSTANTIATE_TEST_SUITE_P (
    Texts, StoredLockList,
    testing::Values (LockListCase { "Contour Low|Vibe Rate", "Contour Low|Vibe Rate" },
                     LockListCase { "Contour Low|Nope|Contour Low|Vibe Rate|Vibe Rate", "Contour Low|Vibe Rate" },
                     LockListCase { "Contour Low||Master Bypass||", "Contour Low||Master Bypass" },
                     LockListCase { "contour low|ContourLow| Vibe Rate", "" },
                     LockListCase { "", "" }));

TEST (StoredNumbers, TextsTooLongForANumberCountAsMissing)
{
    const testing_data::ScopedDataFolder sandbox;
    OstravelProcessor processor;
    // ContourLow is 63 characters long and ContourHigh's exponent cannot be read, so both fall
    // back to their defaults, while VibeRate loads. Module0's nine characters read as 5 and
    // Module5's "0" as 0, which swaps slots 0 and 5. Module1's ten characters count as missing.
    const auto chunk = chunkAround ("<Ostravel_SETTINGS ContourLow=\"0.5" + std::string (60, '0') + "\" ContourHigh=\"1e-99999999999\""
                                    " VibeRate=\"0.125\" Module0=\"000000005\" Module1=\"0000000002\" Module5=\"0\"/>");
    processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

    EXPECT_EQ (valueOf (processor, ParameterIndex::contourLow), parameterTable[ParameterIndex::contourLow].defaultValue);
    EXPECT_EQ (valueOf (processor, ParameterIndex::contourHigh), parameterTable[ParameterIndex::contourHigh].defaultValue);
    EXPECT_EQ (valueOf (processor, ParameterIndex::vibeRate), 0.125f);
    EXPECT_EQ (moduleOrderOf (processor), (std::array<int, 6> { 5, 1, 2, 3, 4, 0 }))
        << "nine characters are read, ten count as missing (slot 1 keeps module 1)";
}

//==============================================================================
/** The seeds of the mutation loop: our own documents and the small hostile ones (large ones
    cut short, so that each round stays quick; their size bounds have cases of their own). */
std::vector<std::string> mutationSeeds()
{
    const testing_data::ScopedDataFolder sandbox;
    OstravelProcessor processor;
    setDistinctState (processor);
    // Three documents of our own: the full state document, the processor's own state XML after
    // setDistinctState, and a global settings document with CRLF line endings and a negative
    // Contrast.
    std::vector<std::string> seeds { validStateDocument(), processor.createStateXml()->toString().toStdString(),
                                     "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n<Ostravel_GLOBAL_SETTINGS Brightness=\"0.25\""
                                     " Contrast=\"-0.125\" Limiting=\"1\" WindowSize=\"1.5\"/>\r\n" };

    for (const auto& document : corpus())
        seeds.push_back (document.text.substr (0, 4096));

    return seeds;
}

/** Rounds per entry point; OSTRAVEL_FUZZ_ROUNDS runs a longer search. */
int fuzzRounds (int usual)
{
    // getIntValue gives 0 for an unset or non-numeric variable, so any value of 0 or below keeps
    // the usual count.
    const auto requested = juce::SystemStats::getEnvironmentVariable ("OSTRAVEL_FUZZ_ROUNDS", {}).getIntValue();
    return requested > 0 ? requested : usual;
}

/** A hang guard far beyond what the rounds need, sanitizer builds included. */
std::chrono::seconds fuzzTimeLimit (int rounds)
{
    // For example, 3000 rounds gives max(300, 300) = 300 s, and 10000 rounds gives 1000 s.
    return std::chrono::seconds (std::max (300, rounds / 10));
}

class MutatedInput : public testing::Test
{
protected:
    const std::vector<std::string> seeds = mutationSeeds();
    // A fixed seed of 19 for the mutator.
    testing_hostile::Mutator mutator { 19 };
    testing_data::ScopedDataFolder sandbox;
};

TEST_F (MutatedInput, HostStatesAndPresetsLeaveASaneProcessor)
{
    OstravelProcessor processor;
    const auto presetFile = sandbox.presetsFolder().getChildFile ("Mutated.oqp");
    const auto rounds = fuzzRounds (3000);
    const testsupport::Watchdog watchdog ("the state and preset mutation rounds", fuzzTimeLimit (rounds));

    for (int round = 0; round < rounds; ++round)
    {
        const auto text = mutator.mutate (seeds);
        auto chunk = chunkAround (text);

        // Every seventh round flips bit round % 8 of byte round % 8, so only the chunk's first
        // eight bytes change. For example, round 14 flips bit 6 (value 64) of byte 6. The size
        // check keeps that byte inside the chunk.
        if (round % 7 == 0 && chunk.getSize() > 8) // the chunk's own framing too
            static_cast<char*> (chunk.getData())[round % 8] ^= (char) (1 << (round % 8));

        processor.setStateInformation (chunk.getData(), (int) chunk.getSize());

        // Every third round also loads the same text as a preset file into the same processor, so
        // its state carries from round to round.
        if (round % 3 == 0)
        {
            writeBytes (presetFile, text);
            processor.loadPreset (presetFile.getFullPathName());
        }

        expectSane (processor);

        // FAIL returns from the test, so the run stops at the first round that fails and prints
        // that round's text.
        if (HasFailure())
            FAIL() << "round " << round << " with the text:\n" << text;
    }
}

TEST_F (MutatedInput, SettingsFilesGiveValuesWithinTheirLimits)
{
    const auto productFile = sandbox.settingsFolder().getChildFile ("Ostravel.oqs");
    const auto rounds = fuzzRounds (600);
    const testsupport::Watchdog watchdog ("the settings mutation rounds", fuzzTimeLimit (rounds));

    for (int round = 0; round < rounds; ++round)
    {
        const auto text = mutator.mutate (seeds);
        writeBytes (productFile, text);

        // A new settings object each round reads the freshly written file. The two getters'
        // results are thrown away; they only have to run on the mutated text.
        torsel::PluginSettings settings ("Ostravel", "Ombrique");
        ASSERT_NE (settings.loadProductSettings (true), nullptr);
        settings.getProductDouble ("Brightness", 0.0);
        settings.getProductBool ("Limiting", false);

        // Every twentieth round also writes a mutated Init preset and builds a whole processor,
        // whose window scale must stay within 0.5 to 2.0 and whose brightness and contrast must
        // stay within ±0.5.
        if (round % 20 == 0) // the whole construction, Init preset included
        {
            writeBytes (sandbox.presetsFolder().getChildFile ("Init.oqp"), mutator.mutate (seeds));
            const OstravelProcessor processor;
            expectSane (processor);
            EXPECT_TRUE (processor.getPreferences().getWindowScale() >= 0.5 && processor.getPreferences().getWindowScale() <= 2.0);
            EXPECT_TRUE (std::abs (processor.getPreferences().getBrightness()) <= 0.5f && std::abs (processor.getPreferences().getContrast()) <= 0.5f);
        }

        EXPECT_EQ (readBytes (productFile), text) << "a load never writes the file";

        if (HasFailure())
            FAIL() << "round " << round << " with the text:\n" << text;
    }
}

// Each test instance is named after its corpus document, so those names must be unique and valid
// as Google Test parameter names.
INSTANTIATE_TEST_SUITE_P (Corpus, HostileInput, testing::Range ((size_t) 0, corpus().size()),
                          [] (const auto& info) { return corpus()[info.param].name; });
} // namespace
