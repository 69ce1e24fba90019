/*
 * Drives the editor's top bar as a user would and checks the results: the randomizer, previous and
 * next preset, saving through the name box or a system dialog, deleting to the trash, the
 * notifications panel and the links menu under the logo. Each test acts through a button's onClick
 * or a public window method. It then pumps the message loop until the asynchronous outcome shows,
 * such as a file on disk, a modal box or a rescanned menu. The fixture keeps every folder inside
 * the sandbox, finds the topmost modal alert and reads its text. Its teardown closes any box still
 * open before the editor goes away.
 */
#include "PanelTestSupport.h"
#include "framework/io/UntrustedText.h"
#include "framework/notifications/NotificationFeed.h"
#include "support/DataFolderSandbox.h"
#include "support/MessagePump.h"
#include "support/ProgramsOnPath.h"
#include "support/RecordingOpener.h"
#include "support/SystemDialogScenarios.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

using testsupport::pumpMessages;
using testsupport::pumpUntil;

namespace
{
using Order = std::array<int, 6>;

// The array is taken by value, so sorting leaves the caller's order alone. {2, 0, 5, 1, 4, 3}
// sorts to {0 … 5} and passes; an order with a repeated slot such as {0, 0, 2, 3, 4, 5} cannot
// sort to it and fails.
bool isPermutation (Order order)
{
    std::sort (order.begin(), order.end());
    return order == Order { 0, 1, 2, 3, 4, 5 };
}

/** Whether a value is one of 0.00, 0.01 ... 0.99 (up to the knob's fine interval). */
bool isWholeHundredthBelowOne (double value)
{
    // 0.37 * 100 is not exactly 37 in binary floating point, so the value counts as a hundredth
    // when it lies within 1e-4 of the rounded one. The upper bound of 99 rejects 1.0.
    const auto hundredths = std::round (value * 100.0);
    return std::abs (value * 100.0 - hundredths) < 1.0e-4 && hundredths >= 0.0 && hundredths <= 99.0;
}

/** Records whether processing was suspended each time a parameter was written. */
struct SuspensionProbe : juce::AudioProcessorParameter::Listener
{
    // Registers itself on the watched parameter at once. The processor and the parameter are held
    // by reference and must outlive the probe.
    SuspensionProbe (juce::AudioProcessor& p, juce::AudioProcessorParameter& watched) : processor (p), parameter (watched)
    {
        parameter.addListener (this);
    }

    // Unregisters so the parameter never calls back into a destroyed probe.
    ~SuspensionProbe() override { parameter.removeListener (this); }

    // One entry per value change, taken at the moment of the write. Gesture begin and end are
    // ignored, since only the suspension state at each write matters.
    void parameterValueChanged (int, float) override { suspendedAtWrite.push_back (processor.isSuspended()); }
    void parameterGestureChanged (int, bool) override {}

    juce::AudioProcessor& processor;
    juce::AudioProcessorParameter& parameter;
    // True where processing was suspended during that write; tested with all_of after the
    // randomizer runs.
    std::vector<bool> suspendedAtWrite;
};

/** The editor's top bar, in a data folder and home of the test's own (so the trash is the
    test's own too). */
class TopBarActions : public editortest::EditorFixture
{
protected:
    // Each pass ends the modal state of the topmost alert box, so nested boxes such as a replace
    // question over the name box close one after the other. This happens before the base teardown,
    // with the editor still in place.
    void TearDown() override
    {
        while (auto* box = currentAlert())
            box->exitModalState (0);

        EditorFixture::TearDown();
    }

    // Waiting for the preset list means choosePreset and the step buttons find the scanned menu
    // rather than an empty one.
    void openEditorWithPresetList()
    {
        openEditor();
        waitForPresetList();
    }

    juce::File presetsFolder() const { return sandbox.presetsFolder(); }
    juce::File home() const { return sandbox.root.getChildFile ("home"); }
    // The desktop trash layout below the sandbox's own home, so deleted presets land where the
    // test can look for them.
    juce::File trash() const { return home().getChildFile (".local/share/Trash/files"); }

    juce::File writePreset (const juce::String& relativePath) const
    {
        // The file holds a minimal settings document. Tests use it both to check that a replaced
        // file has changed and as content a delete must move intact.
        const auto file = presetsFolder().getChildFile (relativePath);
        testing_data::writeBytes (file, "<Ostravel_SETTINGS/>");
        return file;
    }

    /** The box shows this file as its current, listed preset. */
    void choosePreset (const juce::File& file)
    {
        // After the list is rescanned, the assertion checks that the box really lists this path as
        // current. A failed ASSERT here ends only this helper, not the calling test.
        window().presetBox.setPreset (file.getFullPathName(), false, true);
        waitForPresetList();
        ASSERT_EQ (window().presetBox.getCurrentPresetPath(), file.getFullPathName());
    }

    /** Every knob and module switch the randomizer may reach, with the window's own first. */
    std::vector<torsel::TorselKnob*> allKnobs()
    {
        // Window knobs come first, then each module panel's knobs in the order getModules returns
        // them. Tests index into this vector and pair it with vectors built in the same order.
        std::vector<torsel::TorselKnob*> result (window().knobs.begin(), window().knobs.end());

        for (auto* panel : window().getModules())
            result.insert (result.end(), panel->knobs.begin(), panel->knobs.end());

        return result;
    }

    std::vector<torsel::TorselButton*> allSwitches()
    {
        // Only module panels contribute switches; the window's own bypass button is left out, so
        // the randomizer test can check it separately.
        std::vector<torsel::TorselButton*> result;

        for (auto* panel : window().getModules())
            result.insert (result.end(), panel->switches.begin(), panel->switches.end());

        return result;
    }

    /** Runs the message loop until everything posted before this call has been delivered. */
    static void runMessagesPostedSoFar()
    {
        // The flag sits in a shared_ptr because, if pumpUntil gives up after 5 seconds, the posted
        // lambda may still run later and must not touch a dead local. Posted messages are
        // delivered in order, so once this one has run, every earlier one has been handled.
        auto reached = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([reached] { *reached = true; });
        ASSERT_TRUE (pumpUntil ([reached] { return *reached; }, 5000));
    }

    static juce::AlertWindow* currentAlert()
    {
        // Index 0 is the topmost modal component. The cast yields null both when nothing is modal
        // and when the modal component is something else, such as a popup menu.
        return dynamic_cast<juce::AlertWindow*> (juce::ModalComponentManager::getInstance()->getModalComponent (0));
    }

