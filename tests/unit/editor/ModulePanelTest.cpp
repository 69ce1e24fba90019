/*
 * Tests the module panels' knobs, switches and labels inside the open editor window, driving them
 * with synthetic mouse events. The PanelControls fixture points every panel knob's
 * currentModifiers at a FakeModifiers. Each test sets modifiers.now to match the button state of
 * the event it sends. Helpers find the panel knob bound to a parameter, turn a knob with a
 * three-step drag, rebuild the window and collect every panel label in window coordinates.
 * GestureLog and MessageLog record what reaches a parameter or an action listener. The tests check
 * one control per parameter, single gestures, that rebuilds leave no duplicates, syncing from the
 * host on the panel's timer tick, range-label texts, lock lists and the disabled shade.
 */
#include "PanelTestSupport.h"

using namespace paneltest;

namespace
{
class PanelControls : public OpenEditorTest
{
protected:
    // Makes each panel knob read the fixture's modifiers instead of the real mouse state. Tests
    // set modifiers.now to the left button before a press and clear it before the release.
    PanelControls()
    {
        for (auto* p : window().getModules())
            for (auto* knob : p->knobs)
                knob->currentModifiers = modifiers.source();
    }

    // Dereferenced without a null check, so the index must name an existing float parameter.
    juce::AudioProcessorParameter& parameter (int index) { return *processor().getFloatParameter (index); }

    /** The panel knob bound to the parameter. */
    torsel::TorselKnob& knobFor (int parameterIndex)
    {
        // Matches by parameter pointer across every panel. The master knobs live in
        // window().knobs, not in a panel, so asking for masterGain or masterMix reaches the throw.
        for (auto* p : window().getModules())
            for (auto* knob : p->knobs)
                if (knob->parameter == &parameter (parameterIndex))
                    return *knob;

        throw std::runtime_error ("no knob");
    }

    /** Presses the knob, drags it up by 10, 20 and 30 pixels and releases it. */
    void turn (torsel::TorselKnob& knob)
    {
        // The press and each drag keep (30, 30) as the press point while the pointer moves up to y
        // 20, 10 and 0. The release comes at y 0 with no button held.
        modifiers.now = leftButton;
        knob.mouseDown (mouseEvent (knob, leftButton, { 30.0f, 30.0f }, { 30.0f, 30.0f }));

        for (const auto dy : { 10.0f, 20.0f, 30.0f })
            knob.mouseDrag (mouseEvent (knob, leftButton, { 30.0f, 30.0f - dy }, { 30.0f, 30.0f }));

        modifiers.now = {};
        knob.mouseUp (mouseEvent (knob, {}, { 30.0f, 0.0f }, { 30.0f, 30.0f }));
    }

    // Same steps as the master column test's rebuild; called twice to expose duplicates.
    void rebuild()
    {
        // What a brightness or contrast change runs after the images are tinted again.
        window().initTopBar();
        window().initModulesAndMaster();
    }

    /** Every label of every panel: its text and bounds. */
    std::vector<std::pair<juce::String, juce::Rectangle<int>>> panelLabels()
    {
        std::vector<std::pair<juce::String, juce::Rectangle<int>>> labels;

        // Each label's bounds are shifted by its panel's position, so labels at the same local
        // spot in different panels stay distinct.
        for (auto* p : window().getModules())
            for (auto* label : p->getLabels())
                labels.emplace_back (label->getText(), label->getBoundsInParent() + p->getPosition());

        return labels;
    }

