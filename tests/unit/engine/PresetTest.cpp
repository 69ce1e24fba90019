/*
 * Tests how the processor saves presets to files, loads them back, copies and pastes its state
 * through the system clipboard, and takes up an Init preset when it is constructed. Each fixture
 * owns a ScopedOfflineDataFolder sandbox whose presets folder holds every file the tests write.
 * Helpers from ProcessorStateHelpers give distinct values, read parameter values and module order,
 * and take snapshots that compare values, order, preset name and locks. Parameterised suites cover
 * the module-moving switch and each kind of file that loading must refuse, and the InitPreset
 * fixture writes Init.oqp before any processor exists.
 */
#include "support/DataFolderSandbox.h"
#include "support/ProcessorStateHelpers.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

using namespace testing_state;
using testing_data::readBytes;
using testing_data::writeBytes;

namespace
{
// The saved-file test expects a preset file to open with these exact bytes, which end in two CRLF
// pairs.
const std::string declaration = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n\r\n";

// Builds a minimal preset file: the declaration, a self-closing root element carrying the given
// attributes, then CRLF. For example, the attribute text ContourLow="0.25" gives the declaration
// followed by a one-line element holding only that attribute.
std::string presetDocument (const std::string& attributes)
{
    return declaration + "<Ostravel_SETTINGS " + attributes + "/>\r\n";
}

// Fixture whose sandbox is declared before the processor, so the data folder is in place while the
// processor is constructed and outlives it on destruction.
class Presets : public testing::Test
{
protected:
    // Only builds a path under the sandbox presets folder; nothing is created on disk until
    // something writes there.
    juce::File presetFile (const juce::String& relativePath) const
    {
        return sandbox.presetsFolder().getChildFile (relativePath);
    }

    // Seeds a preset with exactly the given bytes, so load tests control every character the
    // parser sees.
    juce::File writePreset (const juce::String& relativePath, const std::string& content) const
    {
        const auto file = presetFile (relativePath);
        writeBytes (file, content);
        return file;
    }