    /** What a message box reads out: its title, then its message. */
    static juce::String messageOf (juce::AlertWindow& box)
    {
        // Returns the text of the first Label child found, or an empty string when the box has
        // none.
        for (auto* child : box.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label->getText();

        return {};
    }

    void writeMakerSetting (const juce::String& key, int value) const
    {
        // Writes straight into the global settings store the plugin reads. This lets a test switch
        // the feed on or off between opening the editor and pressing a button.
        torsel::PluginSettings store (ProductInfo::productName, ProductInfo::makerName);
        store.loadGlobalSettings (true);
        store.setGlobalInt (key, value, true);
    }

    /** A cached feed answer, fresh enough to be listed when the processor starts. */
    void writeFreshNewsCache() const
    {
        // The document is built from the feed class's own tag and attribute names, so it stays
        // readable by the processor if those constants change. The id carries the counted marker,
        // which the notifications tests rely on for a count of one.
        testing_data::writeBytes (sandbox.dataFolder().getChildFile ("Temp/News/Ostravel.oqn"),
                                  std::string ("<") + torsel::NotificationFeed::rootTag + " " + torsel::NotificationFeed::versionAttribute
                                      + "=\"9.0.0\" " + torsel::NotificationFeed::idAttribute + "=\"v9" + torsel::NotificationFeed::countedMarker + "\"/>");
    }
};

//==============================================================================
TEST_F (TopBarActions, RandomizerDrawsWholeHundredthsAndLeavesLockedControlsAndTheBypassAlone)
{
    openEditorWithPresetList();
    // Moving is turned off and an uneven order is set, so every run can check that the randomizer
    // kept exactly this order.
    processor().setAllowModulesToMove (false);
    processor().setModuleOrder ({ 2, 0, 5, 1, 4, 3 });

    auto knobs = allKnobs();
    auto switches = allSwitches();
    // At least ten knobs means the every-third loop below locks several knobs of both lock kinds;
    // six switches makes index 1 valid.
    ASSERT_GE (knobs.size(), 10u);
    ASSERT_EQ (switches.size(), 6u);

    // Every third knob held by one of the two locks, one switch locked.
    std::map<torsel::TorselKnob*, double> lockedKnobs;

    // Indices 0, 6, 12 … get randomLocked and 3, 9, 15 … get locked, so both kinds of lock are
    // exercised. Each locked knob's value is kept for an exact comparison.
    for (size_t i = 0; i < knobs.size(); i += 3)
    {
        (i % 2 == 0 ? knobs[i]->randomLocked : knobs[i]->locked) = true;
        lockedKnobs[knobs[i]] = knobs[i]->getValue();
    }

    switches[1]->locked = true;
    const auto lockedSwitchState = switches[1]->getToggleState();
    // The bypass parameter and its button are captured, so each run can check that the randomizer
    // never touches them.
    auto* bypass = processor().getFloatParameter (ParameterIndex::masterBypass);
    const auto bypassValue = bypass->getValue();
    const auto bypassToggle = window().bypassButton.getToggleState();

    std::map<torsel::TorselKnob*, std::set<double>> drawn;
    std::map<torsel::TorselButton*, std::set<bool>> switched;

    for (int run = 0; run < 300; ++run)
    {
        // 300 runs make it unlikely that a knob or switch passes only by chance. A locked value
        // must stay equal on every single run.
        window().randomize();

        for (auto* knob : knobs)
        {
            // Locked knobs are compared for exact equality and skipped from the draw statistics.
            if (lockedKnobs.count (knob) > 0)
            {
                ASSERT_EQ (knob->getValue(), lockedKnobs[knob]);
                continue;
            }

            drawn[knob].insert (knob->getValue());

            // Choice knobs rest on their own grid; every other knob takes the drawn hundredth.
            if (knob->getInterval() < 0.01)
                ASSERT_TRUE (isWholeHundredthBelowOne (knob->getValue())) << knob->getValue();

            // The label must show the formatted current value, which proves it was refreshed along
            // with the knob.
            ASSERT_EQ (knob->valueLabel.getText(), knob->getTextFromValue (knob->getValue()));
        }

        for (auto* button : switches)
            switched[button].insert (button->getToggleState());

        ASSERT_EQ (switches[1]->getToggleState(), lockedSwitchState);
        ASSERT_EQ (window().bypassButton.getToggleState(), bypassToggle);
        ASSERT_EQ (processor().getModuleOrder(), (Order { 2, 0, 5, 1, 4, 3 }));
        // Both the stored order and the order processing actually runs are checked, and processing
        // must not be left suspended after a run.
        ASSERT_EQ (testing_state::runningModuleOrder (processor()), (Order { 2, 0, 5, 1, 4, 3 }));
        ASSERT_FALSE (processor().isSuspended());
    }

    // More than 20 distinct values over 300 runs rules out a randomizer that drew once and reused
    // the value.
    for (auto& [knob, values] : drawn)
        if (knob->getInterval() < 0.01)
            EXPECT_GT (values.size(), 20u) << knob->getTitle(); // drawn afresh each time, not once

    // The locked switch shows one state over all runs; every other switch must have been seen both
    // on and off.
    for (auto& [button, states] : switched)
        EXPECT_EQ (states.size(), button == switches[1] ? 1u : 2u);

    // The knobs' values reach their parameters afterwards, through the message loop.
    const auto parametersFollow = [this]
    {
        for (auto* panel : window().getModules())
            for (auto* knob : panel->knobs)
                if (std::abs (knob->parameter->getValue() - knob->getValue()) > 1.0e-6)
                    return false;

        return true;
    };

    // The bypass value is read again only after the pump, so any late write from the loop would
    // show.
    EXPECT_TRUE (pumpUntil (parametersFollow, 5000));
    EXPECT_EQ (bypass->getValue(), bypassValue);
}

TEST_F (TopBarActions, RandomizerWritesEachKnobAsAGestureOfItsOwnThatTheTimersLeaveInPlace)
{
    openEditorWithPresetList();
    const auto knobs = allKnobs();
    std::vector<double> before;
    std::vector<std::unique_ptr<paneltest::GestureLog>> logs;

    for (auto* knob : knobs)
    {
        before.push_back (knob->getValue());
        // A log per knob parameter records begin, each value and end as the parameter reports
        // them.
        logs.push_back (std::make_unique<paneltest::GestureLog> (*knob->parameter));
    }

    // Goes through the button's click handler rather than randomize(), so the whole path a user
    // triggers is tested.
    window().randomButton.onClick();
    std::vector<double> drawn;

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        SCOPED_TRACE (knobs[i]->getTitle());
        drawn.push_back (knobs[i]->getValue());
        const auto written = knobs[i]->parameter->getValue();
        // Read before any message is pumped: the parameter must already hold the knob's value,
        // cast to float.
        EXPECT_EQ (written, (float) drawn.back()) << "written before the click returns";
        // Exactly one gesture per knob, with one value inside. std::to_string prints the float
        // with six decimals, matching how the log stores it.
        EXPECT_EQ (logs[i]->events, (std::vector<std::string> { "begin", std::to_string (written), "end" }));
    }

    // The window's and the panels' timers run many times meanwhile.
    pumpMessages (300);
    int moved = 0;

    for (size_t i = 0; i < knobs.size(); ++i)
    {
        EXPECT_EQ (knobs[i]->getValue(), drawn[i]) << knobs[i]->getTitle();
        EXPECT_EQ (knobs[i]->parameter->getValue(), (float) drawn[i]) << knobs[i]->getTitle();
        moved += drawn[i] != before[i] ? 1 : 0;
    }