    FakeModifiers modifiers;
};

TEST_F (PanelControls, EveryParameterHasOneControl)
{
    // One counter per parameter index, all starting at zero.
    std::vector<int> controls (ParameterIndex::count, 0);

    for (auto* p : window().getModules())
    {
        for (auto* knob : p->knobs)
            ++controls[(size_t) knob->parameter->getParameterIndex()];

        for (auto* button : p->switches)
            ++controls[(size_t) button->parameter->getParameterIndex()];
    }

    for (auto* knob : window().knobs)
        ++controls[(size_t) knob->parameter->getParameterIndex()];

    // No listed control is bound to masterBypass, so its top-bar button is counted by hand.
    ++controls[ParameterIndex::masterBypass]; // the top bar's bypass button

    // A count of 0 means a parameter has no control; a count of 2 means two controls are bound to
    // it.
    EXPECT_EQ (controls, std::vector<int> (ParameterIndex::count, 1));
}

TEST_F (PanelControls, AKnobDragIsOneGestureWithTheValuesInside)
{
    // One knob each from three different panels.
    for (const auto index : { ParameterIndex::contourHigh, ParameterIndex::vibeSpread, ParameterIndex::stereoMonoBass })
    {
        GestureLog log (parameter (index));
        turn (knobFor (index));

        // At least a begin, one value and an end.
        ASSERT_GE (log.events.size(), 3u) << index;
        EXPECT_EQ (log.events.front(), "begin");
        EXPECT_EQ (log.events.back(), "end");
        EXPECT_EQ (log.count ("begin"), 1);
        EXPECT_EQ (log.count ("end"), 1);
        EXPECT_GE (log.numValues(), 1);
        // After the release the parameter equals the knob's value, so the final drag position was
        // written.
        EXPECT_FLOAT_EQ (parameter (index).getValue(), (float) knobFor (index).getValue());
    }
}

TEST_F (PanelControls, ARebuildKeepsOneListenerOneLabelAndOneListEntry)
{
    const auto labelsBefore = panelLabels();
    rebuild();
    rebuild();

    EXPECT_EQ (panelLabels(), labelsBefore);

    for (auto* p : window().getModules())
    {
        // After two rebuilds each panel still has exactly one on switch and at least two knobs.
        EXPECT_EQ (p->switches.size(), 1);
        EXPECT_GE (p->knobs.size(), 2);

        // Each knob pointer must appear once in its own list, so a knob appended a second time
        // would count 2.
        for (auto* knob : p->knobs)
            EXPECT_EQ (std::count (p->knobs.begin(), p->knobs.end(), knob), 1);
    }

    // Exactly one begin and one end from a turn after two rebuilds show that the knob drives its
    // parameter through a single path.
    GestureLog knobLog (parameter (ParameterIndex::ambienceSize));
    turn (knobFor (ParameterIndex::ambienceSize));
    EXPECT_EQ (knobLog.count ("begin"), 1);
    EXPECT_EQ (knobLog.count ("end"), 1);

    // One relayed lock message per control message, whatever the number of builds.
    MessageLog relayed;
    window().ambienceModule.addActionListener (&relayed);
    knobFor (ParameterIndex::ambienceSize).sendActionMessage ("LockParameterUpdate");
    // Action messages are delivered asynchronously. After the first arrives, 20 ms more of pumping
    // give a duplicate relay time to arrive and fail the exact comparison below.
    pumpUntil ([&] { return relayed.messages.size() >= 1; }, 1000);
    pumpMessages (20);
    EXPECT_EQ (relayed.messages, juce::StringArray { "LockParameterUpdate" });
    // Removed before relayed goes out of scope.
    window().ambienceModule.removeActionListener (&relayed);
}

TEST_F (PanelControls, TheOnSwitchWritesZeroOrOneWithoutAGesture)
{
    // switches[0] is the panel's on switch.
    auto& onSwitch = *window().slapbackModule.switches[0];
    GestureLog log (parameter (ParameterIndex::slapbackBypass));

    // The expected values assume the parameter starts at 1, so the first click writes 0 and each
    // later click flips it.
    for (const auto expected : { 0.0f, 1.0f, 0.0f })
    {
        log.events.clear();
        onSwitch.mouseDown (mouseEvent (onSwitch, leftButton));
        onSwitch.mouseUp (mouseEvent (onSwitch, {}));
        EXPECT_EQ (parameter (ParameterIndex::slapbackBypass).getValue(), expected);
        // Each click writes its value directly, with no begin.
        EXPECT_EQ (log.count ("begin"), 0);
        EXPECT_EQ (log.numValues(), 1);
    }
}

TEST_F (PanelControls, AHostChangeShowsWithinOneTickButNotWhileTheKnobIsHeld)
{
    auto& knob = knobFor (ParameterIndex::ensembleDepth);
    auto& p = parameter (ParameterIndex::ensembleDepth);
    // The tolerance covers the knob's double value against the parameter's float.
    const auto shows = [&knob] (float value) { return std::abs (knob.getValue() - value) < 1.0e-6; };

    p.setValueNotifyingHost (0.8f);
    // Calling the panel's timer by hand stands for one tick.
    window().ensembleModule.timerCallback();
    EXPECT_TRUE (shows (0.8f));

    // With the left button held and the knob pressed, a host change to 0.2 leaves the knob showing
    // 0.8 after a tick.
    modifiers.now = leftButton;
    knob.mouseDown (mouseEvent (knob, leftButton));
    p.setValueNotifyingHost (0.2f);
    window().ensembleModule.timerCallback();
    EXPECT_TRUE (shows (0.8f));

    modifiers.now = {};
    knob.mouseUp (mouseEvent (knob, {}));
    // Released without a drag, the knob writes nothing back, so the parameter keeps the host's 0.2
    // rather than the knob's 0.8.
    EXPECT_EQ (p.getValue(), 0.2f) << "a press without a drag writes nothing";
    window().ensembleModule.timerCallback();
    EXPECT_TRUE (shows (0.2f));

    // And the panel's own timer does it unasked.
    p.setValueNotifyingHost (0.35f);
    // No hand-called tick here: pumping messages lets the panel's running timer pick up 0.35.
    EXPECT_TRUE (pumpUntil ([&] { return shows (0.35f); }, 1000));
}

TEST_F (PanelControls, TheSwitchFollowsItsParameterOnTheTick)
{
    auto& onSwitch = *window().stereoModule.switches[0];

    // The switch shows on only strictly above 0.5: 0.51 shows on, while 0.5 and 0.0 show off.
    for (const auto value : { 0.0f, 0.51f, 0.5f, 1.0f })
    {
        parameter (ParameterIndex::stereoBypass).setValueNotifyingHost (value);
        window().stereoModule.timerCallback();
        EXPECT_EQ (onSwitch.getToggleState(), value > 0.5f) << value;
    }
}

// A slapback SPREAD choice label and the normalised value a click on it must write.
struct ChoiceCase
{
    const char* text;
    float value;
};

class SpreadChoices : public PanelControls, public testing::WithParamInterface<ChoiceCase>
{
};

TEST_P (SpreadChoices, AClickSetsItsValueInOneGesture)
{
    const auto& c = GetParam();
    auto& p = parameter (ParameterIndex::slapbackSpread);
    // Starts from the other end, 1 for the 0 choice and 0 otherwise, so the click has to change
    // the value.
    p.setValueNotifyingHost (c.value == 0.0f ? 1.0f : 0.0f);

    TorselLabel* choice = nullptr;

    for (auto* label : window().slapbackModule.getLabels())
        if (label->getText() == c.text)
            choice = label;

    ASSERT_NE (choice, nullptr);
    GestureLog log (p);
    // The press alone, with no release, must log begin, the value and end.
    choice->mouseDown (mouseEvent (*choice, leftButton));

    // The expected value string comes from std::to_string, so 0.5001f is expected as "0.500100".
    EXPECT_EQ (log.events, (std::vector<std::string> { "begin", std::to_string (c.value), "end" }));
    EXPECT_EQ (p.getValue(), c.value);

    // The knob rests on the matching frame, and following the parameter never writes it.
    log.events.clear();
    window().slapbackModule.timerCallback();
    window().slapbackModule.timerCallback();
    // The expected frame is the value times 2, rounded: 0 gives 0, 0.5001 gives 1 and 1 gives 2.
    // Two ticks with nothing logged show that syncing from the parameter writes nothing.
    EXPECT_EQ (knobFor (ParameterIndex::slapbackSpread).getCurrentFrame(), juce::roundToInt (c.value * 2.0f));
    EXPECT_TRUE (log.events.empty());
    EXPECT_EQ (p.getValue(), c.value);
}

INSTANTIATE_TEST_SUITE_P (Labels, SpreadChoices, testing::Values (
    ChoiceCase { "wide", 0.0f }, ChoiceCase { "stereo", 0.5001f }, ChoiceCase { "mono", 1.0f }));

// A knob's parameter and the texts of the labels at its two ends. maximumValue is the normalised
// value the right label marks, 1 unless given.
struct RangeLabels
{
    int parameterIndex;
    const char* minimum;
    const char* maximum;
    float maximumValue = 1.0f; // where on the curve the right label stands
};

// Every knob but the Slapback SPREAD, whose three choices stand in for its range, and the
// master column's two, whose GAIN marks unity gain on its right.
const RangeLabels rangeLabels[] = {
    { ParameterIndex::contourHigh, "0dB", "12dB" },
    { ParameterIndex::contourLow, "0dB", "12dB" },
    { ParameterIndex::vibeDepth, "\xc2\xb1" "0", "\xc2\xb1" "50" },
    { ParameterIndex::vibeRate, "0.05Hz", "10Hz" },
    { ParameterIndex::vibeSpread, "0%", "100%" },
    { ParameterIndex::slapbackLevel, "0%", "100%" },
    { ParameterIndex::slapbackDelay, "30ms", "300ms" },
    { ParameterIndex::ambienceLevel, "0%", "100%" },
    { ParameterIndex::ambienceSize, "0%", "100%" },
    { ParameterIndex::ambienceDamping, "500Hz", "20kHz" },
    { ParameterIndex::ensembleAmount, "0%", "100%" },
    { ParameterIndex::ensembleDepth, "0%", "100%" },
    { ParameterIndex::ensembleSpread, "0%", "100%" },
    { ParameterIndex::stereoSideLevel, "0db", "12dB" },
    { ParameterIndex::stereoMonoBass, "20Hz", "500Hz" },
    { ParameterIndex::masterGain, "-inf", "0dB", 0.71f },
    { ParameterIndex::masterMix, "0%", "100%" },
};

// Each knob's left and right labels are found by their exact top-left corners relative to the
// knob, then checked against the row's texts and against the parameter's own text at each end.
TEST_F (PanelControls, RangeLabelsAreTheTextsOfTheirCurvesEnds)
{
    const auto labelAt = [] (const auto& labels, juce::Point<int> topLeft) -> juce::String
    {
        for (auto* label : labels)
            if (label->getPosition() == topLeft)
                return label->getText();

        return "<none>";
    };

    // The left and right label under a knob: a panel's sit 9 pixels above the knob's bottom,
    // the master column's 10.
    const auto labelsUnder = [&] (int parameterIndex) -> std::pair<juce::String, juce::String>
    {
        // The master knobs are checked first, because knobFor throws for them.
        for (auto* masterKnob : { &window().gainKnob, &window().mixKnob })
        {
            if (masterKnob->parameter == &parameter (parameterIndex))
            {
                const auto k = masterKnob->getBounds();
                // The left label starts 12 px left of the knob and the right one 25 px left of its
                // right edge, both 10 px above its bottom.
                return { labelAt (window().rangeLabels, { k.getX() - 12, k.getBottom() - 10 }),
                         labelAt (window().rangeLabels, { k.getRight() - 25, k.getBottom() - 10 }) };
            }
        }

        // A panel knob's labels come from the Module that contains it and sit 9 px above the
        // knob's bottom.
        auto& knob = knobFor (parameterIndex);
        const auto labels = knob.findParentComponentOfClass<Module>()->getLabels();
        const auto k = knob.getBounds();
        return { labelAt (labels, { k.getX() - 12, k.getBottom() - 9 }), labelAt (labels, { k.getRight() - 25, k.getBottom() - 9 }) };
    };

    for (const auto& row : rangeLabels)
    {
        const auto [minimum, maximum] = labelsUnder (row.parameterIndex);
        const auto& p = parameter (row.parameterIndex);
        // Pairs each label with the value it marks: the left one with 0, the right one with
        // maximumValue, e.g. "0dB" with 0.71 for master gain. Each text is parsed back into the
        // parameter and printed again, and must read as the text at that end.
        const std::pair<juce::String, float> ends[] { { minimum, 0.0f }, { maximum, row.maximumValue } };

        EXPECT_EQ (ends[0].first, juce::String::fromUTF8 (row.minimum)) << p.getName (100);
        EXPECT_EQ (ends[1].first, juce::String::fromUTF8 (row.maximum)) << p.getName (100);

        // Typed into the parameter, a label reads as the end of the curve it stands for.
        for (const auto& [label, end] : ends)
            EXPECT_EQ (p.getText (p.getValueForText (label), 100), p.getText (end, 100)) << label;
    }
}

// Every panel label is checked. Only the three choice labels take clicks and show the pointing
// hand. For any other label the panel itself is found at the label's centre, so a press there goes
// to the panel.
TEST_F (PanelControls, OnlyTheThreeChoicesTakeClicksAndShowTheHand)
{
    const juce::StringArray choices { "wide", "stereo", "mono" };

    for (auto* p : window().getModules())
    {
        for (auto* label : p->getLabels())
        {
            const auto isChoice = choices.contains (label->getText());
            // Entered first, so the cursor is read while the mouse is over the label.
            label->mouseEnter (mouseEvent (*label, {}));
            bool takesClicks = false, childrenTakeClicks = false;
            label->getInterceptsMouseClicks (takesClicks, childrenTakeClicks);
            EXPECT_EQ (takesClicks, isChoice) << label->getText();
            EXPECT_EQ (label->getMouseCursor() == juce::MouseCursor::PointingHandCursor, isChoice) << label->getText();
            EXPECT_EQ (p->getComponentAt (label->getBounds().getCentre()) == p, ! isChoice) << label->getText();
        }
    }
}

TEST_F (PanelControls, LockListsAtBuildLockKnobsAndSwitches)
{
    // Both lists are '|'-separated parameter names and are set before the rebuild that applies
    // them.
    processor().setParameterLockText ("Vibe Rate|Slapback Bypass");
    processor().setRandomLockText ("Contour High|Ambience Bypass");
    rebuild();

    struct Expected { int index; bool locked; bool randomLocked; };

    // Vibe Rate, on the parameter list only, is expected random-locked as well. Contour High, on
    // the random list only, is not locked and shows no icon.
    for (const auto& e : { Expected { ParameterIndex::vibeRate, true, true },
                           Expected { ParameterIndex::contourHigh, false, true },
                           Expected { ParameterIndex::contourLow, false, false },
                           Expected { ParameterIndex::ambienceSize, false, false } })
    {
        auto& knob = knobFor (e.index);
        EXPECT_EQ (knob.locked, e.locked) << e.index;
        EXPECT_EQ (knob.randomLocked, e.randomLocked) << e.index;
        // The icon follows locked only, not randomLocked.
        EXPECT_EQ (knob.lockIcon.isVisible(), e.locked) << e.index;
    }

    // The switches of panels 2 and 3 are expected locked by the two bypass names on the lists;
    // panel 0's is not.
    for (const auto& [module, locked] : { std::pair { 2, true }, std::pair { 3, true }, std::pair { 0, false } })
    {
        auto& onSwitch = *panel (module).switches[0];
        EXPECT_EQ (onSwitch.locked, locked) << module;
        EXPECT_EQ (onSwitch.lockIcon.isVisible(), locked) << module;
    }
}

/** The panel drawn as it shows in the window(). */
juce::Image snapshotOf (Module& p)
{
    // Includes child components, drawn at scale 1.
    return p.createComponentSnapshot (p.getLocalBounds(), true, 1.0f);
}

TEST_F (PanelControls, TheShadeStillCoversTheLabelsAfterARebuild)
{
    auto& vibe = window().vibeModule;
    // Shown by hand before each snapshot.
    vibe.disabledShade.setVisible (true); // as the sync timer shows it while the module is off
    const auto before = snapshotOf (vibe);

    rebuild();
    vibe.disabledShade.setVisible (true);
    const auto after = snapshotOf (vibe);

    const auto& children = vibe.getChildren();
    // Children paint in list order, so every label and knob must come before the shade for the
    // shade to cover them.
    const auto shadeIndex = children.indexOf (&vibe.disabledShade);

    for (auto* label : vibe.getLabels())
        EXPECT_LT (children.indexOf (label), shadeIndex) << label->getText();

    for (auto* knob : vibe.knobs)
        EXPECT_LT (children.indexOf (knob), shadeIndex);

    // Pixel for pixel the same panel: the "VIBE" title is as grey as before.
    ASSERT_EQ (before.getBounds(), after.getBounds());
    // Counts the pixels that differ; any difference fails.
    int differing = 0;

    for (int y = 0; y < before.getHeight(); ++y)
        for (int x = 0; x < before.getWidth(); ++x)
            differing += before.getPixelAt (x, y) != after.getPixelAt (x, y) ? 1 : 0;

    EXPECT_EQ (differing, 0);
}

TEST_F (PanelControls, UnderTheShadeTheControlsStillRespond)
{
    auto& ensemble = window().ensembleModule;
    // With the shade visible, hit-testing must still find the knob and the switch under their
    // centres.
    ensemble.disabledShade.setVisible (true);
    const auto knobCentre = knobFor (ParameterIndex::ensembleAmount).getBounds().getCentre();
    const auto switchCentre = ensemble.switches[0]->getBounds().getCentre();

    EXPECT_EQ (ensemble.getComponentAt (knobCentre), &knobFor (ParameterIndex::ensembleAmount));
    EXPECT_EQ (ensemble.getComponentAt (switchCentre), ensemble.switches[0]);
    // An empty spot of the panel returns the panel itself.
    EXPECT_EQ (ensemble.getComponentAt (juce::Point<int> (60, 320)), &ensemble) << "the background drags the panel";
}

TEST_F (PanelControls, LockMessagesOfTheControlsReachTheWindowsSideUnchanged)
{
    MessageLog relayed;
    window().contourModule.addActionListener (&relayed);

    // One message from a knob and one from the switch must reach the panel's listener unchanged
    // and in order.
    knobFor (ParameterIndex::contourLow).sendActionMessage ("LockParameterAll");
    window().contourModule.switches[0]->sendActionMessage ("unLockParameterAll");
    EXPECT_TRUE (pumpUntil ([&] { return relayed.messages.size() >= 2; }, 1000));
    EXPECT_EQ (relayed.messages, (juce::StringArray { "LockParameterAll", "unLockParameterAll" }));

    window().contourModule.removeActionListener (&relayed);
}
} // namespace