    testing_data::ScopedOfflineDataFolder sandbox;
    OstravelProcessor processor;
};

// A save writes the declaration and one root element with every parameter in table order, then
// Module0 to Module5 and Version. Neither the preset name nor either lock text appears in the
// file.
TEST_F (Presets, SavedFileIsTheWrappedDocumentWithoutNameOrLocks)
{
    setDistinctState (processor);
    processor.setCurrentPresetName ("/somewhere/else.oqp");
    processor.setParameterLockText ("Contour Low");
    processor.setRandomLockText ("Vibe Depth");
    const auto file = presetFile ("Mine/Deeper/Saved.oqp");

    const auto result = processor.savePreset (file);

    ASSERT_TRUE (result.wasOk()) << result.getErrorMessage();
    // The tag "<Ostravel_SETTINGS" is 18 characters wide, so each wrapped line of attributes
    // starts after CRLF and 18 spaces, and its leading space sets the names one column past the
    // tag.
    const std::string indent = "\r\n" + std::string (18, ' ');
    EXPECT_EQ (readBytes (file),
               declaration
                   + R"(<Ostravel_SETTINGS ContourLow="0.0" ContourHigh="0.25" ContourBypass="0.5" VibeDepth="0.75")"
                   + indent + R"( VibeRate="1.0" VibeSpread="0.0" VibeBypass="0.25" SlapbackLevel="0.5")"
                   + indent + R"( SlapbackDelay="0.75" SlapbackSpread="1.0" SlapbackBypass="0.0")"
                   + indent + R"( AmbienceLevel="0.25" AmbienceSize="0.5" AmbienceDamping="0.75")"
                   + indent + R"( AmbienceBypass="1.0" EnsembleAmount="0.0" EnsembleDepth="0.25")"
                   + indent + R"( EnsembleSpread="0.5" EnsembleBypass="0.75" StereoSideLevel="1.0")"
                   + indent + R"( StereMonoBass="0.0" StereoBypass="0.25" MasterMix="0.5" MasterGain="0.75")"
                   + indent + R"( MasterBypass="1.0" Module0="3" Module1="0" Module2="5" Module3="1")"
                   + indent + R"( Module4="4" Module5="2" Version="1.3.0"/>)" + "\r\n");
    // Saving to a different path does not change the current preset name.
    EXPECT_EQ (processor.getCurrentPresetName(), "/somewhere/else.oqp");
}

// Old.oqp starts at 100000 bytes, far longer than any preset, so any old bytes left past the new
// end would make it differ from a file saved fresh.
TEST_F (Presets, SaveReplacesALongerFileWhole)
{
    const auto file = writePreset ("Old.oqp", std::string (100000, '#'));
    const auto fresh = presetFile ("Fresh.oqp");

    // Both saves write the same state, so the two files must match byte for byte.
    ASSERT_TRUE (processor.savePreset (file).wasOk());
    ASSERT_TRUE (processor.savePreset (fresh).wasOk());

    EXPECT_EQ (readBytes (file), readBytes (fresh));
}

// A file name takes up to 255 bytes; the temporary file written first must not need more.
TEST_F (Presets, SaveWritesEveryNameUpToTheFileNameLimit)
{
    // Builds a stem by repeating a UTF-8 unit; the stem's length in bytes, not in characters,
    // decides the case.
    const auto repeated = [] (const char* text, int times) { return juce::String::repeatedString (juce::String::fromUTF8 (text), times); };

    // stem is the name without ".oqp"; fits says whether stem plus the 4-byte extension stays
    // within 255 bytes.
    struct Case { const char* name; juce::String stem; bool fits; };
    // Worked sizes: 251 ASCII letters + 4 = 255 fits, 252 + 4 = 256 does not; 125 two-byte units +
    // 1 = 251 + 4 = 255 fits, 126 × 2 + 4 = 256 does not; 62 four-byte units + 3 = 251 + 4 = 255
    // fits, 63 × 4 + 4 = 256 does not.
    const Case cases[] = {
        { "250 ASCII letters", repeated ("a", 250), true },
        { "251 ASCII letters: 255 bytes with the extension", repeated ("a", 251), true },
        { "252 ASCII letters", repeated ("a", 252), false },
        { "two-byte letters up to 255 bytes", repeated ("\xc3\xa9", 125) + "a", true },
        { "two-byte letters one byte over", repeated ("\xc3\xa9", 126), false },
        { "four-byte letters up to 255 bytes", repeated ("\xf0\x9f\x98\x80", 62) + "abc", true },
        { "four-byte letters one byte over", repeated ("\xf0\x9f\x98\x80", 63), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The path is joined with a literal separator so the file name is exactly the stem
        // followed by ".oqp".
        const auto file = juce::File (sandbox.presetsFolder().getFullPathName() + "/" + c.stem + ".oqp");
        const auto result = processor.savePreset (file);

        // On failure the result's error message is printed beside the mismatch.
        EXPECT_EQ (result.wasOk(), c.fits) << result.getErrorMessage();
        EXPECT_EQ (file.existsAsFile(), c.fits);

        // A save that succeeds must leave a complete document that parses as XML.
        if (c.fits)
            EXPECT_NE (juce::XmlDocument::parse (file), nullptr);

        // Nothing but the preset itself is left in the folder.
        EXPECT_EQ (sandbox.presetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories, "*"), c.fits ? 1 : 0);
        // Removing the file keeps the folder empty for the next case, so the count check above
        // stays at 0 or 1.
        file.deleteFile();
    }
}

// Parameter 0 gets a value whose text needs many significant digits, so the file must hold enough
// digits for the loaded float to match the saved one.
TEST_F (Presets, SaveAndLoadRoundTripTheValuesAndTheOrder)
{
    setDistinctState (processor);
    processor.getFloatParameter (0)->setValueNotifyingHost (0.123456789f);
    const auto file = presetFile ("Round.oqp");
    ASSERT_TRUE (processor.savePreset (file).wasOk());
    const ProcessorSnapshot saved (processor);

    // A separate processor receives the file, so its values and order can come only from the file;
    // loading also sets its preset name to the file's full path.
    OstravelProcessor other;
    EXPECT_TRUE (other.loadPreset (file.getFullPathName()));

    const ProcessorSnapshot loaded (other);
    EXPECT_EQ (loaded.valueBits, saved.valueBits);
    EXPECT_EQ (loaded.moduleOrder, saved.moduleOrder);
    EXPECT_EQ (other.getCurrentPresetName(), file.getFullPathName());
}

// Two saves must fail: one to a path under a regular file, and one onto a folder that already
// holds a file.
TEST_F (Presets, FailedSaveIsReportedAndWritesNothing)
{
    // NotAFolder is a regular file, so no file can be created beneath it.
    const auto regularFile = writePreset ("NotAFolder", "data");
    const auto blockedByFile = regularFile.getChildFile ("Preset.oqp");

    // Folder.oqp becomes a directory with one file inside; saving onto that name must fail and
    // leave the folder and its content alone.
    const auto nonEmptyFolder = presetFile ("Folder.oqp");
    writeBytes (nonEmptyFolder.getChildFile ("inside"), "keep");

    // Set so the test can show that the failed saves leave the name unchanged.
    processor.setCurrentPresetName ("before");

    for (const auto& target : { blockedByFile, nonEmptyFolder })
    {
        const auto result = processor.savePreset (target);
        EXPECT_TRUE (result.failed()) << target.getFullPathName();
        EXPECT_TRUE (result.getErrorMessage().isNotEmpty());
    }

    // The files already present keep their bytes after both failures.
    EXPECT_EQ (readBytes (regularFile), "data");
    EXPECT_EQ (readBytes (nonEmptyFolder.getChildFile ("inside")), "keep");
    EXPECT_EQ (processor.getCurrentPresetName(), "before");

    // No temporary file is left beside the targets either.
    EXPECT_EQ (sandbox.presetsFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 2);
}

//==============================================================================
TEST_F (Presets, LockedParametersKeepTheirValuesOnlyWhenLoadingAPreset)
{
    // One parameter is locked by its display name; loading must keep its value, while pasting the
    // same text must apply it.
    const std::string text = presetDocument (R"(ContourLow="0.875" ContourHigh="0.125")");
    const auto file = writePreset ("Locked.oqp", text);
    processor.setParameterLockText ("Contour Low");
    // The locked value is read before the load so it can be compared afterwards.
    const auto lockedValue = valueOf (processor, ParameterIndex::contourLow);

    processor.loadPreset (file.getFullPathName());
    EXPECT_EQ (valueOf (processor, ParameterIndex::contourLow), lockedValue);
    EXPECT_EQ (valueOf (processor, ParameterIndex::contourHigh), 0.125f);

    // The same document pasted from the clipboard overrides the lock, and the lock text itself is
    // left unchanged.
    juce::SystemClipboard::copyTextToClipboard (juce::String (text));
    processor.pasteStateFromClipboard();
    EXPECT_EQ (valueOf (processor, ParameterIndex::contourLow), 0.875f);
    EXPECT_EQ (processor.getParameterLockText(), "Contour Low");
}

// One instance of the module-order suite: the switch setting and the order expected after loading.
struct MovingCase
{
    bool allowModulesToMove;
    std::array<int, 6> expected;
};

// Gives GoogleTest a readable name for the parameter when a case fails.
void PrintTo (const MovingCase& c, std::ostream* out) { *out << (c.allowModulesToMove ? "moving allowed" : "moving off"); }

class PresetModuleOrder : public Presets, public testing::WithParamInterface<MovingCase> {};

TEST_P (PresetModuleOrder, FollowsTheMovingSwitch)
{
    // The preset swaps modules 0 and 5 and keeps the others in their slots.
    const auto file = writePreset ("Swap.oqp", presetDocument (R"(Module0="5" Module1="1" Module2="2" Module3="3" Module4="4" Module5="0")"));
    processor.setAllowModulesToMove (GetParam().allowModulesToMove);

    processor.loadPreset (file.getFullPathName());

    // Both the stored order and the order the running chain uses must match, so the switch governs
    // both.
    EXPECT_EQ (moduleOrderOf (processor), GetParam().expected);
    EXPECT_EQ (runningModuleOrder (processor), GetParam().expected);
}

// With moving off the order stays at identity; with moving allowed the swap from the file is
// taken.
INSTANTIATE_TEST_SUITE_P (Switch, PresetModuleOrder,
                          testing::Values (MovingCase { false, { 0, 1, 2, 3, 4, 5 } },
                                           MovingCase { true, { 5, 1, 2, 3, 4, 0 } }),
                          [] (const auto& info) { return std::string (info.param.allowModulesToMove ? "MovingAllowed" : "MovingOff"); });

//==============================================================================
// Each case makes a file at the given path that must not load.
struct RefusedPresetCase
{
    // Printed for a failing case and used as its test name.
    const char* label;
    // Creates the refused file at the given path, or leaves it missing.
    std::function<void (const juce::File&)> make;
};

void PrintTo (const RefusedPresetCase& c, std::ostream* out) { *out << c.label; }

// Writes a valid root element padded with spaces to exactly size bytes; size must not be smaller
// than the element's length.
void writeOversized (const juce::File& file, size_t size)
{
    // No declaration is needed: the exactly-1-MiB test loads this text.
    const std::string start = "<Ostravel_SETTINGS ContourLow=\"0.875\"/>";
    writeBytes (file, start + std::string (size - start.size(), ' '));
}

class RefusedPreset : public Presets, public testing::WithParamInterface<RefusedPresetCase> {};

// A refused load must return false and leave values, order and preset name unchanged.
TEST_P (RefusedPreset, ChangesNothingAndSaysSo)
{
    // Distinct values and a preset name make any partly applied load visible in the snapshot.
    setDistinctState (processor);
    processor.setCurrentPresetName ("/before/Chosen.oqp");
    const auto file = presetFile ("Refused.oqp");
    GetParam().make (file);
    const ProcessorSnapshot before (processor);

    EXPECT_FALSE (processor.loadPreset (file.getFullPathName()));

    EXPECT_EQ (ProcessorSnapshot (processor), before) << "the values, the order and the preset name";
}

// Refused files: missing, plain text, empty, a foreign root tag, a directory at the path, a
// document type with an internal entity, an external document type, one byte over 1 MiB (1048577
// bytes), and a named pipe.
INSTANTIATE_TEST_SUITE_P (
    Files, RefusedPreset,
    testing::Values (
        RefusedPresetCase { "Missing", [] (const juce::File&) {} },
        RefusedPresetCase { "NotXml", [] (const juce::File& f) { writeBytes (f, "ContourLow=0.875"); } },
        RefusedPresetCase { "Empty", [] (const juce::File& f) { writeBytes (f, ""); } },
        RefusedPresetCase { "ForeignTag", [] (const juce::File& f) { writeBytes (f, R"(<Other ContourLow="0.875" Module0="5"/>)"); } },
        RefusedPresetCase { "Folder", [] (const juce::File& f) { writeBytes (f.getChildFile ("x"), "<Ostravel_SETTINGS/>"); } },
        RefusedPresetCase { "InternalEntity",
                            [] (const juce::File& f)
                            {
                                // The entity would expand to a valid value, so only refusing the
                                // document type keeps ContourLow unchanged.
                                writeBytes (f, "<?xml version=\"1.0\"?><!DOCTYPE Ostravel_SETTINGS [<!ENTITY v \"0.875\">]>"
                                               "<Ostravel_SETTINGS ContourLow=\"&v;\"/>");
                            } },
        RefusedPresetCase { "ExternalDocumentType",
                            [] (const juce::File& f)
                            {
                                // The external file exists beside the preset and defines the
                                // entity, so the value would load if the reference were followed.
                                writeBytes (f.getSiblingFile ("values.dtd"), "<!ENTITY v \"0.875\">");
                                writeBytes (f, "<?xml version=\"1.0\"?><!DOCTYPE Ostravel_SETTINGS SYSTEM \"values.dtd\">"
                                               "<Ostravel_SETTINGS ContourLow=\"&v;\"/>");
                            } },
        RefusedPresetCase { "OverOneMebibyte", [] (const juce::File& f) { writeOversized (f, 1024 * 1024 + 1); } },
        RefusedPresetCase { "Fifo",
                            [] (const juce::File& f)
                            {
                                // mkfifo does not create parent directories, so the presets folder
                                // is made first; a failing ASSERT here only leaves the lambda, but
                                // the failure is still recorded.
                                f.getParentDirectory().createDirectory();
                                ASSERT_EQ (mkfifo (f.getFullPathName().toRawUTF8(), 0600), 0);
                            } }),
    [] (const auto& info) { return std::string (info.param.label); });

// With the refused 1048577-byte case, this shows the size limit includes 1048576 bytes itself.
TEST_F (Presets, FileOfExactlyOneMebibyteLoads)
{
    const auto file = presetFile ("Big.oqp");
    writeOversized (file, 1024 * 1024);

    // The return value is not checked; the loaded ContourLow value shows the file was read.
    processor.loadPreset (file.getFullPathName());
    EXPECT_EQ (valueOf (processor, ParameterIndex::contourLow), 0.875f);
}

// A value set before loading does not survive: an attribute the file lacks returns to its default,
// here 0.5, not the 0.875 set first.
TEST_F (Presets, MissingAttributeGivesTheDefault)
{
    processor.getFloatParameter (ParameterIndex::ambienceSize)->setValueNotifyingHost (0.875f);
    const auto file = writePreset ("Partial.oqp", presetDocument (R"(ContourLow="0.25")"));

    processor.loadPreset (file.getFullPathName());

    EXPECT_EQ (valueOf (processor, ParameterIndex::ambienceSize), 0.5f);
}

//==============================================================================
class Clipboard : public Presets
{
protected:
    // Clipboard tests need a display; an assertion in SetUp fails each test with this hint instead
    // of letting it run.
    void SetUp() override
    {
        ASSERT_TRUE (juce::SystemStats::getEnvironmentVariable ("DISPLAY", {}).isNotEmpty())
            << "the clipboard needs an X server: run the tests under xvfb-run";
    }
};

// The copied text equals the bytes savePreset writes for the same state.
TEST_F (Clipboard, CopyGivesTheTextOfAPresetFile)
{
    setDistinctState (processor);
    const auto file = presetFile ("Copied.oqp");
    ASSERT_TRUE (processor.savePreset (file).wasOk());

    processor.copyStateToClipboard();

    EXPECT_EQ (juce::SystemClipboard::getTextFromClipboard().toStdString(), readBytes (file));
}

TEST_F (Clipboard, PasteAppliesTheStateButKeepsNameAndLocks)
{
    // A separate source processor means the pasted values can come only through the clipboard.
    OstravelProcessor source;
    setDistinctState (source);
    source.copyStateToClipboard();

    // Name and both lock texts are set beforehand to show that a paste keeps all three.
    processor.setCurrentPresetName ("/kept.oqp");
    processor.setParameterLockText ("Contour High|Vibe Rate");
    processor.setRandomLockText ("Vibe Depth");
    processor.pasteStateFromClipboard();

    const ProcessorSnapshot pasted (processor);
    const ProcessorSnapshot copied (source);
    EXPECT_EQ (pasted.valueBits, copied.valueBits);
    EXPECT_EQ (pasted.moduleOrder, copied.moduleOrder);
    EXPECT_EQ (processor.getCurrentPresetName(), "/kept.oqp");
    EXPECT_EQ (processor.getParameterLockText(), "Contour High|Vibe Rate");
    EXPECT_EQ (processor.getRandomLockText(), "Vibe Depth");
}

// Empty text, plain words, an unclosed element, and an internal-entity document type must each
// leave the snapshot unchanged.
TEST_F (Clipboard, PastingTextThatIsNoStateChangesNothing)
{
    setDistinctState (processor);
    const ProcessorSnapshot before (processor);

    for (const auto* text : { "", "just words", "<Ostravel_SETTINGS ContourLow=\"0.875\">",
                              "<!DOCTYPE Ostravel_SETTINGS [<!ENTITY v \"0.875\">]><Ostravel_SETTINGS ContourLow=\"&v;\"/>" })
    {
        juce::SystemClipboard::copyTextToClipboard (text);
        processor.pasteStateFromClipboard();
        EXPECT_EQ (ProcessorSnapshot (processor), before) << text;
    }
}

//==============================================================================
class InitPreset : public testing::Test
{
protected:
    // Writes Init.oqp into the presets folder; it must come before constructing a processor, since
    // tests show a new processor reads it then.
    juce::File writeInit (const std::string& content) const
    {
        const auto file = sandbox.presetsFolder().getChildFile ("Init.oqp");
        writeBytes (file, content);
        return file;
    }