    // Nothing is locked here, yet a knob may draw its previous value again, so the test asks only
    // for at least 12 that moved.
    EXPECT_GE (moved, 12) << "of " << knobs.size();
}

TEST_F (TopBarActions, RandomizerShufflesTheModuleOrderOnlyWhileModulesMayMove)
{
    struct Case
    {
        const char* name;
        bool allowModulesToMove;
        bool lockEverything;
    };

    // The third case locks every knob and switch with moving on, to show that locks stop value
    // changes but not the order shuffle.
    const Case cases[] = {
        { "moving off", false, false },
        { "moving on", true, false },
        { "moving on, every control locked", true, true },
    };

    openEditorWithPresetList();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case starts from the identity order, so the "moving off" case can expect that
        // single order back.
        processor().setModuleOrder ({ 0, 1, 2, 3, 4, 5 });
        processor().setAllowModulesToMove (c.allowModulesToMove);

        // randomLocked is used for knobs and locked for switches, the same locks the first
        // randomizer test checks.
        for (auto* knob : allKnobs())
            knob->randomLocked = c.lockEverything;

        for (auto* button : allSwitches())
            button->locked = c.lockEverything;

        std::vector<double> knobValues;

        for (auto* knob : allKnobs())
            knobValues.push_back (knob->getValue());

        std::set<Order> seen;

        for (int run = 0; run < 100; ++run)
        {
            window().randomize();
            const auto order = processor().getModuleOrder();
            // Every drawn order must be a permutation of 0 … 5, and the processing side must run
            // that same order.
            ASSERT_TRUE (isPermutation (order));
            ASSERT_EQ (testing_state::runningModuleOrder (processor()), order);
            seen.insert (order);
        }

        if (c.allowModulesToMove)
            EXPECT_GT (seen.size(), 50u); // 720 orders, drawn afresh each time
        else
            EXPECT_EQ (seen, (std::set<Order> { { 0, 1, 2, 3, 4, 5 } }));

        if (c.lockEverything)
        {
            std::vector<double> after;

            for (auto* knob : allKnobs())
                after.push_back (knob->getValue());

            // With every control locked, the knob values must match the ones read before the runs,
            // in the same allKnobs order.
            EXPECT_EQ (after, knobValues);
        }
    }
}

TEST_F (TopBarActions, RandomizerWritesTheModuleSwitchesWhileProcessingIsSuspended)
{
    openEditorWithPresetList();
    // The first switch of the contour module is watched; the probe records the suspension state on
    // each write to its parameter.
    auto& onSwitch = *window().contourModule.switches.getFirst();
    SuspensionProbe probe (processor(), *onSwitch.parameter);

    // 40 runs make a change of a randomly drawn switch very likely. The empty check below fails
    // otherwise rather than passing with no writes.
    for (int run = 0; run < 40; ++run)
        window().randomize();

    ASSERT_FALSE (probe.suspendedAtWrite.empty());
    EXPECT_TRUE (std::all_of (probe.suspendedAtWrite.begin(), probe.suspendedAtWrite.end(), [] (bool s) { return s; }));
    // The processor must be running again once randomize returns.
    EXPECT_FALSE (processor().isSuspended());
}

//==============================================================================
TEST_F (TopBarActions, PreviousAndNextStepThroughThePresets)
{
    const auto a = writePreset ("A.oqp");
    const auto b = writePreset ("B.oqp");
    const auto c = writePreset ("C.oqp");
    openEditorWithPresetList();

    struct Case { juce::File from; bool next; juce::File to; };
    // Cases are next A→B, next C wraps to A, previous B→A and previous A wraps to C, so both ends
    // of the list are covered.
    const Case cases[] = { { a, true, b }, { c, true, a }, { b, false, a }, { a, false, c } };

    for (const auto& step : cases)
    {
        SCOPED_TRACE ((step.next ? "next from " : "previous from ") + step.from.getFileName());
        choosePreset (step.from);
        (step.next ? window().nextButton : window().prevButton).onClick();
        EXPECT_EQ (window().presetBox.getCurrentPresetPath(), step.to.getFullPathName());
    }
}

TEST_F (TopBarActions, SaveDialogStartsOnTheCurrentPresetOrInTheUserFolder)
{
    const auto plain = writePreset ("Warm.oqp");
    const auto nested = writePreset ("Mine/Deep.oqp");
    const auto protectedPreset = writePreset ("Factory/Classic.oqp");
    const auto protectedTilde = writePreset ("Factory/~Tilde.oqp");
    openEditorWithPresetList();
    const auto userFolder = presetsFolder().getChildFile ("User");

    // A fresh box shows no listed preset: the dialog starts in the user folder, no name given.
    ASSERT_TRUE (window().presetBox.getCurrentPresetPath().isEmpty());
    // With no preset current, the starting point is the user folder itself, so the dialog offers
    // no file name.
    EXPECT_EQ (window().getInitialPresetFile(), userFolder);

    struct Case { const char* name; juce::File current; juce::File expected; };
    // A listed preset is offered as itself, even in a subfolder. A preset under Factory is offered
    // under the same name in the user folder instead.
    const Case cases[] = {
        { "listed preset", plain, plain },
        { "preset in a subfolder", nested, nested },
        { "protected preset", protectedPreset, userFolder.getChildFile ("Classic.oqp") },
        { "protected preset named like the home folder", protectedTilde, juce::File (userFolder.getFullPathName() + "/~Tilde.oqp") },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        choosePreset (c.current);
        EXPECT_EQ (window().getInitialPresetFile(), c.expected);
    }

    // A current preset whose file is gone meanwhile is not offered either.
    choosePreset (plain);
    // Deleting the file after choosing it checks that getInitialPresetFile tests the file's
    // existence at call time.
    ASSERT_TRUE (plain.deleteFile());
    EXPECT_EQ (window().getInitialPresetFile(), userFolder.getChildFile ("Warm.oqp"));
}

// Without zenity or kdialog the save button opens the name box. It shows the folder it saves
// into and offers the name, as the user sees them.
TEST_F (TopBarActions, SaveDialogOnScreenOpensInTheUserFolderWhichTheSaveButtonCreates)
{
    // The program search is limited to "which", so no system dialog program is found and the save
    // button falls back to the name box.
    const testing_data::ScopedProgramsOnly noSystemDialogs { "which" };
    const auto plain = writePreset ("Warm.oqp");
    const auto protectedPreset = writePreset ("Factory/Classic.oqp");
    openEditorWithPresetList();
    const auto userFolder = presetsFolder().getChildFile ("User");

    struct Case { const char* name; juce::File current; juce::File folder; juce::String offeredName; };
    // A fresh editor offers the user folder and no name. A protected preset offers its name in the
    // user folder. A listed preset offers its own folder and name.
    const Case cases[] = {
        { "fresh editor", {}, userFolder, "" },
        { "protected preset", protectedPreset, userFolder, "Classic" },
        { "listed preset", plain, presetsFolder(), "Warm" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The user folder is removed each time, so the check below proves the save button creates
        // it.
        ASSERT_TRUE (userFolder.deleteRecursively());

        if (c.current != juce::File())
            choosePreset (c.current);

        window().saveButton.onClick();
        EXPECT_TRUE (userFolder.isDirectory());
        auto* box = currentAlert();
        ASSERT_NE (box, nullptr);
        EXPECT_TRUE (box->isOnDesktop());
        EXPECT_EQ (box->getName(), "Save Preset");
        // The message ends with the folder path, as the user sees where the preset will go.
        EXPECT_TRUE (messageOf (*box).endsWith (c.folder.getFullPathName())) << messageOf (*box);
        EXPECT_EQ (box->getTextEditorContents (torsel::SaveFileChooser::nameEditorName), c.offeredName);

        if (c.current == juce::File())
            EXPECT_TRUE (widgettest::writeSnapshotPng (*box, "save-dialog-fresh-editor.png"));

        // Resetting the chooser must close the box; currentAlert then finds nothing.
        window().fileChooser.reset();
        EXPECT_EQ (currentAlert(), nullptr);
    }
}

TEST_F (TopBarActions, TheNameBoxSavesATypedNameInItsFolderAndRefusesNamesThatWouldLeaveIt)
{
    const testing_data::ScopedProgramsOnly noSystemDialogs { "which" };
    openEditorWithPresetList();
    const auto userFolder = presetsFolder().getChildFile ("User");

    // Text as the clipboard gives it: JUCE takes the bytes unchecked.
    const auto unchecked = [] (const std::string& bytes)
    {
        // Builds the string from raw bytes with no UTF-8 check, so invalid input reaches the name
        // box just as a paste could deliver it.
        return juce::String (juce::CharPointer_UTF8 (bytes.data()), juce::CharPointer_UTF8 (bytes.data() + bytes.size()));
    };
    const auto repeated = [] (const std::string& text, int times)
    {
        std::string result;

        for (int i = 0; i < times; ++i)
            result += text;

        return result;
    };

    const char* const notAName = "without \"/\"";
    const char* const unstorable = "cannot be saved";
    const char* const tooLong = "too long";

    // savedAs is empty for a name the box refuses with the note.
    struct Case { std::string typed; std::string savedAs; const char* note; const char* snapshot = nullptr; };
    // Accepted names get ".oqp" added unless they already end in it: "Notes.txt" becomes
    // "Notes.txt.oqp" and "..." becomes "....oqp". Names that are empty, blank, a dot path or
    // contain a slash are refused.
    const Case cases[] = {
        { "Bright", "Bright.oqp", nullptr },
        { "Bright.oqp", "Bright.oqp", nullptr },
        { "Voil\u00e0 Pad", "Voil\u00e0 Pad.oqp", nullptr },
        { "~Tilde", "~Tilde.oqp", nullptr },           // a name, not the home folder
        { ".Hidden", ".Hidden.oqp", nullptr },
        { "...", "....oqp", nullptr },
        { "Notes.txt", "Notes.txt.oqp", nullptr },
        { "", "", notAName },
        { "   ", "", notAName },
        { ".", "", notAName },
        { "..", "", notAName, "save-name-refused.png" },
        { "../Up", "", notAName },
        { "Sub/Deep", "", notAName },
        { "/tmp/Elsewhere.oqp", "", notAName },
        { "Two\nLines", "", unstorable },
        { "Tab\tTab", "", unstorable },
        { "Lead\x01", "", unstorable, "save-name-unstorable.png" },
        { "Esc\x1b[0m", "", unstorable },
        { "Pad\xef\xbf\xbe", "", unstorable },   // U+FFFE
        { "Pad\xef\xbf\xbf", "", unstorable },   // U+FFFF
        { "\xf8\x88\x80\x80", "", unstorable },   // not UTF-8
        // A file name takes up to 255 bytes, the extension included.
        { repeated ("a", 250), repeated ("a", 250) + ".oqp", nullptr },
        { repeated ("a", 251), repeated ("a", 251) + ".oqp", nullptr },
        { repeated ("a", 251) + ".oqp", repeated ("a", 251) + ".oqp", nullptr },
        { repeated ("a", 252), "", tooLong, "save-name-too-long.png" },
        { repeated ("a", 252) + ".oqp", "", tooLong },
        { repeated ("\xc3\xa9", 125) + "a", repeated ("\xc3\xa9", 125) + "a.oqp", nullptr },
        { repeated ("\xc3\xa9", 126), "", tooLong },
        { repeated ("\xe2\x82\xac", 83) + "ab", repeated ("\xe2\x82\xac", 83) + "ab.oqp", nullptr },
        { repeated ("\xe2\x82\xac", 84), "", tooLong },
    };

    for (const auto& c : cases)
    {
        const auto typed = unchecked (c.typed);
        // The trace shows the byte count, and the text only where it is well-formed, so a failure
        // message never carries invalid UTF-8.
        SCOPED_TRACE (juce::String (c.typed.size()) + " bytes: " + (torsel::isWellFormedText (typed) ? typed : "(not UTF-8)"));
        const auto savedAs = juce::String::fromUTF8 (c.savedAs.data(), (int) c.savedAs.size());
        window().saveButton.onClick();
        // Counted after the box opens and recursively, folders included, so any stray file or
        // folder the save makes shows as a difference.
        const auto filesBefore = presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size();
        auto* box = currentAlert();
        ASSERT_NE (box, nullptr);
        box->getTextEditor (torsel::SaveFileChooser::nameEditorName)->setText (typed);
        box->triggerButtonClick (torsel::SaveFileChooser::saveButtonText);

        if (c.note == nullptr)
        {
            // The path is joined as text for the same tilde reason as in the initial-file test, so
            // "~Tilde.oqp" stays inside the user folder.
            const auto file = juce::File (userFolder.getFullPathName() + "/" + savedAs);
            ASSERT_TRUE (pumpUntil ([&] { return file.existsAsFile(); }, 2000));
            EXPECT_EQ (processor().getCurrentPresetName(), file.getFullPathName());
            EXPECT_EQ (currentAlert(), nullptr);
            // Exactly one new entry: the saved file and nothing else, such as an extra folder.
            EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore + 1);
            ASSERT_TRUE (file.deleteFile());
        }
        else
        {
            // A refused name leaves the same box open with the note added to its message, and
            // nothing is written anywhere.
            ASSERT_TRUE (pumpUntil ([&] { return messageOf (*box).contains (c.note); }, 2000)) << messageOf (*box);
            EXPECT_EQ (currentAlert(), box) << "the box stays open";

            if (c.snapshot != nullptr)
                EXPECT_TRUE (widgettest::writeSnapshotPng (*box, c.snapshot));

            EXPECT_EQ (presetsFolder().findChildFiles (juce::File::findFilesAndDirectories, true).size(), filesBefore);
            // Checked on every refusal, so no case writes to the absolute path typed in one of
            // them.
            EXPECT_FALSE (juce::File ("/tmp/Elsewhere.oqp").exists());
            window().fileChooser.reset();
        }
    }
}