    // The fixture holds no processor, so each test decides whether Init.oqp exists before building
    // one.
    testing_data::ScopedOfflineDataFolder sandbox;
};

// Without Init.oqp, every reported default and current value comes from parameterTable, the order
// is identity, and the name is "Default".
TEST_F (InitPreset, WithoutOneTheTableDefaultsHold)
{
    OstravelProcessor processor;

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        EXPECT_EQ (processor.getParameters()[i]->getDefaultValue(), parameterTable[(size_t) i].defaultValue);
        EXPECT_EQ (valueOf (processor, i), parameterTable[(size_t) i].defaultValue);
    }

    EXPECT_EQ (moduleOrderOf (processor), (std::array<int, 6> { 0, 1, 2, 3, 4, 5 }));
    EXPECT_EQ (processor.getCurrentPresetName(), "Default");
}

// Init.oqp values become both the current values and the defaults reported to hosts, its module
// swap is applied, and the preset name becomes its full path.
TEST_F (InitPreset, ItsValuesBecomeTheDefaultsHostsSee)
{
    const auto init = writeInit (presetDocument (R"(MasterGain="0.5" AmbienceSize="0.25" Module0="5" Module5="0")"));

    OstravelProcessor processor;

    for (int i = 0; i < ParameterIndex::count; ++i)
    {
        // Only the two parameters named in Init.oqp differ from the table: masterGain 0.5 and
        // ambienceSize 0.25.
        const auto expected = i == ParameterIndex::masterGain ? 0.5f : i == ParameterIndex::ambienceSize ? 0.25f : parameterTable[(size_t) i].defaultValue;
        EXPECT_EQ (processor.getParameters()[i]->getDefaultValue(), expected) << parameterTable[(size_t) i].name;
        EXPECT_EQ (valueOf (processor, i), expected) << parameterTable[(size_t) i].name;
    }

    EXPECT_EQ (moduleOrderOf (processor), (std::array<int, 6> { 5, 1, 2, 3, 4, 0 }));
    EXPECT_EQ (processor.getCurrentPresetName(), init.getFullPathName());

    // A later preset without "AmbienceSize" falls back to the Init preset's value.
    const auto partial = sandbox.presetsFolder().getChildFile ("Partial.oqp");
    // This preset lacks AmbienceSize, so after 0.875 is set the load restores the Init value 0.25,
    // not the table default.
    writeBytes (partial, presetDocument (R"(ContourLow="0.25")"));
    processor.getFloatParameter (ParameterIndex::ambienceSize)->setValueNotifyingHost (0.875f);
    processor.loadPreset (partial.getFullPathName());
    EXPECT_EQ (valueOf (processor, ParameterIndex::ambienceSize), 0.25f);
}

// An unparsable Init.oqp changes no default and leaves the name "Default".
TEST_F (InitPreset, ThatDoesNotParseLeavesTheTableDefaultsAndTheName)
{
    const auto init = writeInit ("not a preset");

    OstravelProcessor processor;

    for (int i = 0; i < ParameterIndex::count; ++i)
        EXPECT_EQ (processor.getParameters()[i]->getDefaultValue(), parameterTable[(size_t) i].defaultValue);

    EXPECT_EQ (processor.getCurrentPresetName(), "Default");
}
} // namespace