TEST_F (TopBarActions, TheNameBoxAsksBeforeReplacingAndItsCancelButtonsChangeNothing)
{
    const testing_data::ScopedProgramsOnly noSystemDialogs { "which" };
    const auto existing = writePreset ("Keep.oqp");
    openEditorWithPresetList();
    choosePreset (existing);
    // Changing the mix makes a replaced file contain a MasterMix attribute, which the untouched
    // file lacks.
    processor().getFloatParameter (ParameterIndex::masterMix)->setValueNotifyingHost (0.25f);

    const auto clickAndWaitForBox = [] (juce::AlertWindow& box, const char* button, const juce::String& nextBoxName)
    {
        box.triggerButtonClick (button);
        // Waits until the topmost modal box is the one with the given name, which covers both a
        // question opening and a return to the name box.
        return pumpUntil ([&] { return currentAlert() != nullptr && currentAlert()->getName() == nextBoxName; }, 2000);
    };

    // Cancel in the name box: nothing is saved.
    window().saveButton.onClick();
    ASSERT_NE (currentAlert(), nullptr);
    currentAlert()->triggerButtonClick (torsel::SaveFileChooser::cancelButtonText);
    ASSERT_TRUE (pumpUntil ([] { return currentAlert() == nullptr; }, 2000));

    // Saving under the offered name asks first; cancelling the question goes back to the name.
    window().saveButton.onClick();
    auto* nameBox = currentAlert();
    ASSERT_NE (nameBox, nullptr);
    // The name box offers the current preset "Keep", so saving at once hits the existing file and
    // asks.
    ASSERT_TRUE (clickAndWaitForBox (*nameBox, torsel::SaveFileChooser::saveButtonText, "File already exists"));
    EXPECT_TRUE (messageOf (*currentAlert()).contains ("\"Keep.oqp\" already exists")) << messageOf (*currentAlert());
    EXPECT_TRUE (widgettest::writeSnapshotPng (*currentAlert(), "save-replace-question.png"));
    ASSERT_TRUE (clickAndWaitForBox (*currentAlert(), torsel::SaveFileChooser::cancelButtonText, "Save Preset"));
    // Cancelling the question returns to the very same name box object, not a new one.
    EXPECT_EQ (currentAlert(), nameBox);
    EXPECT_EQ (existing.loadFileAsString(), "<Ostravel_SETTINGS/>");

    // Return on the question answers no as well: replacing takes the button.
    ASSERT_TRUE (clickAndWaitForBox (*nameBox, torsel::SaveFileChooser::saveButtonText, "File already exists"));
    // keyPressed must report the key as handled. Return answers no and returns to the name box,
    // leaving the file as written.
    EXPECT_TRUE (static_cast<juce::Component*> (currentAlert())->keyPressed (juce::KeyPress (juce::KeyPress::returnKey)));
    ASSERT_TRUE (pumpUntil ([&] { return currentAlert() == nameBox; }, 2000));
    EXPECT_EQ (existing.loadFileAsString(), "<Ostravel_SETTINGS/>");

    // Replace writes it.
    ASSERT_TRUE (clickAndWaitForBox (*nameBox, torsel::SaveFileChooser::saveButtonText, "File already exists"));
    currentAlert()->triggerButtonClick (torsel::SaveFileChooser::replaceButtonText);
    // Only the Replace button writes; the file then carries the changed mix, the box closes and
    // the preset becomes current.
    ASSERT_TRUE (pumpUntil ([&] { return existing.loadFileAsString().contains ("MasterMix"); }, 2000));
    EXPECT_EQ (currentAlert(), nullptr);
    EXPECT_EQ (processor().getCurrentPresetName(), existing.getFullPathName());
}

// zenity, the usual system dialog on a GNOME desktop, driven through the X server under a
// window manager (run-under-window-manager), as a user does it: the dialog starts in the user
// folder on a new name, a name chosen without the extension gains it, and replacing a file the
// dialog did not ask about takes a click. Every saved preset is listed in the menu.
TEST_F (TopBarActions, TheSystemDialogSavesPresetsTheMenuListsUnderAWindowManager)
{
    ASSERT_TRUE (juce::FileChooser::isPlatformDialogAvailable()) << "zenity is missing";
    // The check looks for a window manager on the root window; focus handling in the dialog
    // depends on one.
    ASSERT_EQ (std::system ("xprop -root _NET_SUPPORTING_WM_CHECK | grep -q 'window id'"), 0) << "no window manager";

    const auto kept = writePreset ("User/Keep.oqp");
    openEditorWithPresetList();
    // The editor is put on screen at a fixed place and given time to settle, so real mouse clicks
    // can reach its buttons.
    editor().setTopLeftPosition (60, 50);
    editor().addToDesktop (0);
    editor().setVisible (true);
    ASSERT_TRUE (pumpUntil ([this] { return editor().isShowing(); }, 2000));
    pumpMessages (500);
    const auto userFolder = presetsFolder().getChildFile ("User");

    // A failed command ends only this lambda through ASSERT_EQ, not the whole test.
    const auto xdotool = [] (const juce::String& arguments) { ASSERT_EQ (std::system (("xdotool " + arguments).toRawUTF8()), 0); };

    // Keys go to the dialog once the window manager has given it the focus; the answer comes
    // when zenity has quit. (A loaded machine starts zenity slowly.)
    const auto saveTyping = [&] (const juce::StringArray& commands)
    {
        // The pointer is moved next to the button's centre and then onto it before clicking, so
        // the click lands on the save button.
        const auto centre = window().saveButton.getScreenBounds().getCentre();
        xdotool ("mousemove --sync " + juce::String (centre.x + 1) + " " + juce::String (centre.y) + " mousemove --sync "
                 + juce::String (centre.x) + " " + juce::String (centre.y) + " click 1");
        // Commands are sent only after the "Save Preset" window has the focus, or the keys would
        // go elsewhere.
        ASSERT_TRUE (pumpUntil ([&] { return testing_presets::windowWithFocusIs ("Save Preset"); }, 60000));
        pumpMessages (500);

        for (const auto& command : commands)
            xdotool (command);

        // The result is read after the dialog window is gone, that is, after the dialog program
        // has quit.
        ASSERT_TRUE (pumpUntil ([&] { return ! testing_presets::windowIsShown ("Save Preset"); }, 30000));
    };
    const juce::String typePad ("type --delay 30 Pad"), typeKeep ("type --delay 30 Keep");

    const auto presetNamesInMenu = [this]
    {
        juce::StringArray names;

        // Walks the menu recursively. It skips submenu headers, items with no positive id and the
        // open-folder item, so only preset names are left.
        for (juce::PopupMenu::MenuItemIterator item (window().presetBox.getMenu(), true); item.next();)
            if (const auto& entry = item.getItem(); entry.subMenu == nullptr && entry.itemID > 0
                                                     && entry.itemID != torsel::ComboboxSubmenu::openFolderItemId)
                names.add (entry.text);

        return names;
    };

    // Offered: "Untitled.oqp" in the user folder.
    saveTyping ({ "key Return" });
    const auto untitled = userFolder.getChildFile ("Untitled.oqp");
    ASSERT_TRUE (pumpUntil ([&] { return untitled.existsAsFile(); }, 5000));
    waitForPresetList();
    EXPECT_EQ (window().presetBox.getCurrentPresetPath(), untitled.getFullPathName());

    // A name typed over the whole offer, without the extension.
    processor().getFloatParameter (ParameterIndex::masterMix)->setValueNotifyingHost (0.25f);
    saveTyping ({ "key ctrl+a", typePad, "key Return" });
    const auto pad = userFolder.getChildFile ("Pad.oqp");
    ASSERT_TRUE (pumpUntil ([&] { return pad.existsAsFile(); }, 5000));
    waitForPresetList();
    // The typed name "Pad" gains the extension; no bare "Pad" file may exist beside it.
    EXPECT_FALSE (userFolder.getChildFile ("Pad").exists());
    EXPECT_EQ (window().presetBox.getCurrentPresetPath(), pad.getFullPathName());
    EXPECT_EQ (processor().getCurrentPresetName(), pad.getFullPathName());

    // A name no file system takes is refused with a note; nothing is written.
    saveTyping ({ "key ctrl+a", "type --delay 5 " + juce::String::repeatedString ("a", 252), "key Return" });
    ASSERT_TRUE (pumpUntil ([] { return currentAlert() != nullptr; }, 5000));
    EXPECT_TRUE (messageOf (*currentAlert()).contains ("too long")) << messageOf (*currentAlert());
    pumpMessages (500);
    xdotool ("key Return");
    ASSERT_TRUE (pumpUntil ([] { return currentAlert() == nullptr; }, 5000));
    EXPECT_EQ (processor().getCurrentPresetName(), pad.getFullPathName());

    // "Keep" is no file, so zenity asks nothing; "Keep.oqp" is, so the box asks, and Return
    // answers no.
    saveTyping ({ "key ctrl+a", typeKeep, "key Return" });
    ASSERT_TRUE (pumpUntil ([] { return currentAlert() != nullptr; }, 5000));
    EXPECT_TRUE (messageOf (*currentAlert()).contains ("\"Keep.oqp\" already exists")) << messageOf (*currentAlert());
    pumpMessages (500);
    xdotool ("key Return");
    ASSERT_TRUE (pumpUntil ([] { return currentAlert() == nullptr; }, 5000));
    EXPECT_EQ (kept.loadFileAsString(), "<Ostravel_SETTINGS/>");
    EXPECT_EQ (processor().getCurrentPresetName(), pad.getFullPathName());

    // A click on Replace replaces it.
    saveTyping ({ "key ctrl+a", typeKeep, "key Return" });
    ASSERT_TRUE (pumpUntil ([] { return currentAlert() != nullptr; }, 5000));
    pumpMessages (500);
    juce::Component* replace = nullptr;

    // The Replace button is found by its text among the question box's children, so the real mouse
    // can click its screen centre.
    for (auto* child : currentAlert()->getChildren())
        if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == torsel::SaveFileChooser::replaceButtonText)
            replace = button;

    ASSERT_NE (replace, nullptr);
    const auto onReplace = replace->getScreenBounds().getCentre();
    xdotool ("mousemove --sync " + juce::String (onReplace.x) + " " + juce::String (onReplace.y) + " click 1");
    ASSERT_TRUE (pumpUntil ([&] { return kept.loadFileAsString().contains ("MasterMix"); }, 5000));
    waitForPresetList();
    EXPECT_EQ (window().presetBox.getCurrentPresetPath(), kept.getFullPathName());

    // Three files were saved over the run, and the menu lists them in name order without
    // extensions.
    EXPECT_EQ (userFolder.getNumberOfChildFiles (juce::File::findFilesAndDirectories), 3);
    EXPECT_EQ (presetNamesInMenu(), juce::StringArray ({ "Keep", "Pad", "Untitled" }));
}

TEST_F (TopBarActions, SavingWritesThePresetAndMakesItCurrent)
{
    openEditorWithPresetList();
    processor().getFloatParameter (ParameterIndex::masterMix)->setValueNotifyingHost (0.25f);

    struct Case { const char* name; juce::String relativePath; bool listed; };
    const Case cases[] = {
        { "new file in a new subfolder", "User/Bright.oqp", true },
        { "name typed without the extension", "User/Dark", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = presetsFolder().getChildFile (c.relativePath);

        window().savePresetTo (file);
        waitForPresetList();

        ASSERT_TRUE (file.existsAsFile());
        const auto saved = juce::XmlDocument::parse (file);
        ASSERT_NE (saved, nullptr);
        // The saved document must carry the mix set above; -1 as the default makes a missing
        // attribute fail.
        EXPECT_NEAR (saved->getDoubleAttribute ("MasterMix", -1.0), 0.25, 1.0e-6);
        EXPECT_EQ (processor().getCurrentPresetName(), file.getFullPathName());
        EXPECT_EQ (window().presetBox.getText(), file.getFileNameWithoutExtension());
        EXPECT_EQ (window().presetBox.getCurrentPresetPath(), c.listed ? file.getFullPathName() : juce::String());
        EXPECT_EQ (currentAlert(), nullptr);
    }
}

TEST_F (TopBarActions, AFailedOrCancelledSaveLeavesTheCurrentPresetAlone)
{
    const auto existing = writePreset ("Keep.oqp");
    openEditorWithPresetList();
    choosePreset (existing);
    processor().setCurrentPresetName (existing.getFullPathName());

    // A file cannot be made below a file.
    const auto blocker = writePreset ("NotAFolder");
    const auto impossible = blocker.getChildFile ("New.oqp");

    // An empty file stands for a cancelled dialog and must raise no box.
    window().savePresetTo (juce::File()); // the dialog was cancelled
    EXPECT_EQ (currentAlert(), nullptr);

    window().savePresetTo (impossible);
    ASSERT_TRUE (pumpUntil ([] { return currentAlert() != nullptr; }, 2000));
    // Saving the same path again yields the processor's own error text; the alert must end with
    // it. This second attempt fails too, so nothing gets written.
    const auto failure = processor().savePreset (impossible).getErrorMessage();
    EXPECT_TRUE (failure.isNotEmpty());
    EXPECT_TRUE (messageOf (*currentAlert()).endsWith (failure)) << messageOf (*currentAlert());

    EXPECT_FALSE (impossible.exists());
    // After the failure, the processor's current preset and the box's listed preset and text all
    // still name Keep.
    EXPECT_EQ (processor().getCurrentPresetName(), existing.getFullPathName());
    EXPECT_EQ (window().presetBox.getCurrentPresetPath(), existing.getFullPathName());
    EXPECT_EQ (window().presetBox.getText(), "Keep");
}

//==============================================================================
TEST_F (TopBarActions, DeleteMovesTheFileTheBoxAskedAboutEvenWhenAnotherWasChosenMeanwhile)
{
    const auto asked = writePreset ("Asked.oqp");
    const auto chosenLater = writePreset ("Chosen Later.oqp");
    ASSERT_TRUE (trash().createDirectory().wasOk());
    openEditorWithPresetList();
    choosePreset (asked);

    window().deleteButton.onClick();
    ASSERT_TRUE (pumpUntil ([] { return currentAlert() != nullptr; }, 2000));
    auto* box = currentAlert();
    // The question names the preset without its extension.
    EXPECT_TRUE (messageOf (*box).endsWith (" Asked?")) << messageOf (*box);

    // Another preset is chosen while the box is open; OK must still trash the file the question
    // named.
    choosePreset (chosenLater);
    box->triggerButtonClick ("OK");
    ASSERT_TRUE (pumpUntil ([&] { return ! asked.exists(); }, 2000));

    EXPECT_TRUE (chosenLater.existsAsFile());
    EXPECT_TRUE (trash().getChildFile ("Asked.oqp").existsAsFile());
    // After the delete, the box shows no item and the processor falls back to its default preset
    // name.
    EXPECT_EQ (window().presetBox.getCurrentItemId(), -1); // rescanned a second later
    EXPECT_EQ (processor().getCurrentPresetName(), "Default");
}

TEST_F (TopBarActions, CancellingTheDeleteBoxKeepsThePreset)
{
    const auto preset = writePreset ("Stay.oqp");
    ASSERT_TRUE (trash().createDirectory().wasOk());
    openEditorWithPresetList();
    choosePreset (preset);

    window().deleteButton.onClick();
    ASSERT_TRUE (pumpUntil ([] { return currentAlert() != nullptr; }, 2000));
    currentAlert()->triggerButtonClick ("Cancel");
    ASSERT_TRUE (pumpUntil ([] { return currentAlert() == nullptr; }, 2000));
    // The box's answer arrives through the message loop, so every posted message is run before the
    // preset is checked.
    runMessagesPostedSoFar(); // the box's answer among them

    EXPECT_TRUE (preset.existsAsFile());
    EXPECT_EQ (window().presetBox.getCurrentPresetPath(), preset.getFullPathName());
}

TEST_F (TopBarActions, ConfirmedDeleteMovesOnlyAPresetOfThePresetsFolderToAnExistingTrash)
{
    enum class Trash { none, xdg, dotTrash, both };

    struct Case
    {
        const char* name;
        juce::String path; // relative to the test's root folder
        Trash trashFolders;
        int result;
        const char* trashedTo; // relative to home; nullptr: the file stays
    };

    // A result of 0 means cancelled and changes nothing. Otherwise only a file ending in lowercase
    // ".oqp" that lies inside the presets folder, with no ".." in its path, is moved. When both
    // trash folders exist, the home .Trash wins.
    const Case cases[] = {
        { "cancelled", "xdg/Ombrique/Presets/Ostravel/D.oqp", Trash::xdg, 0, nullptr },
        { "preset, desktop trash", "xdg/Ombrique/Presets/Ostravel/A.oqp", Trash::xdg, 1, ".local/share/Trash/files/A.oqp" },
        { "preset in a subfolder", "xdg/Ombrique/Presets/Ostravel/Sub/B.oqp", Trash::xdg, 1, ".local/share/Trash/files/B.oqp" },
        { "home trash first", "xdg/Ombrique/Presets/Ostravel/C.oqp", Trash::both, 1, ".Trash/C.oqp" },
        { "no trash folder", "xdg/Ombrique/Presets/Ostravel/E.oqp", Trash::none, 1, nullptr },
        { "not a preset file", "xdg/Ombrique/Presets/Ostravel/notes.txt", Trash::xdg, 1, nullptr },
        { "extension in other case", "xdg/Ombrique/Presets/Ostravel/F.OQP", Trash::xdg, 1, nullptr },
        { "preset outside the folder", "home/G.oqp", Trash::xdg, 1, nullptr },
        { "settings beside the presets", "xdg/Ombrique/Settings/H.oqp", Trash::xdg, 1, nullptr },
        { "climbing out of the folder", "xdg/Ombrique/Presets/Ostravel/../I.oqp", Trash::xdg, 1, nullptr },
    };

    openEditorWithPresetList();

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Both trash folders are cleared, then only the ones the case asks for are created again.
        home().getChildFile (".Trash").deleteRecursively();
        home().getChildFile (".local/share/Trash").deleteRecursively();

        if (c.trashFolders == Trash::xdg || c.trashFolders == Trash::both)
            trash().createDirectory();

        if (c.trashFolders == Trash::dotTrash || c.trashFolders == Trash::both)
            home().getChildFile (".Trash").createDirectory();

        const auto file = sandbox.root.getFullPathName() + "/" + c.path;
        testing_data::writeBytes (juce::File (file), "<Ostravel/>");

        const auto itemBefore = window().presetBox.getCurrentItemId();

        // Called directly with a confirmed or cancelled result, so no box is involved.
        window().deletePresetAfterConfirmation (c.result, file);

        EXPECT_EQ (juce::File (file).existsAsFile(), c.trashedTo == nullptr);

        if (c.trashedTo != nullptr)
            EXPECT_TRUE (home().getChildFile (c.trashedTo).existsAsFile());

        // Any confirmed result clears the box's selection to -1, even when the file stays; a
        // cancel keeps the item that was selected.
        EXPECT_EQ (window().presetBox.getCurrentItemId(), c.result == 0 ? itemBefore : -1);
    }
}

TEST_F (TopBarActions, ConfirmedDeleteWithoutACurrentPresetOnlyRescansTheMenu)
{
    const auto preset = writePreset ("Only.oqp");
    openEditorWithPresetList();
    ASSERT_TRUE (window().presetBox.getCurrentPresetPath().isEmpty());
    // With one preset listed, the next free item id is 2.
    ASSERT_EQ (window().presetBox.getNextItemId(), 2);

    window().deletePresetAfterConfirmation (1, {});
    // Written after the call, so seeing it listed proves the rescan happens later, through the
    // message loop.
    writePreset ("Added.oqp");

    EXPECT_TRUE (preset.existsAsFile());
    EXPECT_EQ (window().presetBox.getCurrentItemId(), -1);
    // Item ids 1 and 2 are taken once both presets are listed, so the next free id becomes 3.
    EXPECT_TRUE (pumpUntil ([&] { return window().presetBox.getNextItemId() == 3; }, 5000)); // both listed after the rescan
}

//==============================================================================
TEST_F (TopBarActions, NotificationsButtonListsTheNoticesAndClearsTheBadge)
{
    writeFreshNewsCache();
    openEditorWithPresetList();
    // The fresh cache yields one notice, which the badge counts at startup.
    ASSERT_EQ (processor().getNotifications().getNumNotifications(), 1);
    ASSERT_EQ (window().notificationBadge.count, 1);

    window().notificationsButton.onClick();

    auto& rows = window().notificationWindow.getList();
    ASSERT_EQ (rows.getNumEntries(), 1);
    EXPECT_TRUE (rows.getEntry (0)->hasLink());
    EXPECT_TRUE (pumpUntil ([&] { return window().notificationWindow.isVisible(); }, 2000));
    EXPECT_EQ (window().notificationBadge.count, 0);
    // The badge's place in the top bar is pinned to fixed bounds.
    EXPECT_EQ (window().notificationBadge.getBounds(), juce::Rectangle<int> (817, 10, 11, 16));
    EXPECT_EQ (processor().getNotifications().getNumNewNotifications(), 0);

    // Opened again: the rows are replaced, not added.
    window().notificationsButton.onClick();
    EXPECT_EQ (rows.getNumEntries(), 1);
}

TEST_F (TopBarActions, NotificationsButtonShowsAPlaceholderWithoutNoticesOrWithTheFeedOff)
{
    struct Case
    {
        const char* name;
        bool feedOn;
        int badgeAfter;
    };

    const Case cases[] = {
        { "no notices", true, 0 },
        { "feed switched off", false, 1 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The feed is switched on before opening, so the processor starts with it on whatever the
        // case.
        writeMakerSetting (torsel::PluginNotifications::feedSwitchKey, 1);

        // With the feed on, the cache is removed so no notice exists. With it off, a notice is
        // cached first, so turning the feed off must hide a real notice.
        if (c.feedOn)
            sandbox.dataFolder().getChildFile ("Temp/News").deleteRecursively();
        else
            writeFreshNewsCache();

        openEditorWithPresetList();
        const auto newBefore = processor().getNotifications().getNumNewNotifications();
        // The badge is set by hand so both cases start from a count of one.
        window().notificationBadge.count = 1; // as the top bar would show a counted notice
        // The switch is written after the processor has started, so only the button's handler
        // reads the new value.
        writeMakerSetting (torsel::PluginNotifications::feedSwitchKey, c.feedOn ? 1 : 0);

        window().notificationsButton.onClick();

        auto& rows = window().notificationWindow.getList();
        ASSERT_EQ (rows.getNumEntries(), 1);
        EXPECT_FALSE (rows.getEntry (0)->hasLink());
        EXPECT_TRUE (pumpUntil ([&] { return window().notificationWindow.isVisible(); }, 2000));
        // With the feed on, opening the panel clears the badge and marks notices read. With it
        // off, the badge and the count of new notices stay as they were.
        EXPECT_EQ (window().notificationBadge.count, c.badgeAfter);
        EXPECT_EQ (processor().getNotifications().getNumNewNotifications(), c.feedOn ? 0 : newBefore);

        // Unloading lets the next case open a new processor with its own settings and cache.
        unloadPlugin();
    }
}

TEST_F (TopBarActions, PlaceholdersRenderForALook)
{
    openEditorWithPresetList();

    const auto showAndSnap = [this] (bool feedOn, const juce::String& fileName)
    {
        writeMakerSetting (torsel::PluginNotifications::feedSwitchKey, feedOn ? 1 : 0);
        // Hiding the panel first makes each click show it afresh.
        window().notificationWindow.setVisible (false);
        window().notificationsButton.onClick();
        // An alpha of 1 means the fade-in has finished, so the snapshots show the panel fully
        // drawn.
        EXPECT_TRUE (pumpUntil ([this] { return window().notificationWindow.getAlpha() == 1.0f; }, 2000));
        EXPECT_TRUE (widgettest::writeSnapshotPng (window(), fileName + "-x1.png"));
        EXPECT_TRUE (widgettest::writeSnapshotPng (window(), fileName + "-x2.png", 2.0f));
        auto* row = window().notificationWindow.getList().getEntry (0);
        // Returns an image of the first row only, for comparison between the two placeholders.
        return window().createComponentSnapshot (window().getLocalArea (row, row->getLocalBounds()));
    };

    const auto none = showAndSnap (true, "notifications-none");
    const auto off = showAndSnap (false, "notifications-off");

    // The two placeholders say different things.
    bool differ = false;

    // The loops stop at the first differing pixel; both images are sized from the same row.
    for (int y = 0; y < none.getHeight() && ! differ; ++y)
        for (int x = 0; x < none.getWidth() && ! differ; ++x)
            differ = none.getPixelAt (x, y) != off.getPixelAt (x, y);

    EXPECT_TRUE (differ);
}

//==============================================================================
TEST_F (TopBarActions, LogoOpensTheLinksMenuInsideTheEditorUnderTheLogo)
{
    openEditorWithPresetList();
    editor().addToDesktop (0);
    editor().setVisible (true);

    window().logoButton.onClick();
    // The menu opens asynchronously and is found as the topmost modal component.
    ASSERT_TRUE (pumpUntil ([] { return juce::ModalComponentManager::getInstance()->getNumModalComponents() > 0; }, 2000));
    auto* menu = juce::ModalComponentManager::getInstance()->getModalComponent (0);

    EXPECT_TRUE (editor().isParentOf (menu)); // not a window of its own
    const auto logo = editor().getLocalArea (&window().logoButton, window().logoButton.getLocalBounds());
    const auto bounds = editor().getLocalArea (menu->getParentComponent(), menu->getBounds());
    // The menu must start no higher than one pixel above the logo's bottom and to the left of its
    // right edge.
    EXPECT_GE (bounds.getY(), logo.getBottom() - 1);
    EXPECT_LT (bounds.getX(), logo.getRight());
    // At least 144 pixels, six items of 24 pixels each.
    EXPECT_GE (bounds.getHeight(), 6 * 24); // six items of the standard height, and a separator

    // The menu is closed so no modal component remains for teardown.
    juce::PopupMenu::dismissAllActiveMenus();
}

TEST_F (TopBarActions, LinksMenuItemsOpenTheMakersPagesWithoutAShell)
{
    openEditorWithPresetList();
    // The recording opener captures the arguments each link is opened with, rather than launching
    // a browser.
    testing_data::RecordingOpener opener;

    const std::map<juce::String, juce::String> expected {
        { "ombrique.example.com", ProductInfo::makerWebsite },
        { "Join our Discord server", ProductInfo::discordUrl },
        { "Follow us on Instagram", ProductInfo::instagramUrl },
        { "Follow us on Bluesky", ProductInfo::blueskyUrl },
        { "Follow us on Facebook", ProductInfo::facebookUrl },
        { "Watch us on Youtube", ProductInfo::youtubeUrl },
    };

    std::set<juce::String> opened;

    for (juce::PopupMenu::MenuItemIterator it (window().linksMenu); it.next();)
    {
        const auto& item = it.getItem();

        if (item.isSeparator)
            continue;

        SCOPED_TRACE (item.text);
        ASSERT_EQ (expected.count (item.text), 1u);
        // The record is deleted before each item, so a stale record from the previous item cannot
        // pass.
        opener.record.deleteFile();

        item.action();

        const auto address = expected.at (item.text);
        EXPECT_TRUE (address.startsWith ("https://"));
        // Exactly one argument, the address itself, so it reaches the opener without passing
        // through a shell command line.
        EXPECT_EQ (opener.arguments(), juce::StringArray { address });
        opened.insert (address);
    }

    // Six distinct addresses, one per menu item, none repeated.
    EXPECT_EQ (opened.size(), expected.size()); // six different pages
}
} // namespace
